// engine/tests/streams/stream_inputs.h
// What the stream tests build their pipelines from: observations, keyed pairs, a reader, a
// function and a predicate.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tse/collections/collection.h"
#include "tse/collections/pair.h"
#include "tse/core/callbacks.h"

namespace tse::testing {

inline Value observation(long long t, Value v) {
    return Value(std::static_pointer_cast<Object>(
        std::make_shared<collections::Observation>(t, std::move(v))));
}

// The shape a source built with the keyed flag set is fed in these tests: key first, then the
// observation.
inline Value keyed(const std::string &key, long long t, Value v) {
    return Value(std::static_pointer_cast<Object>(
        std::make_shared<collections::Pair>(Value(key), observation(t, std::move(v)))));
}

// Hands `per_poll` elements per poll, then ends.
class VectorReader final : public PullReader {
  public:
    VectorReader(List elements, std::size_t per_poll)
        : elements_(std::move(elements)), per_poll_(per_poll) {}
    // The last list may be shorter: 12 elements by 5 come as 5, 5 and 2, and the poll after that
    // returns nullopt. An empty list of elements ends at the first poll. `per_poll` must be above
    // zero, or `next_` would never move and the reader would never end.
    std::optional<List> poll() override {
        if (next_ >= elements_.size()) return std::nullopt;
        const std::size_t end = std::min(elements_.size(), next_ + per_poll_);
        List out(elements_.begin() + next_, elements_.begin() + end);
        next_ = end;
        return out;
    }
    Value parse(const Value &element) override { return element; }

  private:
    List elements_;
    std::size_t per_poll_;
    std::size_t next_ = 0;
};

// Wraps a callable as a Function, so a test can write its callback in place. Whatever the callable
// captures by reference must outlive the pipeline that holds it.
struct Lambda final : Function {
    explicit Lambda(std::function<Value(const List &)> f) : f(std::move(f)) {}
    Value operator()(const List &a) override { return f(a); }
    std::function<Value(const List &)> f;
};

// Strictly above: a value equal to `x` fails. Nulls fail too, and are tested first so that
// as_double is not asked of them.
struct Above final : Predicate {
    explicit Above(double x) : x(x) {}
    bool operator()(const Value &v) override { return !v.is_null() && v.as_double() > x; }
    double x;
};

}  // namespace tse::testing

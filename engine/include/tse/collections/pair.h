// engine/include/tse/collections/pair.h
#pragma once

#include <string>
#include <utility>

#include "tse/core/value.h"
#include "tse/core/value_text.h"

namespace tse::collections {

// Two values: (column label, dtype text) for data frames, (key, observation) for keyed streams.
class Pair final : public Object {
  public:
    Pair(Value left, Value right) : left_(std::move(left)), right_(std::move(right)) {
        // The members are passed, since the parameters have already been moved from.
        hold(left_, "Pair");
        hold(right_, "Pair");
    }
    const Value &left() const { return left_; }
    const Value &right() const { return right_; }
    bool equals(const Object &other) const override {
        // The pointer cast gives null for another kind of object, which then compares unequal
        // instead of throwing.
        auto *o = dynamic_cast<const Pair *>(&other);
        return o && o->left_ == left_ && o->right_ == right_;
    }
    // Order counts: hashes 2 and 3 give 65, swapped 95; overflow wraps.
    std::size_t hash() const override { return left_.hash() * 31 + right_.hash(); }
    std::string text() const override {
        // A space follows the comma, unlike in an observation's text.
        return "(" + value_text(left_) + ", " + value_text(right_) + ")";
    }

  private:
    Value left_, right_;
};

}  // namespace tse::collections

// engine/include/tse/reducers/reducer.h
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "tse/transforms/transform.h"

namespace tse::reducers {

using collections::ObservationCollection;
using collections::UnaryReducer;
using transforms::BinaryReducer;

// Reducers given by a function; the factories build theirs this way.
class FunctionReducer final : public UnaryReducer {
  public:
    using Reduce = std::function<Value(const ObservationCollection &)>;
    explicit FunctionReducer(Reduce f) : f_(std::move(f)) {}
    // Holding an empty function is possible, and the failure then comes only at this call, as
    // std::bad_function_call.
    Value reduce(const ObservationCollection &c) const override { return f_(c); }

  private:
    // A const call can still change state the callable captured, so sharing one reducer between
    // threads needs a callable that allows it.
    Reduce f_;
};

class FunctionBinaryReducer final : public BinaryReducer {
  public:
    using Reduce =
        std::function<Value(const ObservationCollection &, const ObservationCollection &)>;
    explicit FunctionBinaryReducer(Reduce f) : f_(std::move(f)) {}
    // The inputs go through in caller order, neither aligned nor length-checked here, so the
    // callable must handle unequal or empty collections itself.
    Value reduce(const ObservationCollection &a, const ObservationCollection &b) const override {
        return f_(a, b);
    }

  private:
    Reduce f_;
};

}  // namespace tse::reducers

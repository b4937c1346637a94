// engine/include/tse/forecasting/shared_model.h
#pragma once

#include <mutex>
#include <utility>

#include "tse/core/value.h"
#include "tse/forecasting/vosterin.h"

namespace tse::forecasting {

// A model shared between its Python owner and the engine operations that drive it, with the
// mutex that serialises the calls made on it.
struct SharedModel final : Object {
    explicit SharedModel(Vosterin v) : model(std::move(v)) {}
    mutable std::mutex mutex;
    Vosterin model;
};

}  // namespace tse::forecasting

// engine/include/tse/transforms/anomalies.h
#pragma once

#include <memory>

#include "tse/forecasting/shared_model.h"
#include "tse/transforms/transform.h"

namespace tse::transforms::math {

// The observations outside the model's bounds at `confidence` (none before the model is
// initialised); with `update` each observation then trains the model. With `info` each kept
// value becomes {value, expected, lower, upper, error}. The model changes only when the whole
// series went through.
std::shared_ptr<Transform> detect_anomalies(std::shared_ptr<forecasting::SharedModel> model,
                                            double confidence, bool update, bool info);

}  // namespace tse::transforms::math

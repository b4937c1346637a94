// engine/include/tse/forecasting/holt_winters.h
#pragma once

#include <memory>

#include "tse/core/json_io.h"
#include "tse/forecasting/model.h"

namespace tse::forecasting {

// Holt-Winters (error-correction form, additive trend, additive or multiplicative season).
// Settings (the hws keywords): samples_per_season, initial_training_seasons (2),
// algorithm_type ("additive" | "multiplicative"), compute_seasonality (false),
// error_history_length (1), use_full_error_history (true), is_season_length (true),
// number_of_samples (100 in the sample-count form).
std::unique_ptr<ForecastModel> make_holt_winters(const Json &config);

}  // namespace tse::forecasting

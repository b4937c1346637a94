// engine/include/tse/forecasting/algorithm.h
#pragma once

#include <memory>
#include <string>

#include "tse/core/json_io.h"
#include "tse/forecasting/model.h"

namespace tse::forecasting {

// A configured algorithm: what `Vosterin` is built from. Building one validates its
// configuration at once (by building a model), so a bad setting fails at the factory call.
class Algorithm {
  public:
    Algorithm(std::string kind, Json config);

    const std::string &kind() const { return kind_; }
    const Json &config() const { return config_; }
    std::unique_ptr<ForecastModel> make_model() const;

  private:
    std::string kind_;
    Json config_;
};

// Configuration keys of the built-in algorithms, as the gateway fills them:
//   "holt-winters": the hws keywords as given (see holt_winters.h)
//   "bats":  training_sample_size, box_cox_transform
//   "arima": error_horizon_length, use_full_error_history, force_model, min_training_data,
//            p_min, p_max, d, q_min, q_max
//   "arma":  min_training_data, p_min, p_max, q_min, q_max
//   "auto":  min_training_data, error_history_length
// Values arrive as JSON null, booleans, integers, doubles or texts, unchecked; the model
// factories check them with the helpers of config.h.

}  // namespace tse::forecasting

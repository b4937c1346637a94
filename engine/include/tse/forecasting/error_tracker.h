// engine/include/tse/forecasting/error_tracker.h
#pragma once

#include <deque>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting {

class ForecastModel;

// Tracks the k-step errors (k = 1..H) of an initialised model. Before each observation the
// owner asks `observe` with the value; after the model update, `remember` stores the new
// forecasts for the next H steps.
class ErrorTracker {
  public:
    static constexpr size_t kRecentErrors = 200;

    ErrorTracker() = default;
    ErrorTracker(long long horizon, bool full_history);

    long long horizon() const { return horizon_; }

    // Compares `value` with the forecasts made 1..H updates earlier for it. A non-finite value
    // is left out but still moves the window.
    void observe(double value);
    // Stores forecasts f_1..f_H made after the latest update (polling for Ctrl-C on a long
    // horizon: an interruption leaves the tracker unchanged).
    void remember(const ForecastModel &model);
    // Shifts the window without a forecast (before initialisation).
    void skip();

    // sigma_h for h >= 1: the in-sample spread pooled with the errors tracked at h (at H beyond
    // it, grown by the model's variance factor); NaN when unknown.
    double sigma(long long h, const ForecastModel &model) const;

    void reset();
    Json state() const;
    void load_state(const Json &state);

  private:
    // At horizon k (1-based): the tracked errors' count and sum of squares, and sigma_k^2
    // pooled with the model's in-sample spread.
    long long count(long long k) const;
    double sum_squares(long long k) const;
    double pooled_variance(long long k, const ForecastModel &model) const;

    long long horizon_ = 1;
    bool full_history_ = true;
    std::deque<std::vector<double>> pending_;  // newest first: forecasts f_1..f_H
    std::vector<double> sum_squares_;          // per horizon, full history
    std::vector<long long> counts_;            // per horizon, full history
    std::vector<std::deque<double>> recent_;   // per horizon, latest errors
};

}  // namespace tse::forecasting

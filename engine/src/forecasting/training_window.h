// engine/src/forecasting/training_window.h
// The observations a model gathers before its first successful fit, and when it tries.
#pragma once

#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting::detail {

// ceil(m / 4) for m >= 1: the retry interval of models that refit after a failed attempt.
inline long long quarter_of(long long m) { return m / 4 + (m % 4 != 0); }

class TrainingWindow {
  public:
    // The first attempt comes at `first_attempt` values; after a failed one the next comes
    // `retry_every` values later. At most `capacity` values are kept, the oldest dropped.
    TrainingWindow(long long first_attempt, long long retry_every, long long capacity);

    // Adds one value (non-finite: missing); true when a fit attempt is due now.
    bool add(double value);
    // Whether the next `add` makes a fit attempt due. A model attempts on a copy of itself,
    // so that a fit stopped by Ctrl-C leaves the model, window included, as it was.
    bool attempt_due_next() const { return count_ + 1 == next_attempt_; }
    // Schedules the next attempt after a failed one.
    void postpone() { next_attempt_ += retry_every_; }
    void clear();

    // The kept values with missing ones filled by linear interpolation between finite
    // neighbours (nearest finite value at the ends); empty when fewer than two are finite.
    std::optional<std::vector<double>> filled() const;
    const std::deque<double> &values() const { return values_; }
    // The largest finite magnitude among the kept values (0 when none), and every kept value
    // multiplied by 2^shift, for a model whose value scale moves before its first fit.
    double largest_magnitude() const;
    void rescale(int shift);
    // Cheap tests that spare a doomed attempt the work of a fit: how many kept values are
    // finite, and whether all finite ones are known to be equal (exact until values drop
    // out of a full window, after which a varied window may still report false).
    long long finite_count() const { return finite_count_; }
    bool constant() const { return constant_; }
    // finite_count() once `value` is added.
    long long finite_count_after(double value) const {
        const bool drops_finite = static_cast<long long>(values_.size()) >= capacity_ &&
                                  !values_.empty() && std::isfinite(values_.front());
        return finite_count_ + (std::isfinite(value) ? 1 : 0) - (drops_finite ? 1 : 0);
    }

    Json to_json() const;
    // Restores a state written by to_json into a window of the same configuration.
    void load(const Json &state, const char *what);

  private:
    void count_in(double value);
    // The counts of count_in over the kept values, anew.
    void recount();

    long long first_attempt_;
    long long retry_every_;
    long long capacity_;
    long long count_ = 0;
    long long next_attempt_;
    std::deque<double> values_;
    long long finite_count_ = 0;
    bool constant_ = true;
    double first_finite_ = 0.0;
};

}  // namespace tse::forecasting::detail

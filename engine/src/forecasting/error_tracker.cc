// engine/src/forecasting/error_tracker.cc
#include "tse/forecasting/error_tracker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "state_check.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/forecasting/model.h"

namespace tse::forecasting {

namespace {
// Records how far the k-step forecasts missed, for k from 1 to the horizon, and turns this into a
// forecast spread. A queue holds the forecasts of the latest ticks, newest first; a new value is
// compared with them before the model's next forecasts are queued. Each tick must add exactly one
// entry, forecasts or an empty place, because an entry's position is its age. Errors go into
// running sums or into a bounded window of the latest ones, by the mode fixed at construction.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char *kWhat = "error tracker state";
}  // namespace

// A horizon below 1 is raised to 1, so one-step errors are tracked even when none are asked for.
ErrorTracker::ErrorTracker(long long horizon, bool full_history)
    : horizon_(std::max<long long>(1, horizon)), full_history_(full_history) {
    reset();
}

void ErrorTracker::reset() {
    pending_.clear();
    sum_squares_.assign(horizon_, 0.0);
    counts_.assign(horizon_, 0);
    // One window per step in windowed mode, none in full mode; load_state checks for the same
    // shape.
    recent_.assign(full_history_ ? 0 : horizon_, {});
}

void ErrorTracker::observe(double value) {
    if (!std::isfinite(value)) return;
    // pending_[k - 1] was made k ticks ago, and its element k - 1 is its k-step forecast. With
    // horizon 3, k = 2 reads the second forecast of the second newest entry. Until the queue has
    // filled, the larger k get no error.
    for (long long k = 1; k <= horizon_ && k <= static_cast<long long>(pending_.size()); ++k) {
        const auto &made = pending_[k - 1];
        // Empty entries come from skip. A forecast that is not finite is passed over too, since
        // one NaN in a running sum would stay there until reset.
        if (made.empty() || !std::isfinite(made[k - 1])) continue;
        double error = value - made[k - 1];
        if (full_history_) {
            sum_squares_[k - 1] += error * error;
            ++counts_[k - 1];
        } else {
            auto &recent = recent_[k - 1];
            recent.push_back(error);
            if (recent.size() > kRecentErrors) recent.pop_front();
        }
    }
}

void ErrorTracker::remember(const ForecastModel &model) {
    // Built aside, so that an exception midway leaves pending_ as it was.
    std::vector<double> forecasts(horizon_);
    for (long long h = 1; h <= horizon_; ++h) {
        if (h % 64 == 0) check_cancelled();  // the h-step forecast may cost h steps
        forecasts[h - 1] = model.forecast(h);
    }
    pending_.push_front(std::move(forecasts));
    if (static_cast<long long>(pending_.size()) > horizon_) pending_.pop_back();
}

// Holds the place of a tick without forecasts, so that the older entries still age by one.
void ErrorTracker::skip() {
    pending_.push_front({});
    if (static_cast<long long>(pending_.size()) > horizon_) pending_.pop_back();
}

// k must lie in 1..horizon_: neither this nor sum_squares checks the index.
long long ErrorTracker::count(long long k) const {
    return full_history_ ? counts_[k - 1] : static_cast<long long>(recent_[k - 1].size());
}

double ErrorTracker::sum_squares(long long k) const {
    if (full_history_) return sum_squares_[k - 1];
    double total = 0.0;
    for (double e : recent_[k - 1]) total += e * e;
    return total;
}

// Averages the in-sample variance, scaled to k steps, with the tracked squared errors, each side
// weighted by its number of errors. With variance 4, factor 1, 10 residuals and 2 tracked errors
// whose squares sum to 20, the result is (10 * 4 + 20) / 12 = 5.
double ErrorTracker::pooled_variance(long long k, const ForecastModel &model) const {
    const long long tracked = count(k);
    const double variance = model.residual_variance();
    if (!std::isfinite(variance) || variance < 0) {
        // Without an in-sample spread one error is no spread at all.
        return tracked >= 2 ? sum_squares(k) / static_cast<double>(tracked) : kNaN;
    }
    // The in-sample residuals count as errors of their own, so each tracked error moves the
    // spread by its weight. A window of the latest errors holds them as its oldest members,
    // until tracked errors fill it.
    long long prior = model.residual_count();
    // Once kRecentErrors errors are tracked this is 0 and the in-sample variance no longer counts.
    if (!full_history_) prior = std::min(prior, static_cast<long long>(kRecentErrors) - tracked);
    if (prior <= 0 && tracked == 0) prior = 1;  // no weight known: the in-sample spread alone
    const double weight = static_cast<double>(std::max(prior, 0LL));
    return (weight * variance * model.variance_factor(k) + sum_squares(k)) /
           (weight + static_cast<double>(tracked));
}

// A NaN variance carries through to the result. Past the horizon, a variance factor four times
// that at the horizon doubles sigma.
double ErrorTracker::sigma(long long h, const ForecastModel &model) const {
    const long long k = std::min(h, horizon_);
    const double sigma = std::sqrt(pooled_variance(k, model));
    if (h == k) return sigma;
    // Beyond the horizon the spread at H grows as the model's variance factor does.
    return sigma * std::sqrt(model.variance_factor(h) / model.variance_factor(k));
}

Json ErrorTracker::state() const {
    Json pending = Json::array();
    for (const auto &made : pending_) pending.push_back(doubles_to_json(made));
    Json recent = Json::array();
    for (const auto &errors : recent_)
        recent.push_back(doubles_to_json({errors.begin(), errors.end()}));
    return {{"horizon", horizon_}, {"full", full_history_},
            {"pending", pending},  {"sum_squares", doubles_to_json(sum_squares_)},
            {"counts", counts_},   {"recent", recent}};
}

// Reads everything into a fresh tracker that replaces this one only at the end, so a bad state
// changes nothing. Horizon and mode must match, as they are settings of the tracker and not
// restored from the state.
void ErrorTracker::load_state(const Json &state) {
    if (json_long(state, "horizon", kWhat) != horizon_ ||
        json_bool(state, "full", kWhat) != full_history_) {
        fail(ErrorKind::Format, kWhat, ": horizon or history mode differs from the algorithm's");
    }
    ErrorTracker loaded(horizon_, full_history_);
    const Json &pending = json_member(state, "pending", kWhat);
    if (!pending.is_array() || static_cast<long long>(pending.size()) > horizon_) {
        fail(ErrorKind::Format, kWhat, ": 'pending' must be an array of at most ", horizon_,
             " entries");
    }
    for (const auto &made : pending) {
        auto forecasts = json_to_doubles(made, kWhat);
        // An empty entry is a skipped tick and is kept, as dropping it would shift the age of
        // those behind it.
        if (!forecasts.empty() && static_cast<long long>(forecasts.size()) != horizon_) {
            fail(ErrorKind::Format, kWhat, ": a pending entry must hold ", horizon_, " forecasts");
        }
        loaded.pending_.push_back(std::move(forecasts));
    }
    loaded.sum_squares_ = json_to_doubles(json_member(state, "sum_squares", kWhat), kWhat);
    // The comparison is false for NaN as well, so NaN is rejected along with negative sums.
    for (double v : loaded.sum_squares_)
        detail::check_field(v >= 0.0, kWhat, "sum_squares", v, "must be >= 0");
    const Json &counts = json_member(state, "counts", kWhat);
    if (!counts.is_array()) fail(ErrorKind::Format, kWhat, ": 'counts' must be an array");
    loaded.counts_.clear();
    for (const auto &c : counts) {
        if (!c.is_number_integer()) fail(ErrorKind::Format, kWhat, ": counts must be integers");
        const long long count = c.get<long long>();
        detail::check_field(count >= 0 && count <= detail::kMaxCounter, kWhat, "counts", count,
                            "must be between 0 and " + std::to_string(detail::kMaxCounter));
        loaded.counts_.push_back(count);
    }
    const Json &recent = json_member(state, "recent", kWhat);
    if (!recent.is_array()) fail(ErrorKind::Format, kWhat, ": 'recent' must be an array");
    loaded.recent_.clear();
    for (const auto &errors : recent) {
        auto values = json_to_doubles(errors, kWhat);
        if (values.size() > kRecentErrors)
            fail(ErrorKind::Format, kWhat, ": too many recent errors");
        loaded.recent_.emplace_back(values.begin(), values.end());
    }
    // count and sum_squares index these arrays without a check, so their lengths must be right
    // before the state is taken over.
    if (static_cast<long long>(loaded.sum_squares_.size()) != horizon_ ||
        static_cast<long long>(loaded.counts_.size()) != horizon_ ||
        loaded.recent_.size() != (full_history_ ? 0u : static_cast<size_t>(horizon_))) {
        fail(ErrorKind::Format, kWhat, ": per-horizon arrays do not match the horizon ", horizon_);
    }
    *this = std::move(loaded);
}

}  // namespace tse::forecasting

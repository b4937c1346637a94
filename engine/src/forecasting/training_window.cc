// engine/src/forecasting/training_window.cc
#include "training_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "state_check.h"
#include "tse/core/error.h"
#include "tse/numeric/gaps.h"
#include "tse/numeric/scaling.h"

namespace tse::forecasting::detail {

// Gathers observations in a bounded queue and tells the caller when a fit is due. add keeps the
// finite count and the constant flag up to date as values enter and leave, while rescale and load
// rebuild both from the kept values. The schedule runs on the number of values ever added, not on
// the number kept, so it goes on after the window is full.
TrainingWindow::TrainingWindow(long long first_attempt, long long retry_every, long long capacity)
    : first_attempt_(first_attempt),
      retry_every_(retry_every),
      capacity_(capacity),
      next_attempt_(first_attempt) {}

void TrainingWindow::count_in(double value) {
    if (!std::isfinite(value)) return;
    // With no finite value in the window, the next one becomes the reference for later
    // comparisons.
    if (finite_count_ == 0) {
        first_finite_ = value;
        constant_ = true;
    } else if (value != first_finite_) {
        constant_ = false;
    }
    ++finite_count_;
}

void TrainingWindow::recount() {
    finite_count_ = 0;
    constant_ = true;
    for (double v : values_) count_in(v);
}

bool TrainingWindow::add(double value) {
    values_.push_back(value);
    count_in(value);
    if (static_cast<long long>(values_.size()) > capacity_) {
        // Only the count is corrected. first_finite_ may leave the window, yet while constant_
        // holds the remaining finite values equal it, so comparing against it stays valid.
        if (std::isfinite(values_.front())) --finite_count_;
        values_.pop_front();
    }
    ++count_;
    // This is an equality test: after a failed attempt the caller must postpone, or no later add
    // reports one due.
    return count_ == next_attempt_;
}

void TrainingWindow::clear() {
    values_.clear();
    count_ = 0;
    next_attempt_ = first_attempt_;
    finite_count_ = 0;
    constant_ = true;
}

double TrainingWindow::largest_magnitude() const {
    return numeric::largest_magnitude(std::vector<double>(values_.begin(), values_.end()));
}

void TrainingWindow::rescale(int shift) {
    for (double &v : values_) v = std::ldexp(v, shift);
    // Scaling makes first_finite_ stale, so the counts are rebuilt.
    recount();
}

std::optional<std::vector<double>> TrainingWindow::filled() const {
    std::vector<double> y(values_.begin(), values_.end());
    if (numeric::fill_gaps(y) < 2) return std::nullopt;
    return y;
}

Json TrainingWindow::to_json() const {
    return {{"count", count_},
            {"next_attempt", next_attempt_},
            {"values", doubles_to_json(std::vector<double>(values_.begin(), values_.end()))}};
}

void TrainingWindow::load(const Json &state, const char *what) {
    using detail::check_field;
    const long long count = json_long(state, "count", what);
    const long long next = json_long(state, "next_attempt", what);
    const std::vector<double> values = json_to_doubles(json_member(state, "values", what), what);
    // Checked before the schedule, so that next - count is formed only from a nonnegative count
    // and a larger next, and cannot overflow.
    check_field(count >= 0 && count <= detail::kMaxCounter, what, "count", count,
                "must be between 0 and " + std::to_string(detail::kMaxCounter));
    // Attempts come at the first one, then every retry_every values, and the next one is due
    // within one such interval.
    check_field(next > count && next - count <= std::max(first_attempt_, retry_every_) &&
                    next >= first_attempt_ && (next - first_attempt_) % retry_every_ == 0,
                what, "next_attempt", next,
                "does not follow the attempts at " + std::to_string(first_attempt_) +
                    " and every " + std::to_string(retry_every_) +
                    " values after count=" + std::to_string(count));
    // With count = 10 and a capacity of 4, exactly 4 values must be present.
    detail::check_size(values.size(), static_cast<std::size_t>(std::min(count, capacity_)), what,
                       "values");
    // Members change only after the checks have passed, so a refused state leaves the window as it
    // was.
    count_ = count;
    next_attempt_ = next;
    values_.assign(values.begin(), values.end());
    recount();
}

}  // namespace tse::forecasting::detail

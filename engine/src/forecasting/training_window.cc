// engine/src/forecasting/training_window.cc
#include "training_window.h"

#include <cmath>

#include "tse/core/error.h"
#include "tse/numeric/gaps.h"

namespace tse::forecasting::detail {

TrainingWindow::TrainingWindow(long long first_attempt, long long retry_every, long long capacity)
    : first_attempt_(first_attempt),
      retry_every_(retry_every),
      capacity_(capacity),
      next_attempt_(first_attempt) {}

void TrainingWindow::count_in(double value) {
    if (!std::isfinite(value)) return;
    if (finite_count_ == 0) {
        first_finite_ = value;
        constant_ = true;
    } else if (value != first_finite_) {
        constant_ = false;
    }
    ++finite_count_;
}

bool TrainingWindow::add(double value) {
    values_.push_back(value);
    count_in(value);
    if (static_cast<long long>(values_.size()) > capacity_) {
        if (std::isfinite(values_.front())) --finite_count_;
        values_.pop_front();
    }
    ++count_;
    return count_ == next_attempt_;
}

void TrainingWindow::clear() {
    values_.clear();
    count_ = 0;
    next_attempt_ = first_attempt_;
    finite_count_ = 0;
    constant_ = true;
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
    const long long count = json_long(state, "count", what);
    const long long next = json_long(state, "next_attempt", what);
    const std::vector<double> values = json_to_doubles(json_member(state, "values", what), what);
    if (count < 0 || static_cast<long long>(values.size()) > std::min(count, capacity_) ||
        next < first_attempt_ || (next - first_attempt_) % retry_every_ != 0 || next <= count) {
        fail(ErrorKind::Format, what, ": the training window counters do not agree");
    }
    count_ = count;
    next_attempt_ = next;
    values_.assign(values.begin(), values.end());
    finite_count_ = 0;
    constant_ = true;
    for (double v : values_) count_in(v);
}

}  // namespace tse::forecasting::detail

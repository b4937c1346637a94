// engine/src/forecasting/training_window.cc
#include "training_window.h"

#include <cmath>

#include "tse/core/error.h"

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
    std::vector<std::size_t> finite;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::isfinite(y[i])) finite.push_back(i);
    }
    if (finite.size() < 2) return std::nullopt;
    for (std::size_t i = 0; i < finite.front(); ++i) y[i] = y[finite.front()];
    for (std::size_t i = finite.back() + 1; i < y.size(); ++i) y[i] = y[finite.back()];
    for (std::size_t k = 0; k + 1 < finite.size(); ++k) {
        const std::size_t a = finite[k], b = finite[k + 1];
        for (std::size_t i = a + 1; i < b; ++i) {
            y[i] = y[a] + (y[b] - y[a]) * static_cast<double>(i - a) / static_cast<double>(b - a);
        }
    }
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

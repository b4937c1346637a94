// engine/src/forecasting/forecast_tick.cc
#include "tse/forecasting/forecast_tick.h"

#include <cmath>

#include "tse/core/tick_offset.h"

namespace tse::forecasting {

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

ForecastTick::ForecastTick(double number) : number_(number) {
    const double whole = std::floor(number);
    if (whole >= -kTwoTo63 && whole < kTwoTo63) {
        whole_ = static_cast<long long>(whole);
        fraction_ = number - whole;  // exact for every double
    } else {
        beyond_ = true;
    }
}

bool ForecastTick::is_nan() const { return beyond_ && std::isnan(number_); }

double ForecastTick::after(long long from) const {
    if (beyond_) return number_ - static_cast<double>(from);
    return tick_offset(whole_, from) + fraction_;
}

double ForecastTick::number() const {
    return beyond_ ? number_ : static_cast<double>(whole_) + fraction_;
}

}  // namespace tse::forecasting

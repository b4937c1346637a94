// engine/src/forecasting/forecast_tick.cc
#include "tse/forecasting/forecast_tick.h"

#include <cmath>

#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/tick_offset.h"

namespace tse::forecasting {

namespace {

// Splits a tick given as a double into a 64-bit whole part and a fraction, so that offsets and
// texts can treat the two separately.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

ForecastTick::ForecastTick(double number) {
    if (std::isnan(number))
        fail(ErrorKind::IllegalArgument, "forecast tick must be a number, got nan");
    // Rounds down for negative ticks too: -2.5 becomes -3 and 0.5.
    const double whole = std::floor(number);
    // -2^63 fits a long long but 2^63 does not, hence the strict upper bound; infinities fail here
    // too.
    if (!(whole >= -kTwoTo63 && whole < kTwoTo63)) {
        fail(ErrorKind::IllegalArgument, "forecast tick ", format_double(number),
             " lies outside the 64-bit integer range");
    }
    whole_ = static_cast<long long>(whole);
    fraction_ = number - whole;  // exact for every double
}

double ForecastTick::after(long long from) const { return tick_offset(whole_, from) + fraction_; }

std::string ForecastTick::text() const {
    if (fraction_ == 0.0) return std::to_string(whole_);
    return format_double(static_cast<double>(whole_) + fraction_);
}

}  // namespace tse::forecasting

// engine/src/transforms/decompose.cc
#include "tse/transforms/decompose.h"

#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/numeric/scaling.h"

namespace tse::transforms::math {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The centred moving average of one season (2 x period when the period is even); NaN where
// the window does not fit.
std::vector<double> centred_trend(const std::vector<double> &x, std::size_t period) {
    const std::size_t n = x.size(), half = period / 2;
    std::vector<double> trend(n, kNaN);
    const bool even = period % 2 == 0;
    // Ends where a full window does not fit keep NaN: with n = 8 and period = 4, half is 2 and i
    // runs from 2 to 5. The bound is written i + half < n because n - half would wrap around for
    // unsigned sizes when n is below half.
    for (std::size_t i = half; i + half < n; ++i) {
        double sum = 0.0;
        for (std::size_t j = i - half; j <= i + half; ++j) {
            // An even period makes the window one sample too long, so its two ends count half
            // each. For period 4 the weights 0.5 + 1 + 1 + 1 + 0.5 add up to 4, the divisor below.
            const bool edge = even && (j == i - half || j == i + half);
            sum += edge ? 0.5 * x[j] : x[j];
        }
        trend[i] = sum / static_cast<double>(period);
    }
    return trend;
}

}  // namespace

std::shared_ptr<Transform> decompose(long long period, bool multiplicative) {
    at_least_one(period, "decompose: the samples per season");
    return std::make_shared<FunctionTransform>(
        [period, multiplicative](const ObservationCollection &c) {
            const auto values = numbers(c, "decompose");
            const std::size_t n = values.size(), p = static_cast<std::size_t>(period);
            // Two seasons leave at least p consecutive positions with a trend, so each phase gets
            // a sample and the division by count[k] below never meets zero.
            if (n < 2 * p)
                fail(ErrorKind::IllegalArgument, "decompose: needs two full seasons (", 2 * p,
                     " observations), got ", n);
            for (std::size_t i = 0; i < n; ++i)
                if (!std::isfinite(values[i]) || (multiplicative && values[i] <= 0.0))
                    fail(ErrorKind::IllegalArgument, "decompose: the value at tick ", c.tick(i),
                         multiplicative ? " must be finite and positive" : " must be finite");
            // Taken on the values scaled into range; the components in the values' units
            // (all three when additive, the trend alone when multiplicative) scale back.
            const int e = numeric::scale_exponent(values);
            const auto x = numeric::scaled(values, e);
            // Ratios of scaled values carry no scale, so the multiplicative seasonal and residual
            // need no scaling back; differences do.
            const int unit = multiplicative ? 0 : e;
            const auto trend = centred_trend(x, p);
            std::vector<double> detrended(n), phase(p, 0.0);
            std::vector<std::size_t> count(p, 0);
            for (std::size_t i = 0; i < n; ++i) {
                detrended[i] = multiplicative ? x[i] / trend[i] : x[i] - trend[i];
                // The ends without a trend are NaN here and must stay out of the phase sums, since
                // one NaN would spoil its phase.
                if (!std::isnan(detrended[i])) {
                    phase[i % p] += detrended[i];
                    ++count[i % p];
                }
            }
            double level = 0.0;
            for (std::size_t k = 0; k < p; ++k) {
                phase[k] /= static_cast<double>(count[k]);
                level += phase[k] / static_cast<double>(p);
            }
            // Centres the phases so that the offsets average 0, or the factors average 1. Phase
            // means 1 and 3 have level 2 and become -1 and 1 when additive, 0.5 and 1.5 when
            // multiplicative.
            for (double &s : phase) s = multiplicative ? s / level : s - level;
            std::vector<Value> out(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double s = phase[i % p];
                Record r;
                r.set("trend", std::ldexp(trend[i], e));
                r.set("seasonal", std::ldexp(s, unit));
                // NaN at the ends, like the trend, while the seasonal part is set at every tick
                // because it repeats by phase.
                r.set("residual",
                      multiplicative ? detrended[i] / s : std::ldexp(detrended[i] - s, unit));
                out[i] = Value(std::move(r));
            }
            return c.with_values(collections::ValueColumn(std::move(out)));
        });
}

}  // namespace tse::transforms::math

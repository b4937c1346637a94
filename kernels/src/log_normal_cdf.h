// kernels/src/log_normal_cdf.h
// The logarithm of the standard normal distribution function, accurate to a few units in the
// last place in both tails (where log(Phi(x)) is of order -x^2/2 or of order Phi(-x)).
#pragma once

#include <cmath>

namespace tse_kernels {

namespace detail {

// log(erfc(y)) for y >= 26, where erfc underflows: erfc(y) = exp(-y^2) erfcx(y) with the
// asymptotic series erfcx(y) = 1 / (y sqrt(pi)) (1 - 1/(2y^2) + 3/(2y^2)^2 - ...), whose
// ninth term is below 1e-19 there.
inline double log_erfc_far(double y) {
    const double u = 1.0 / (2.0 * y * y);
    double term = 1.0, series = 1.0;
    for (int k = 1; k <= 9; ++k) {
        term *= -(2.0 * k - 1.0) * u;
        series += term;
    }
    constexpr double kSqrtPi = 1.7724538509055160273;
    return std::log(series / (y * kSqrtPi)) - y * y;
}

}  // namespace detail

inline double log_normal_cdf(double x) {
    constexpr double kSqrtHalf = 0.70710678118654752440;
    const double t = x * kSqrtHalf;
    if (x >= -1.0) return std::log1p(-std::erfc(t) / 2.0);  // Phi(x) near 1: log1p keeps it
    const double y = -t;
    if (y < 26.0) return std::log(std::erfc(y) / 2.0);
    return detail::log_erfc_far(y) - 0.69314718055994530942;
}

}  // namespace tse_kernels

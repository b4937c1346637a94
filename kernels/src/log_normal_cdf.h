// kernels/src/log_normal_cdf.h
// The logarithm of the standard normal distribution function at -a and at a, from one tail
// evaluation, accurate to a few units in the last place in both tails.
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

// log(1 - e) for 0 <= e <= 1/2: the rounding of 1 - e is exact to recover and adds its first
// order term to the logarithm, which costs far less than log1p.
inline double log_one_minus(double e) {
    const double u = 1.0 - e;
    const double lost = (1.0 - u) - e;
    return std::log(u) + lost / u;
}

}  // namespace detail

struct NormalLogTails {
    double tail;  // log(Phi(-a))
    double body;  // log(Phi(a)) = log(1 - Phi(-a))
};

// Both logarithms for a >= 0; the lower tail Phi(-a) = erfc(a / sqrt(2)) / 2 is the
// well-conditioned one to evaluate, and the upper follows from it without cancellation.
inline NormalLogTails log_normal_tails(double a) {
    constexpr double kSqrtHalf = 0.70710678118654752440;
    const double y = a * kSqrtHalf;
    if (y >= 26.0) {
        const double tail = detail::log_erfc_far(y) - 0.69314718055994530942;
        return {tail, -std::exp(tail)};
    }
    const double e = std::erfc(y) / 2.0;
    return {std::log(e), detail::log_one_minus(e)};
}

// log(P Q) for two normal probabilities, each given as its tail t = Phi(-|x|) <= 1/2 and whether
// it is the upper side 1 - t; one logarithm instead of two. Both upper sides combine their tails
// so that a product near 1 keeps its small logarithm. The tails must not underflow when
// multiplied (each above about 1e-150, so |x| below 26).
inline double log_normal_cdf_product(double p_tail, bool p_upper, double q_tail, bool q_upper) {
    if (p_upper && q_upper) {
        const double tails = p_tail + q_tail - p_tail * q_tail;
        if (tails <= 0.5) return detail::log_one_minus(tails);
    }
    return std::log((p_upper ? 1.0 - p_tail : p_tail) * (q_upper ? 1.0 - q_tail : q_tail));
}

}  // namespace tse_kernels

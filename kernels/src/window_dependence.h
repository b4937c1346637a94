// kernels/src/window_dependence.h
// Features of a window against lagged copies of itself: autocorrelation at half the length,
// the aggregated autocorrelations, the partial autocorrelation, c3, the time-reversal
// asymmetry and the complexity estimate. Each follows the rounding of the per-call function
// where numpy's order of operations is known (pairwise sums, elementwise products) and sums
// dot products in extended precision where numpy hands them to BLAS.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_dependence {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Sum of x[i + lag] * x[i] over the overlap, in extended precision.
inline long double lagged_dot(const double *x, std::size_t n, std::size_t lag) {
    long double acc = 0.0L;
    for (std::size_t i = 0; i + lag < n; ++i) acc += static_cast<long double>(x[i + lag]) * x[i];
    return acc;
}

// The autocovariances at lags 0 .. n / 2 of the demeaned values, each divided by n - lag:
// rounded to double, and in extended precision.
struct Autocovariances {
    std::vector<double> rounded;
    std::vector<long double> extended;
};

inline void adjusted_autocovariances(const double *x, std::size_t n, std::vector<double> &centred,
                                     Autocovariances &acov) {
    const double m = window_numeric::mean(x, n);
    centred.resize(n);
    for (std::size_t i = 0; i < n; ++i) centred[i] = x[i] - m;
    acov.rounded.resize(n / 2 + 1);
    acov.extended.resize(n / 2 + 1);
    for (std::size_t lag = 0; lag <= n / 2; ++lag) {
        acov.extended[lag] = lagged_dot(centred.data(), n, lag) / static_cast<long double>(n - lag);
        acov.rounded[lag] = static_cast<double>(acov.extended[lag]);
    }
}

// The lagged products at lag n / 2 averaged over their count, over the population variance;
// NaN for a variance within 1e-8 of zero.
inline double autocorrelation(const double *x, std::size_t n, std::vector<double> &scratch) {
    const std::size_t lag = n / 2;
    const double m = window_numeric::mean(x, n);
    scratch.resize(n - lag);
    for (std::size_t i = 0; i + lag < n; ++i) scratch[i] = (x[i] - m) * (x[i + lag] - m);
    const double sum_product = window_numeric::pairwise_sum(scratch.data(), n - lag);
    const double v = window_numeric::variance(x, n, static_cast<double>(n), scratch);
    if (std::fabs(v) <= 1e-8) return kNan;
    return sum_product / (static_cast<double>(n - lag) * v);
}

enum class Aggregate { Variance, Median, Mean, Deviation };

// An aggregate of the autocorrelations at lags 1 .. n / 2 (adjusted autocovariances over the
// variance); all of them are 0 when the variance is only the rounding residue of the mean.
inline double aggregated_autocorrelation(const double *x, std::size_t n, Aggregate aggregate,
                                         const Autocovariances &autocovariances,
                                         std::vector<double> &scratch) {
    const std::vector<double> &acov = autocovariances.rounded;
    const std::size_t lag = n / 2;
    const double var = window_numeric::variance(x, n, static_cast<double>(n), scratch);
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(x[i]));
    const bool flat = std::sqrt(std::fabs(var)) <=
                      static_cast<double>(n) * std::numeric_limits<double>::epsilon() * largest;
    std::vector<double> coefficients(lag, 0.0);
    if (!flat)
        for (std::size_t k = 1; k <= lag; ++k) coefficients[k - 1] = acov[k] / acov[0];
    switch (aggregate) {
        case Aggregate::Mean:
            return window_numeric::mean(coefficients.data(), lag);
        case Aggregate::Variance:
            return window_numeric::variance(coefficients.data(), lag, static_cast<double>(lag),
                                            scratch);
        case Aggregate::Deviation:
            return std::sqrt(window_numeric::variance(coefficients.data(), lag,
                                                      static_cast<double>(lag), scratch));
        case Aggregate::Median:
            std::sort(coefficients.begin(), coefficients.end());
            return window_numeric::sorted_median(coefficients.data(), lag);
    }
    return kNan;
}

// The Levinson-Durbin recursion on autocovariances up to order `lag`: its last reflection.
template <typename Real>
Real levinson_durbin(const Real *acov, std::size_t lag, std::vector<Real> &phi,
                     std::vector<Real> &next) {
    phi.assign(1, acov[1] / acov[0]);
    Real sigma = acov[0] - phi[0] * acov[1];
    Real reflection = phi[0];
    for (std::size_t k = 2; k <= lag; ++k) {
        Real dot = 0;
        for (std::size_t j = 0; j + 1 < k; ++j) dot += phi[j] * acov[k - 1 - j];
        reflection = (acov[k] - dot) / sigma;
        next.resize(k);
        for (std::size_t j = 0; j + 1 < k; ++j) next[j] = phi[j] - reflection * phi[k - 2 - j];
        next[k - 1] = reflection;
        phi.swap(next);
        sigma = sigma * (1 - reflection * reflection);
    }
    return reflection;
}

// The partial autocorrelation at lag n / 2, from the adjusted autocovariances. Those need not
// be positive definite, and then the recursion can magnify each rounding a million times:
// when its double run (on rounded autocovariances) and its extended run differ beyond
// 5e-11 relative, rounding decides the ninth digit and the value is left to the per-call
// function (`deferred`).
// The recursion's working rows, kept by the caller across windows. Not thread_locals: the
// loader allocates those at a thread's first use and ends the process when it cannot.
struct LevinsonScratch {
    std::vector<double> phi, next;
    std::vector<long double> phi_extended, next_extended;
};

inline double partial_autocorrelation(const Autocovariances &acov, std::size_t n, bool &deferred,
                                      LevinsonScratch &scratch) {
    const std::size_t lag = n / 2;
    const double rounded = levinson_durbin(acov.rounded.data(), lag, scratch.phi, scratch.next);
    const long double extended =
        levinson_durbin(acov.extended.data(), lag, scratch.phi_extended, scratch.next_extended);
    const double value = static_cast<double>(extended);
    deferred = std::isfinite(value) && !(std::fabs(rounded - value) <= 5e-11 * std::fabs(value));
    return deferred ? kNan : value;
}

// The mean of x[i + 2 lag]^2 x[i + lag] - x[i + lag] x[i]^2 (time reversal asymmetry) or of
// x[i + 2 lag] x[i + lag] x[i] (c3) at lag n / 2; 0 when 2 lag reaches the length.
inline double lagged_triple(const double *x, std::size_t n, bool asymmetry,
                            std::vector<double> &scratch) {
    const std::size_t lag = n / 2;
    if (2 * lag >= n) return 0.0;
    const std::size_t count = n - 2 * lag;
    scratch.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double a = x[i], b = x[i + lag], c = x[i + 2 * lag];
        scratch[i] = asymmetry ? c * c * b - b * a * a : c * b * a;
    }
    return window_numeric::mean(scratch.data(), count);
}

// The square root of the sum of squared first differences.
inline double complexity_estimate(const std::vector<double> &diff) {
    long double acc = 0.0L;
    for (double d : diff) acc += static_cast<long double>(d) * d;
    return std::sqrt(static_cast<double>(acc));
}

}  // namespace window_dependence
}  // namespace tse_kernels

// kernels/src/window_spectral.h
// Where a window's weight lies: the moments of its Fourier magnitude spectrum over the bin
// index, the share of its energy in one of ten chunks, and the position where the running
// absolute sum reaches half its total. Each follows numpy's order of operations where it is
// known (pairwise sums, running sums) and sums dot products in extended precision.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_spectral {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

enum class SpectralMoment { Centroid, Variance, Skew, Kurtosis };

// The statistic of the magnitudes `y` taken as weights over the bin index 0, 1, ...: each
// moment is sum(y_k k^m) / sum(y); skew and kurtosis are NaN below a variance of 0.5.
inline double spectral_moment(const std::vector<double> &y, SpectralMoment statistic) {
    const double total = window_numeric::pairwise_sum(y.data(), y.size());
    auto moment = [&](int power) {
        long double acc = 0.0L;
        for (std::size_t k = 0; k < y.size(); ++k)
            acc += static_cast<long double>(y[k]) * std::pow(static_cast<double>(k), power);
        return static_cast<double>(acc) / total;
    };
    const double c = moment(1);
    if (statistic == SpectralMoment::Centroid) return c;
    const double variance = moment(2) - c * c;
    if (statistic == SpectralMoment::Variance) return variance;
    if (variance < 0.5) return kNan;
    if (statistic == SpectralMoment::Skew)
        return (moment(3) - 3 * c * variance - c * c * c) / std::pow(variance, 1.5);
    const double numerator =
        moment(4) - 4 * c * moment(3) + 6 * moment(2) * (c * c) - 3 * std::pow(c, 4);
    return numerator / (variance * variance);
}

// The share of the sum of squares in chunk 1 of 10 consecutive chunks cut as numpy's
// array_split cuts them (the first n % 10 chunks one value longer).
inline double energy_ratio(const double *x, std::size_t n, std::vector<double> &scratch) {
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch[i] = x[i] * x[i];
    const double full = window_numeric::pairwise_sum(scratch.data(), n);
    const std::size_t base = n / 10, extra = n % 10;
    const std::size_t begin = base + (extra > 0 ? 1 : 0);
    const std::size_t length = base + (extra > 1 ? 1 : 0);
    return window_numeric::pairwise_sum(scratch.data() + begin, length) / full;
}

// The first position, counted from 1 over n, where the running sum of |x| reaches half its
// total; NaN for a total of 0.
inline double index_mass_median(const double *x, std::size_t n, std::vector<double> &scratch) {
    scratch.resize(n);
    double running = 0.0;
    for (std::size_t i = 0; i < n; ++i) scratch[i] = running += std::fabs(x[i]);
    const double total = scratch[n - 1];
    if (total == 0.0) return kNan;
    std::size_t i = 0;
    while (i < n && !(scratch[i] / total >= 0.5)) ++i;
    if (i == n) i = 0;  // no position reaches it: numpy's argmax of all-false
    return static_cast<double>(i + 1) / static_cast<double>(n);
}

}  // namespace window_spectral
}  // namespace tse_kernels

// kernels/src/window_histogram.h
// The mode of a window from numpy's histogram with its "auto" bin rule (the narrower of the
// Freedman-Diaconis and Sturges widths), with numpy's edge and bin-index arithmetic. Only the
// occupied bins are visited, so the work does not grow with the number of bins.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_histogram {

// numpy builds every edge of the histogram: beyond this many bins the memory it needs is the
// machine's business, and the answer is left to it.
constexpr double kMostBins = 4194304.0;

struct Mode {
    double value;
    bool deferred;  // left to the per-call function
};

// `sorted`: the n finite values in ascending order; `bins`, `centres`: reused buffers.
inline Mode histogram_mode(const double *sorted, std::size_t n, std::vector<std::ptrdiff_t> &bins,
                           std::vector<double> &centres) {
    namespace wn = window_numeric;
    constexpr Mode kDeferred = {std::numeric_limits<double>::quiet_NaN(), true};
    double first = sorted[0], last = sorted[n - 1];
    const double ptp = last - first;
    if (first == last) {
        first -= 0.5;
        last += 0.5;
    }
    const double count = static_cast<double>(n);
    const double iqr = wn::sorted_quantile(sorted, n, 0.75) - wn::sorted_quantile(sorted, n, 0.25);
    const double fd = 2.0 * iqr * std::pow(count, -1.0 / 3.0);
    const double sturges = ptp / (std::log2(count) + 1.0);
    // Python's min keeps the first of equals; a zero Freedman-Diaconis width is no width
    const double width = fd != 0.0 ? (sturges < fd ? sturges : fd) : sturges;
    const double delta = last - first;
    const double ratio = width != 0.0 ? std::ceil(delta / width) : 1.0;
    // an unusable bin count or degenerate edges make numpy raise: its own errors decide
    if (!(ratio >= 1.0 && ratio <= kMostBins) || !std::isfinite(delta) || delta == 0.0)
        return kDeferred;
    const auto n_bins = static_cast<std::ptrdiff_t>(ratio);
    const double step = delta / ratio;
    if (step == 0.0) return kDeferred;
    auto edge = [=](std::ptrdiff_t i) {
        return i == n_bins ? last : static_cast<double>(i) * step + first;
    };
    bins.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = sorted[i];
        auto index = static_cast<std::ptrdiff_t>((v - first) / delta * ratio);
        if (index == n_bins) --index;
        if (v < edge(index)) --index;
        if (v >= edge(index + 1) && index != n_bins - 1) ++index;
        bins[i] = index;
    }
    std::sort(bins.begin(), bins.end());
    std::size_t fullest = 0;
    for (std::size_t i = 0, j; i < n; i = j) {
        for (j = i; j < n && bins[j] == bins[i];) ++j;
        fullest = std::max(fullest, j - i);
    }
    centres.clear();
    for (std::size_t i = 0, j; i < n; i = j) {
        for (j = i; j < n && bins[j] == bins[i];) ++j;
        if (j - i == fullest) centres.push_back((edge(bins[i]) + edge(bins[i] + 1)) / 2.0);
    }
    return {wn::mean(centres.data(), centres.size()), false};
}

}  // namespace window_histogram
}  // namespace tse_kernels

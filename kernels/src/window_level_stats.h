// kernels/src/window_level_stats.h
// Where a window's values lie against its own levels: the spread of its tiles, how often it
// crosses its median and mean, its longest flat spot among ten bins, the spreads above and
// below its mean, and the means and medians of three consecutive pieces. Sums follow numpy's
// pairwise order, so both paths agree bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_level_stats {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// the pieces of the piecewise aggregates
constexpr std::size_t kPieces = 3;

using window_numeric::sorted_median;

// The sample variance of the sample variances of the tiles of two values (a last odd value
// belongs to no tile).
inline double lumpiness(const double *x, std::size_t n, std::vector<double> &variances,
                        std::vector<double> &scratch) {
    variances.resize(n / 2);
    for (std::size_t t = 0; t < n / 2; ++t) {
        const double a = x[2 * t], b = x[2 * t + 1];
        const double m = (a + b) / 2.0, da = a - m, db = b - m;
        variances[t] = da * da + db * db;
    }
    return window_numeric::variance(variances.data(), variances.size(),
                                    static_cast<double>(variances.size()) - 1.0, scratch);
}

// The number of neighbouring pairs with one value above `level` and one at or below it.
inline double crossings(const double *x, std::size_t n, double level) {
    return static_cast<double>(window_numeric::crossings(x, n, level));
}

// The longest run of neighbouring values in the same of ten equal-width bins over the range
// [low, high], closed on the right, the lowest edge lowered by 0.1 % of the range (a flat
// window widened by 0.1 % of its value each side); NaN when the range does not split into ten
// distinct edges (a range beyond the double range). A value outside the edges is a bin of its
// own, equal to no other.
inline double flat_spots(const double *x, std::size_t n, double low, double high) {
    constexpr std::size_t kEdges = 11;
    low += 0.0;  // -0.0 as 0.0, as numpy's minimum plus 0.0 gives it
    high += 0.0;
    if (std::isinf(low) || std::isinf(high)) return kNan;
    const bool flat = low == high;
    if (flat) {
        low -= low != 0.0 ? 0.001 * std::fabs(low) : 0.001;
        high += high != 0.0 ? 0.001 * std::fabs(high) : 0.001;
    }
    // numpy's linspace: position times step plus start, the last edge the stop itself; the
    // positions scaled by the range when the step underflows to 0
    double edges[kEdges];
    const double delta = high - low, step = delta / 10.0;
    for (std::size_t i = 0; i + 1 < kEdges; ++i) {
        const double position = static_cast<double>(i);
        edges[i] = (step == 0.0 ? position / 10.0 * delta : position * step) + low;
    }
    edges[kEdges - 1] = high;
    if (!flat) edges[0] -= (high - low) * 0.001;
    for (std::size_t i = 0; i < kEdges; ++i)
        for (std::size_t j = i + 1; j < kEdges; ++j)
            if (edges[i] == edges[j] || (std::isnan(edges[i]) && std::isnan(edges[j]))) return kNan;
    // the bin of a value: the number of edges below it less one; the lowest edge counts as bin 0
    constexpr long kOutside = -1;
    auto bin = [&edges](double v) {
        if (v == edges[0]) return 0L;
        const long below = std::lower_bound(edges, edges + kEdges, v) - edges;
        return below == 0 || below == static_cast<long>(kEdges) ? kOutside : below - 1;
    };
    std::size_t longest = 1, run = 1;
    long previous = bin(x[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const long current = bin(x[i]);
        run = current == previous && current != kOutside ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = current;
    }
    return static_cast<double>(longest);
}

// The mean distance of the values above the mean over that of the values below it; NaN when
// no value lies on one side.
inline double high_low_mu(const double *x, std::size_t n, double mean, std::vector<double> &side) {
    bool one_sided = false;
    auto side_mean = [&](bool above) {
        side.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (above ? x[i] > mean : x[i] < mean) side.push_back(x[i]);
        one_sided = one_sided || side.empty();
        return side.empty() ? kNan : window_numeric::mean(side.data(), side.size());
    };
    const double high = side_mean(true), low = side_mean(false);
    return one_sided ? kNan : (high - mean) / (mean - low);
}

// Where piece p of n values starts when cut into kPieces as numpy's array_split cuts them:
// the first n % kPieces pieces hold one value more.
inline std::size_t piece_start(std::size_t n, std::size_t p) {
    return p * (n / kPieces) + std::min(p, n % kPieces);
}

// The means of the kPieces consecutive pieces (n >= kPieces).
inline void piecewise_means(const double *x, std::size_t n, double *out) {
    for (std::size_t p = 0; p < kPieces; ++p) {
        const std::size_t begin = piece_start(n, p), end = piece_start(n, p + 1);
        out[p] = window_numeric::mean(x + begin, end - begin);
    }
}

// The medians of the kPieces consecutive pieces (n >= kPieces).
inline void piecewise_medians(const double *x, std::size_t n, double *out,
                              std::vector<double> &piece) {
    for (std::size_t p = 0; p < kPieces; ++p) {
        piece.assign(x + piece_start(n, p), x + piece_start(n, p + 1));
        std::sort(piece.begin(), piece.end());
        out[p] = sorted_median(piece.data(), piece.size());
    }
}

}  // namespace window_level_stats
}  // namespace tse_kernels

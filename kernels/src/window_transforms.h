// kernels/src/window_transforms.h
// The element-wise transforms of a window (Box-Cox, relative changes, logit, Anscombe, Fisher),
// its quantisation levels and its cosine transform. The element-wise ones use the same library
// functions (log, exp, atanh, sqrt) in the same order as numpy, so both agree bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_transforms {

// The floor that keeps logarithms and divisors away from zero.
constexpr double kLeps = 1e-20;
constexpr double kRelativeChangeLimit = 1e8;
constexpr double kFisherMargin = 1e-8;
constexpr std::size_t kQuantizeLevels = 50;

// (exp(lambda * log(max(v, leps))) - 1) / lambda with lambda 1.
inline void box_cox(const double *x, std::size_t n, double *out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::exp(std::log(std::max(x[i], kLeps))) - 1.0;
}

// The change from the previous value over the previous value (0 first), values of magnitude
// up to leps counting as leps, clipped into [-1e8, 1e8].
inline void relative_differencing(const double *x, std::size_t n, double *out) {
    auto floored = [](double v) { return std::fabs(v) > kLeps ? v : kLeps; };
    out[0] = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double previous = floored(x[i - 1]);
        const double change = (floored(x[i]) - previous) / previous;
        // NaN stays NaN, as numpy's clip keeps it
        out[i] = std::isnan(change)
                     ? change
                     : std::min(std::max(change, -kRelativeChangeLimit), kRelativeChangeLimit);
    }
}

// log(v / (1 - v)): -inf at 0, inf at 1, NaN outside [0, 1].
inline void logit(const double *x, std::size_t n, double *out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::log(x[i] / (1.0 - x[i]));
}

// 2 sqrt(v + 3/8): NaN below -3/8.
inline void anscombe(const double *x, std::size_t n, double *out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = 2.0 * std::sqrt(x[i] + 0.375);
}

// atanh of the value clipped into [margin - 1, 1 - margin], so that it stays finite.
inline void fisher(const double *x, std::size_t n, double *out) {
    const double low = kFisherMargin - 1.0, high = 1.0 - kFisherMargin;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = std::isnan(x[i]) ? x[i] : std::min(std::max(x[i], low), high);
        out[i] = std::atanh(v);
    }
}

// The level k of the nearest of the 50 edges, edge k the linear quantile of the values at
// k / 50; the smallest level on a tie. A distance that is NaN never wins, and level 0 is the
// answer when the distance to edge 0 is NaN.
inline void quantize(const double *x, const double *sorted, std::size_t n, double *out) {
    constexpr std::size_t m = kQuantizeLevels;
    double edges[m];
    for (std::size_t k = 0; k < m; ++k) {
        // the percentage k / 50 * 100 back to a fraction, as numpy's percentile divides it
        const double q = static_cast<double>(k) / static_cast<double>(m) * 100.0 / 100.0;
        edges[k] = window_numeric::sorted_quantile(sorted, n, q);
    }
    auto distance = [&edges](std::size_t k, double v) {
        const double d = std::fabs(edges[k] - v);
        return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
    };
    // Rounding keeps v - e monotone in e, so over ordered edges the distances fall to the
    // value's place and rise after it: the nearest edge is one of its two neighbours, and the
    // first level at that distance lies at or before it. Edges out of order by a rounding, or
    // NaN, are searched in full.
    const bool ordered = std::is_sorted(edges, edges + m) &&
                         std::none_of(edges, edges + m, [](double e) { return std::isnan(e); });
    for (std::size_t i = 0; i < n; ++i) {
        const double v = x[i];
        std::size_t best = 0;
        if (std::isnan(std::fabs(edges[0] - v))) {
            // level 0, whatever the other distances
        } else if (ordered) {
            const std::size_t right = std::lower_bound(edges, edges + m, v) - edges;
            best = right == m || (right > 0 && distance(right - 1, v) <= distance(right, v))
                       ? right - 1
                       : right;
            const double nearest = distance(best, v);
            while (best > 0 && distance(best - 1, v) == nearest) --best;
        } else {
            double nearest = distance(0, v);
            for (std::size_t k = 1; k < m; ++k)
                if (distance(k, v) < nearest) nearest = distance(k, v), best = k;
        }
        out[i] = static_cast<double>(best);
    }
}

// The unnormalised type-II cosine transform, y_k = 2 sum_j x_j cos(pi k (2j + 1) / (2n)).
// Values j and n - 1 - j share their cosine up to the sign (-1)^k, so each sum runs over half
// the window, against a table of cosines rounded once from extended precision; four partial
// sums keep the loop short, and leave rounding noise far below the window's scale.
class CosineTransform {
  public:
    void transform(const double *x, std::size_t n, double *out) {
        if (n != n_) build(n);
        const std::size_t half = n / 2;
        for (std::size_t j = 0; j < half; ++j) {
            sums_[j] = x[j] + x[n - 1 - j];
            differences_[j] = x[j] - x[n - 1 - j];
        }
        for (std::size_t k = 0; k < n; ++k) {
            const double *pairs = k % 2 ? differences_.data() : sums_.data();
            const double *cosines = table_.data() + k * half;
            double partial[4] = {0.0, 0.0, 0.0, 0.0};
            std::size_t j = 0;
            for (; j + 4 <= half; j += 4)
                for (std::size_t lane = 0; lane < 4; ++lane)
                    partial[lane] += cosines[j + lane] * pairs[j + lane];
            for (; j < half; ++j) partial[0] += cosines[j] * pairs[j];
            // the middle value of an odd window has the cosine of k pi / 2
            const double middle = n % 2 ? middles_[k] * x[half] : 0.0;
            out[k] = 2.0 * (((partial[0] + partial[1]) + (partial[2] + partial[3])) + middle);
        }
    }

  private:
    void build(std::size_t n) {
        const long double pi = 3.141592653589793238462643383279502884L;
        const std::size_t half = n / 2, period = 4 * n;
        auto cosine = [&](std::size_t m) {
            return static_cast<double>(std::cos(pi * static_cast<long double>(m % period) /
                                                static_cast<long double>(2 * n)));
        };
        n_ = n;
        table_.resize(n * half);
        middles_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            for (std::size_t j = 0; j < half; ++j) table_[k * half + j] = cosine(k * (2 * j + 1));
            middles_[k] = cosine(k * n);
        }
        sums_.resize(half);
        differences_.resize(half);
    }

    std::size_t n_ = 0;
    std::vector<double> table_, middles_, sums_, differences_;
};

}  // namespace window_transforms
}  // namespace tse_kernels

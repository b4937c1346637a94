// kernels/src/window_shape.h
// The shape of a window's distribution: skewness measures, goodness of fit, burstiness,
// moments, and the outlier tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "log_normal_cdf.h"
#include "window_column.h"
#include "window_histogram.h"
#include "window_numeric.h"
#include "window_select.h"

namespace tse_kernels {

namespace window_shape {

// The Anderson-Darling statistic of the values x (`sorted` in ascending order) against the normal
// law with their mean and sample deviation, mapped onto (0, 1) by a logistic curve centred on 0.3.
inline double anderson_darling(const double *x, const double *sorted, std::size_t n, double mean,
                               std::vector<double> &work) {
    // The divisor n - 1 makes this the sample deviation, unlike the divisor n that `write_shape`
    // uses for its own deviation.
    const double count = static_cast<double>(n);
    const double deviation = std::sqrt(window_numeric::variance(x, n, count - 1.0, work));
    // One buffer holds three runs of n: the weighted terms, the standardised values and their
    // tails. It is resized after the variance, which uses it as scratch, and before the pointers
    // are taken, since resizing can move the storage.
    work.resize(3 * n);
    double *w = work.data() + n, *tail = work.data() + 2 * n;
    for (std::size_t i = 0; i < n; ++i) {
        // Ascending input keeps `w` ascending, so its two ends hold the largest magnitudes and are
        // enough for the `far` test below.
        w[i] = (sorted[i] - mean) / deviation;
        // The constant is 1 / sqrt(2), which makes this Phi(-|w|), the smaller tail: 0.5 at w = 0
        // and about 0.025 at w = 1.96. Keeping the small side avoids the digits lost in computing
        // 1 - Phi.
        tail[i] = std::erfc(std::fabs(w[i]) * 0.70710678118654752440) / 2.0;
    }
    // term i is log(Phi(w_i) Phi(-w_(n-1-i))); beyond 26 deviations a product of tails could
    // underflow, so there each logarithm is taken on its own
    const bool far = std::fabs(w[0]) > 26.0 || std::fabs(w[n - 1]) > 26.0;
    for (std::size_t i = 0; i < n; ++i) {
        // For n = 4 the weights are 0.25, 0.75, 1.25 and 1.75.
        const double weight = (2.0 * static_cast<double>(i + 1) - 1.0) / count;
        const std::size_t k = n - 1 - i;
        double logs;
        if (far) {
            const NormalLogTails p = log_normal_tails(std::fabs(w[i]));
            const NormalLogTails q = log_normal_tails(std::fabs(w[k]));
            // Phi(w_i) is a tail when w_i is negative, while Phi(-w_k) is a tail when w_k is not,
            // hence the opposite choices.
            logs = (w[i] < 0.0 ? p.tail : p.body) + (w[k] < 0.0 ? q.body : q.tail);
        } else {
            // Each flag says that the factor is the large side, one minus the tail given before
            // it.
            logs = log_normal_cdf_product(tail[i], !(w[i] < 0.0), tail[k], w[k] < 0.0);
        }
        work[i] = weight * logs;
    }
    const double a2 = -count - window_numeric::pairwise_sum(work.data(), n);
    // A statistic of 0.3 maps to 0.5 and one of 0.5 to about 0.88; poorer fits approach 1.
    return 1.0 / (1.0 + std::exp(-10.0 * (a2 - 0.3)));
}

}  // namespace window_shape

inline void ColumnFeatures::write_shape(ShapeFeature feature, const double *x, double *out) {
    namespace wn = window_numeric;
    namespace wsh = window_shape;
    const double n = static_cast<double>(n_);
    // the values sorted only when a feature asks for them
    auto sorted = [this] { return sorted_values().data(); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The deviation with divisor n. Each call computes it again and may overwrite `shape_work_`,
    // so nothing needed later can stay there.
    auto deviation = [&] { return std::sqrt(wn::variance(x, n_, n, shape_work_)); };
    auto ratio = [&] { return deviation() / mean_; };
    // the values strictly between the 2nd and 98th percentiles, in window order
    auto inner_values = [&] {
        // Both comparisons are strict, so a flat window, where the two percentiles coincide, keeps
        // nothing and the count is 0. The kept values replace whatever `shape_values_` held.
        const double low = wn::sorted_quantile(sorted(), n_, 0.02);
        const double high = wn::sorted_quantile(sorted(), n_, 0.98);
        shape_values_.clear();
        for (std::size_t i = 0; i < n_; ++i)
            if (x[i] > low && x[i] < high) shape_values_.push_back(x[i]);
        return shape_values_.size();
    };
    switch (feature) {
        case ShapeFeature::Burstiness: {
            // A ratio of 0 gives -1, a ratio of 1 gives 0, and large ratios approach 1.
            const double r = ratio();
            *out = (r - 1.0) / (r + 1.0);
            break;
        }
        case ShapeFeature::ImprovedBurstiness: {
            // The terms in n correct for the window length: a ratio of 0 still gives -1, and
            // sqrt(n - 1), the ratio of a single non-zero value among zeros, gives exactly 1 in
            // exact arithmetic.
            const double a = std::sqrt(n + 1.0), b = std::sqrt(n - 1.0), r = ratio();
            *out = (a * r - b) / ((a - 2.0) * r + b);
            break;
        }
        case ShapeFeature::PearsonSkewness:
            *out = (3.0 * mean_ - wn::sorted_median(sorted(), n_)) / deviation();
            break;
        case ShapeFeature::BowleySkewness: {
            // Quartiles 1, 2 and 5 give (5 + 1 - 4) / 4 = 0.5. Equal outer quartiles divide by
            // zero.
            const double q25 = wn::sorted_quantile(sorted(), n_, 0.25);
            const double q50 = wn::sorted_quantile(sorted(), n_, 0.5);
            const double q75 = wn::sorted_quantile(sorted(), n_, 0.75);
            *out = (q75 + q25 - 2.0 * q50) / (q75 - q25);
            break;
        }
        case ShapeFeature::GSkew: {
            const double low = wn::sorted_quantile(sorted(), n_, 0.03);
            const double high = wn::sorted_quantile(sorted(), n_, 0.97);
            // `below` counts the values at or under the low quantile and `above` those at or over
            // the high one, ties included. The medians of these two end groups are then weighed
            // against the overall median, so a symmetric window gives about 0.
            const auto below = std::upper_bound(sorted(), sorted() + n_, low) - sorted();
            const auto above = sorted() + n_ - std::lower_bound(sorted(), sorted() + n_, high);
            const double low_tail = wn::sorted_median(sorted(), static_cast<std::size_t>(below));
            const double high_tail =
                wn::sorted_median(sorted() + n_ - above, static_cast<std::size_t>(above));
            *out = low_tail + high_tail - 2.0 * wn::sorted_median(sorted(), n_);
            break;
        }
        case ShapeFeature::AndersonDarling:
            *out = wsh::anderson_darling(x, sorted(), n_, mean_, shape_work_);
            break;
        case ShapeFeature::HistogramMode: {
            const auto mode =
                window_histogram::histogram_mode(sorted(), n_, shape_bins_, shape_centres_);
            // The flag is combined with its earlier value so that a deferral already recorded is
            // not cleared.
            deferred_now_ = deferred_now_ || mode.deferred;
            *out = mode.value;
            break;
        }
        case ShapeFeature::Moments:
            *out = 0.0 / deviation();  // the first central moment, NaN for a flat window
            break;
        case ShapeFeature::OutlierSegmentCount: {
            const double spread = 2.0 * deviation();
            const double high = mean_ + spread, low = mean_ - spread;
            std::size_t run = 0, segments = 0;
            for (std::size_t i = 0; i < n_; ++i) {
                run = (x[i] > high || x[i] < low) ? run + 1 : 0;
                // Every position that ends three outliers in a row counts, so a longer run counts
                // more than once: a run of 4 in a window of 20 adds 2, giving 2 / 18. The divisor
                // n - 2 is the number of such triples.
                segments += run >= 3;
            }
            *out = static_cast<double>(segments) / (n - 2.0);
            break;
        }
        case ShapeFeature::MeanOutlierTest: {
            const std::size_t kept = inner_values();
            *out = kept ? wn::mean(shape_values_.data(), kept) : nan;
            break;
        }
        case ShapeFeature::StdOutlierTest: {
            const std::size_t kept = inner_values();
            // Both deviations use their own count as divisor. The inner one is reduced to a number
            // before `deviation()` reuses `shape_work_`.
            const double inner =
                kept ? std::sqrt(wn::variance(shape_values_.data(), kept, static_cast<double>(kept),
                                              shape_work_))
                     : nan;
            *out = inner / deviation();
            break;
        }
        case ShapeFeature::PLeft: {
            const double sigma = deviation();
            shape_values_.resize(n_);
            for (std::size_t i = 0; i < n_; ++i) shape_values_[i] = std::fabs(x[i] - mean_);
            // Distances from the mean do not follow the order of the sorted window, so they need a
            // sort of their own before the quantile is taken.
            std::sort(shape_values_.begin(), shape_values_.end());
            *out = wn::sorted_quantile(shape_values_.data(), n_, 1.0 - 0.1) / sigma;
            break;
        }
        case ShapeFeature::MeanAbsDev:
            shape_values_.resize(n_);
            for (std::size_t i = 0; i < n_; ++i) shape_values_[i] = std::fabs(x[i] - mean_);
            *out = wn::mean(shape_values_.data(), n_);
            break;
        case ShapeFeature::TrimmedMean: {
            // a tenth of the values cut at each end; the rest summed in numpy's partition order
            const auto cut = static_cast<std::size_t>(0.1 * n);
            // The selection reorders its input in place, so it works on a copy and leaves the
            // window untouched.
            shape_values_.assign(x, x + n_);
            // Puts the values of rank `cut` and n - cut - 1 in place, with the kept ones between
            // them. For n = 25, `cut` is 2 and the mean covers positions 2 to 22, which is 21
            // values; below 10 values nothing is cut.
            window_select::partition_two(shape_values_.data(), n_, cut, n_ - cut - 1);
            *out = wn::mean(shape_values_.data() + cut, n_ - 2 * cut);
            break;
        }
    }
}

}  // namespace tse_kernels

// kernels/src/window_pandas.h
// The pandas family: the aggregations pandas computes on a window column, with its rules.
#pragma once

#include <cmath>
#include <cstddef>

#include "window_column.h"
#include "window_numeric.h"

namespace tse_kernels {

// Stores one double per call. The mean is read from mean_, the extremes and the median from the
// sorted values, and sums and variances are computed from x, overwriting scratch_ on the way. Skew
// and Kurt share pandas_moment_ratio, which gathers powers of the deviations in one pass and then
// branches on its flag.
inline void ColumnFeatures::write_pandas(PandasFeature feature, const double *x, double *out) {
    namespace wn = window_numeric;
    const double n = static_cast<double>(n_);
    switch (feature) {
        case PandasFeature::Mean:
            *out = mean_;
            break;
        case PandasFeature::Max:
            *out = sorted_values().back();
            break;
        case PandasFeature::Min:
            *out = sorted_values().front();
            break;
        case PandasFeature::Median:
            *out = wn::sorted_median(sorted_values().data(), n_);
            break;
        case PandasFeature::Sum:
            *out = wn::pairwise_sum(x, n_);
            break;
        // The divisor n - 1 gives the sample form; a single finite value ends in 0 / 0, so NaN.
        case PandasFeature::Std:
            *out = std::sqrt(wn::variance(x, n_, n - 1.0, scratch_));
            break;
        case PandasFeature::Var:
            *out = wn::variance(x, n_, n - 1.0, scratch_);
            break;
        case PandasFeature::Skew:
            *out = pandas_moment_ratio(x, false);
            break;
        case PandasFeature::Kurt:
            *out = pandas_moment_ratio(x, true);
            break;
        case PandasFeature::Count:
            *out = n;
            break;
    }
}

// pandas' bias-corrected sample skewness or excess kurtosis, with its rule that sums of
// moments below 1e-14 are rounding noise (a flat window gives 0).
inline double ColumnFeatures::pandas_moment_ratio(const double *x, bool kurtosis) {
    namespace wn = window_numeric;
    const double count = static_cast<double>(n_);
    const double m = wn::pairwise_sum(x, n_) / count;
    second_.resize(n_);
    scratch_.resize(n_);
    for (std::size_t i = 0; i < n_; ++i) {
        const double d = x[i] - m;
        second_[i] = d * d;
        // Fourth powers for kurtosis, signed cubes for skewness.
        scratch_[i] = kurtosis ? second_[i] * second_[i] : second_[i] * d;
    }
    // The threshold is absolute, so a short window with deviations near 1e-8 has its skewness
    // taken as 0; NaN fails the comparison and passes through.
    auto zero_noise = [](double v) { return std::fabs(v) < 1e-14 ? 0.0 : v; };
    const double m2 = wn::pairwise_sum(second_.data(), n_);
    const double higher = wn::pairwise_sum(scratch_.data(), n_);
    if (!kurtosis) {
        const double s2 = zero_noise(m2), s3 = zero_noise(higher);
        if (s2 == 0.0) return 0.0;
        // 1, 2, 6 has sums 14 and 18, giving about 1.46; 1 and 3 give infinity times 0, so NaN.
        return (count * std::pow(count - 1.0, 0.5) / (count - 2.0)) * (s3 / std::pow(s2, 1.5));
    }
    const double adj = 3.0 * std::pow(count - 1.0, 2.0) / ((count - 2.0) * (count - 3.0));
    const double numerator = zero_noise(count * (count + 1.0) * (count - 1.0) * higher);
    // Noise is judged after scaling by the counts, not on m2 itself: with five values, m2 below
    // about 4.1e-8 makes this 0.
    const double denominator = zero_noise((count - 2.0) * (count - 3.0) * std::pow(m2, 2.0));
    if (denominator == 0.0) return 0.0;
    // For 1, 2, 3, 4 this is 615 / 50 - 13.5 = -1.2.
    return numerator / denominator - adj;
}

}  // namespace tse_kernels

// kernels/src/window_summary.h
// The summary family: quantiles, changes and their sums, counts and locations against the
// mean, the Fourier coefficients and Haar bands, the Gaussian and uniform fits, and the
// element-wise results (the values, their running sum, differences and z-scores).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <vector>

#include "window_column.h"
#include "window_numeric.h"

namespace tse_kernels {

inline void ColumnFeatures::write_summary(SummaryFeature feature, const double *x, double *out) {
    namespace wn = window_numeric;
    const double n = static_cast<double>(n_);
    const std::size_t steps = n_ - 1;
    // the values sorted only when a feature asks for them
    auto sorted = [this] { return sorted_values().data(); };
    switch (feature) {
        case SummaryFeature::Quantile25:
            *out = wn::sorted_quantile(sorted(), n_, 0.25);
            break;
        case SummaryFeature::Quantile75:
            *out = wn::sorted_quantile(sorted(), n_, 0.75);
            break;
        case SummaryFeature::QuantileRange:
            *out =
                wn::sorted_quantile(sorted(), n_, 0.75) - wn::sorted_quantile(sorted(), n_, 0.25);
            break;
        case SummaryFeature::RateOfChange:
            *out = (x[n_ - 1] - x[0]) / n;
            break;
        case SummaryFeature::SumOfChange:
            *out = wn::pairwise_sum(diff_.data(), steps);
            break;
        case SummaryFeature::AbsoluteSumOfChanges:
            *out = wn::pairwise_sum(abs_diff_.data(), steps);
            break;
        case SummaryFeature::TrendSlope:
            *out = line(x).first;
            break;
        case SummaryFeature::CorrCoefficient:
            *out = line(x).second;
            break;
        case SummaryFeature::AbsEnergy: {
            // a running total, as the cumulative sum adds the squares
            double total = x[0] * x[0];
            for (std::size_t i = 1; i < n_; ++i) total += x[i] * x[i];
            *out = total;
            break;
        }
        case SummaryFeature::MeanAbsChange:
            *out = wn::mean(abs_diff_.data(), steps);
            break;
        // the changes and the central second derivatives telescope to their end values
        case SummaryFeature::MeanChange:
            *out = (x[n_ - 1] - x[0]) / static_cast<double>(steps);
            break;
        case SummaryFeature::MeanSecondDerivativeCentral:
            *out = ((x[n_ - 1] - x[n_ - 2]) - (x[1] - x[0])) / static_cast<double>(2 * (n_ - 2));
            break;
        case SummaryFeature::CountAboveMean:
            *out = static_cast<double>(count_beyond_mean(x, true));
            break;
        case SummaryFeature::CountBelowMean:
            *out = static_cast<double>(count_beyond_mean(x, false));
            break;
        case SummaryFeature::LastLocationOfMaximum:
            *out = last_extreme_location(x, true);
            break;
        case SummaryFeature::LastLocationOfMinimum:
            *out = last_extreme_location(x, false);
            break;
        case SummaryFeature::FirstLocationOfMaximum:
            *out = static_cast<double>(std::max_element(x, x + n_) - x) / n;
            break;
        case SummaryFeature::FirstLocationOfMinimum:
            *out = static_cast<double>(std::min_element(x, x + n_) - x) / n;
            break;
        case SummaryFeature::DeltaDiff:
            *out = x[n_ - 1] - x[0];
            break;
        case SummaryFeature::PastValue:
            *out = x[0];
            break;
        case SummaryFeature::Variance:
            *out = wn::variance(x, n_, n, scratch_);
            break;
        case SummaryFeature::FftCoefficientReal:
            dft_.real_parts(x, out);
            break;
        case SummaryFeature::FftCoefficientAbs:
            std::copy(moduli(x).begin(), moduli(x).end(), out);
            break;
        case SummaryFeature::MleGaussian:
            out[0] = mean_;
            out[1] = std::sqrt(wn::variance(x, n_, n, scratch_));
            break;
        case SummaryFeature::MleUniform:
            out[0] = sorted_values().front();
            out[1] = sorted_values().back() - sorted_values().front();
            break;
        case SummaryFeature::WaveletHaar:
            write_wavelet(x, out);
            break;
        case SummaryFeature::Identity:
            std::copy(x, x + n_, out);
            break;
        case SummaryFeature::NormalisedCountAboveMean:
            *out = static_cast<double>(count_beyond_mean(x, true)) / n;
            break;
        case SummaryFeature::NormalisedCountBelowMean:
            *out = static_cast<double>(count_beyond_mean(x, false)) / n;
            break;
        case SummaryFeature::RatioBeyondRSigma: {
            const double bound = 2.0 * std::sqrt(wn::variance(x, n_, n, scratch_));
            *out =
                static_cast<double>(std::count_if(
                    x, x + n_, [this, bound](double v) { return std::fabs(v - mean_) > bound; })) /
                n;
            break;
        }
        case SummaryFeature::LargeStandardDeviation:
            *out = std::sqrt(wn::variance(x, n_, n, scratch_)) >
                   2.0 * (sorted_values().back() - sorted_values().front());
            break;
        case SummaryFeature::LongestStrikeBelowMean:
            *out = longest_strike(x, false);
            break;
        case SummaryFeature::LongestStrikeAboveMean:
            *out = longest_strike(x, true);
            break;
        case SummaryFeature::CountNan:
            *out = 0.0;
            break;  // the windows hold finite values only
        case SummaryFeature::Cumsum:
            std::partial_sum(x, x + n_, out);
            break;
        case SummaryFeature::Differencing:
            std::copy(diff_.begin(), diff_.end(), out);
            break;
        case SummaryFeature::ZScore: {
            const double deviation = std::sqrt(wn::variance(x, n_, n, scratch_));
            const bool flat = sorted_values().front() == sorted_values().back();
            const double nan = std::numeric_limits<double>::quiet_NaN();
            for (std::size_t i = 0; i < n_; ++i) out[i] = flat ? nan : (x[i] - mean_) / deviation;
            break;
        }
    }
}

// 1 - (position of the first extreme of the reversed series) / n
inline double ColumnFeatures::last_extreme_location(const double *x, bool maximum) const {
    std::size_t reversed = 0;
    for (std::size_t r = 1; r < n_; ++r) {
        const double v = x[n_ - 1 - r], best = x[n_ - 1 - reversed];
        if (maximum ? v > best : v < best) reversed = r;
    }
    return 1.0 - static_cast<double>(reversed) / static_cast<double>(n_);
}

// values strictly above (or below) the mean
inline std::size_t ColumnFeatures::count_beyond_mean(const double *x, bool above) const {
    return static_cast<std::size_t>(
        std::count_if(x, x + n_, [m = mean_, above](double v) { return above ? v > m : v < m; }));
}

// the longest run of values at or above (or at or below) the mean
inline double ColumnFeatures::longest_strike(const double *x, bool above) const {
    std::size_t longest = 0, run = 0;
    for (std::size_t i = 0; i < n_; ++i) {
        run = (above ? x[i] >= mean_ : x[i] <= mean_) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return static_cast<double>(longest);
}

// Bands in the order of the decomposition's output: the deepest approximation, then the
// details from the deepest level to the first.
inline void ColumnFeatures::write_wavelet(const double *x, double *out) {
    band_.assign(x, x + n_);
    for (auto &detail : details_) {
        window_numeric::haar_step(band_.data(), band_.size(), approx_, detail);
        band_.swap(approx_);
    }
    out = write_band(band_, out);
    for (auto detail = details_.rbegin(); detail != details_.rend(); ++detail)
        out = write_band(*detail, out);
}

// The twelve band statistics: entropy of the value frequencies, zero and mean crossings, the
// 5th, 25th, 75th and 95th percentiles, median, mean, deviation, variance and the mean of the
// square roots of the squares. A band of values near the double range can hold inf and NaN;
// NaN is left out of all but the entropy and the crossings, as the per-window path does.
inline double *ColumnFeatures::write_band(const std::vector<double> &band, double *out) {
    namespace wn = window_numeric;
    const double *v = band.data();
    const std::size_t n = band.size();
    // one sort of the non-NaN values serves the entropy's frequencies and the percentiles
    band_sorted_.resize(n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isnan(v[i])) band_sorted_[k++] = v[i];
    std::sort(band_sorted_.begin(), band_sorted_.begin() + k);
    const std::size_t nan_count = n - k;
    const double band_mean = wn::nan_mean(v, n, nan_count, scratch_);
    const double band_variance = wn::nan_variance(v, n, nan_count, band_mean, scratch_);
    out[0] = wn::sorted_value_entropy(band_sorted_.data(), k, nan_count, entropy_terms_);
    out[1] = static_cast<double>(wn::crossings(v, n, 0.0));
    out[2] = static_cast<double>(wn::crossings(v, n, band_mean));
    const double percents[] = {5.0, 25.0, 75.0, 95.0, 50.0};
    for (int i = 0; i < 5; ++i)
        out[3 + i] = k == 0 ? std::numeric_limits<double>::quiet_NaN()
                            : wn::sorted_quantile(band_sorted_.data(), k, percents[i] / 100.0);
    out[8] = band_mean;
    out[9] = std::sqrt(band_variance);
    out[10] = band_variance;
    second_.resize(n);
    for (std::size_t i = 0; i < n; ++i) second_[i] = std::sqrt(v[i] * v[i]);
    out[11] = wn::nan_mean(second_.data(), n, nan_count, scratch_);  // NaN only where v has it
    return out + 12;
}

}  // namespace tse_kernels

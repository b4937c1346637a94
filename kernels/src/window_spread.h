// kernels/src/window_spread.h
// The spread of a window: amplitudes, deviations, flux percentile ratios and the
// autocovariance. Medians and percentiles come from the sorted window as numpy picks them;
// sums follow numpy's order (pairwise for sums, left to right for running sums).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_column.h"
#include "window_covariance.h"
#include "window_numeric.h"

namespace tse_kernels {
namespace window_spread {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

using window_numeric::sorted_median;

// numpy's nearest-rank percentile of sorted values: the one at (n - 1) * rank / 100, rounded
// half to even.
inline double nearest_percentile(const double *sorted, std::size_t n, double rank) {
    const double index = std::nearbyint(static_cast<double>(n - 1) * (rank / 100.0));
    return sorted[static_cast<std::size_t>(index)];
}

// Half the distance between the medians of the top and the bottom 5 % (at least one value each).
inline double robust_amplitude(const double *sorted, std::size_t n) {
    const auto k = static_cast<std::size_t>(std::ceil(0.05 * static_cast<double>(n)));
    return (sorted_median(sorted + n - k, k) - sorted_median(sorted, k)) / 2.0;
}

// The width of the band between two nearest-rank percentiles over that of the 5-95 band.
inline double flux_ratio(const double *sorted, std::size_t n, double lower, double upper) {
    return (nearest_percentile(sorted, n, upper) - nearest_percentile(sorted, n, lower)) /
           (nearest_percentile(sorted, n, 95.0) - nearest_percentile(sorted, n, 5.0));
}

// The range of the running sum of the deviations from the mean, each term over n times the
// standard deviation; a flat window divides by zero, and any NaN term makes the range NaN.
inline double cumulative_sum_range(const double *x, std::size_t n, double mean, double sigma) {
    const double scale = static_cast<double>(n) * sigma;
    double running = 0.0;
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < n; ++i) {
        running += x[i] - mean;
        const double term = running / scale;
        if (std::isnan(term)) return kNan;
        low = std::min(low, term);
        high = std::max(high, term);
    }
    return high - low;
}

// The sample kurtosis with small-sample corrections: the fourth powers of the standardised
// values summed left to right (n >= 4, as every window holds).
inline double small_kurtosis(const double *x, std::size_t n, double mean, double sigma) {
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) total += std::pow((x[i] - mean) / sigma, 4.0);
    // the corrections' integer products are exact, as they are in Python
    const double c1 =
        static_cast<double>(n * (n + 1)) / static_cast<double>((n - 1) * (n - 2) * (n - 3));
    const double c2 =
        static_cast<double>(3 * (n - 1) * (n - 1)) / static_cast<double>((n - 2) * (n - 3));
    return c1 * total - c2;
}

// The median of the absolute deviations from the median; `scratch` holds them.
inline double median_abs_dev(const double *sorted, std::size_t n, std::vector<double> &scratch) {
    const double middle = sorted_median(sorted, n);
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch[i] = std::fabs(sorted[i] - middle);
    return window_numeric::select_median(scratch.data(), n);
}

// Rising minus falling (or flat) steps among the last n / 4 values, over n / 4.
inline double pair_slope_trend(const double *diff, std::size_t n) {
    const std::size_t w = n / 4;  // at least one: windows hold four values or more
    long balance = 0;
    for (std::size_t i = n - w; i + 1 < n; ++i) balance += diff[i] > 0.0 ? 1 : -1;
    return static_cast<double>(balance) / static_cast<double>(w);
}

// The share of the values strictly within a tenth of the range around the median.
inline double median_buffer_share(const double *x, const double *sorted, std::size_t n) {
    const double middle = sorted_median(sorted, n);
    const double amp = (sorted[n - 1] - sorted[0]) / 10.0;
    const double high = middle + amp, low = middle - amp;
    const auto inside = std::count_if(x, x + n, [=](double v) { return v < high && v > low; });
    return static_cast<double>(inside) / static_cast<double>(n);
}

// The first lag up to min(n / 2, 100) whose autocorrelation (lag products over the lag-0 one)
// falls below 1 / e; 1 when none does. A ratio within the other code's rounding of 1 / e, or
// a sum of squares its doubles would not hold, sets `deferred`.
inline double autocorrelation_length(const window_covariance::LagProducts &products, std::size_t n,
                                     bool &deferred) {
    const long double energy = products(0);
    if (!window_covariance::within_double_sums(energy)) {
        deferred = true;
        return kNan;
    }
    if (energy == 0.0L) return 1.0;  // every ratio is 0 / 0
    const long double threshold = std::exp(-1.0);
    const long double margin =
        16.0L * static_cast<long double>(n) * std::numeric_limits<double>::epsilon();
    const std::size_t last = std::min<std::size_t>(n / 2, 100);
    for (std::size_t lag = 1; lag <= last; ++lag) {
        const long double ratio = products(lag) / energy;
        if (std::fabs(ratio - threshold) <= margin) {
            deferred = true;
            return kNan;
        }
        if (ratio < threshold) return static_cast<double>(lag);
    }
    return 1.0;
}

}  // namespace window_spread

inline void ColumnFeatures::write_spread(SpreadFeature feature, const double *x, double *out) {
    namespace ws = window_spread;
    // the values sorted only when a feature asks for them
    auto sorted = [this] { return sorted_values().data(); };
    const double n = static_cast<double>(n_);
    auto deviation = [&] { return std::sqrt(window_numeric::variance(x, n_, n, scratch_)); };
    // the lag products of the deviations from the mean
    auto lag_products = [&]() -> const window_covariance::LagProducts & {
        spread_.resize(n_);
        for (std::size_t i = 0; i < n_; ++i) spread_[i] = x[i] - mean_;
        lag_products_.reset(spread_.data(), n_);
        return lag_products_;
    };
    switch (feature) {
        case SpreadFeature::Amplitude:
            *out = ws::robust_amplitude(sorted(), n_);
            break;
        case SpreadFeature::RateOfCumulativeSum:
            *out = ws::cumulative_sum_range(x, n_, mean_, deviation());
            break;
        case SpreadFeature::MeanVariance:
            *out = deviation() / mean_;
            break;
        case SpreadFeature::AutocorLength:
            *out = ws::autocorrelation_length(lag_products(), n_, deferred_now_);
            break;
        case SpreadFeature::SmallKurtosis:
            *out = ws::small_kurtosis(x, n_, mean_, deviation());
            break;
        case SpreadFeature::MedianAbsDev:
            *out = ws::median_abs_dev(sorted(), n_, spread_);
            break;
        case SpreadFeature::PairSlopeTrend:
            *out = ws::pair_slope_trend(diff_.data(), n_);
            break;
        case SpreadFeature::MedianBufferRangePercentage:
            *out = ws::median_buffer_share(x, sorted(), n_);
            break;
        case SpreadFeature::FluxPercentileRatioMid20:
            *out = ws::flux_ratio(sorted(), n_, 40.0, 60.0);
            break;
        case SpreadFeature::FluxPercentileRatioMid35:
            *out = ws::flux_ratio(sorted(), n_, 32.5, 67.5);
            break;
        case SpreadFeature::FluxPercentileRatioMid50:
            *out = ws::flux_ratio(sorted(), n_, 25.0, 75.0);
            break;
        case SpreadFeature::FluxPercentileRatioMid65:
            *out = ws::flux_ratio(sorted(), n_, 17.5, 82.5);
            break;
        case SpreadFeature::FluxPercentileRatioMid80:
            *out = ws::flux_ratio(sorted(), n_, 10.0, 90.0);
            break;
        case SpreadFeature::PercentDifferenceFluxPercentile:
            *out = (ws::nearest_percentile(sorted(), n_, 95.0) -
                    ws::nearest_percentile(sorted(), n_, 5.0)) /
                   ws::sorted_median(sorted(), n_);
            break;
        case SpreadFeature::PercentAmplitude: {
            // the largest |x - median| is at one end of the sorted() window
            const double middle = ws::sorted_median(sorted(), n_);
            *out = std::max(sorted()[n_ - 1] - middle, middle - sorted()[0]) / middle;
            break;
        }
        case SpreadFeature::AutoCovariance: {
            const auto &products = lag_products();
            deferred_now_ = !window_covariance::within_double_sums(products(0));
            for (std::size_t lag = 0; lag < n_; ++lag)
                out[lag] = deferred_now_ ? ws::kNan : static_cast<double>(products(lag) / n_);
            break;
        }
    }
}

}  // namespace tse_kernels

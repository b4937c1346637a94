// kernels/src/window_features.h
// Batch extraction of window features: every named feature of every column of every window
// in one call, split over threads by windows. Each feature reproduces the registry function
// or the pandas aggregation of the same name on one window column; the row layout is that of
// the per-window path: per column, the registry features in list order (array results
// element by element), then the pandas aggregations in list order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "entropy.h"
#include "kernel_error.h"
#include "window_covariance.h"
#include "window_dependence.h"
#include "window_entropies.h"
#include "window_feature_names.h"
#include "window_fits.h"
#include "window_level_stats.h"
#include "window_numeric.h"
#include "window_recurrence.h"
#include "window_spectral.h"
#include "window_transforms.h"

namespace tse_kernels {

// The shortest window the batch accepts; the feature transformers never cut shorter ones.
constexpr std::size_t kMinWindowLength = 4;

namespace detail {

inline WindowFeature look_up(const FeatureTable &table, const std::string &name, const char *kind) {
    for (const auto &entry : table)
        if (entry.first == name) return entry.second;
    throw KernelError(std::string("window_features: no batch ") + kind + " named '" + name + "'");
}

// floor(log2(n)): the number of levels of the full Haar decomposition of n values
inline std::size_t wavelet_levels(std::size_t n) {
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= n) ++level;
    return level;
}

}  // namespace detail

// The features of one window column in output order: the registry names, then the pandas
// ones. Unknown names raise KernelError.
inline std::vector<WindowFeature> plan_window_features(
    const std::vector<std::string> &function_names, const std::vector<std::string> &pandas_names) {
    std::vector<WindowFeature> plan;
    for (const auto &name : function_names)
        plan.push_back(detail::look_up(registry_features(), name, "feature"));
    for (const auto &name : pandas_names)
        plan.push_back(detail::look_up(pandas_aggregations(), name, "aggregation"));
    return plan;
}

// Values one feature adds per window column of `length` rows.
inline std::size_t feature_width(WindowFeature feature, std::size_t length) {
    switch (feature) {
        case WindowFeature::FftCoefficientReal:
        case WindowFeature::FftCoefficientAbs:
            return length / 2 + 1;
        case WindowFeature::WaveletHaar:
            return 12 * (detail::wavelet_levels(length) + 1);
        case WindowFeature::Identity:
        case WindowFeature::Cumsum:
        case WindowFeature::ZScore:
        case WindowFeature::AutoCovariance:
            return length;
        case WindowFeature::Differencing:
            return length - 1;
        case WindowFeature::MleGaussian:
        case WindowFeature::MleUniform:
            return 2;
        // levels and transforms
        case WindowFeature::Quantize:
        case WindowFeature::BoxCox:
        case WindowFeature::RelativeDifferencing:
        case WindowFeature::Logit:
        case WindowFeature::Anscombe:
        case WindowFeature::Fisher:
        case WindowFeature::DiscreteCosine:
            return length;
        case WindowFeature::PiecewiseAggregateMean:
        case WindowFeature::PiecewiseAggregateMedian:
            return window_level_stats::kPieces;  // the windows are never shorter than that
        default:
            return 1;
    }
}

inline std::size_t row_width(const std::vector<WindowFeature> &plan, std::size_t length,
                             std::size_t columns) {
    std::size_t width = 0;
    for (WindowFeature feature : plan) width += feature_width(feature, length);
    return width * columns;
}

// Computes the features of one window column, reusing its buffers from column to column.
class ColumnFeatures {
  public:
    explicit ColumnFeatures(std::size_t length)
        : n_(length), dft_(length), details_(detail::wavelet_levels(length)) {}

    // Writes the values of `plan` for the column `x` (n_ contiguous values) at `out`; returns
    // the position after the last value written.
    // The positions in `plan` of the features left to the per-call function (NaN in `out`)
    // are appended to `deferred`.
    double *compute(const std::vector<WindowFeature> &plan, const double *x, double *out,
                    std::vector<std::size_t> &deferred) {
        prepare(x);
        for (std::size_t i = 0; i < plan.size(); ++i) {
            deferred_now_ = false;
            out = write(plan[i], x, out);
            if (deferred_now_) deferred.push_back(i);
        }
        return out;
    }

  private:
    void prepare(const double *x) {
        x_ = x;
        sorted_ready_ = false;
        diff_.resize(n_ - 1);
        abs_diff_.resize(n_ - 1);
        for (std::size_t i = 0; i + 1 < n_; ++i) {
            diff_[i] = x[i + 1] - x[i];
            abs_diff_[i] = std::fabs(diff_[i]);
        }
        mean_ = window_numeric::mean(x, n_);
        regression_ready_ = autocovariances_ready_ = dickey_fuller_ready_ = drift_ready_ = false;
        moduli_ready_ = groups_ready_ = false;
    }

    // the window's values in ascending order, sorted at the first feature that asks
    const std::vector<double> &sorted_values() {
        if (!sorted_ready_) {
            sorted_.assign(x_, x_ + n_);
            std::sort(sorted_.begin(), sorted_.end());
            sorted_ready_ = true;
        }
        return sorted_;
    }

    const std::vector<double> &moduli(const double *x) {
        if (!moduli_ready_) {
            moduli_.resize(dft_.size());
            dft_.moduli(x, moduli_.data());
            moduli_ready_ = true;
        }
        return moduli_;
    }

    const std::vector<std::pair<double, std::size_t>> &groups() {
        if (!groups_ready_) {
            window_recurrence::distinct_counts(sorted_values().data(), n_, groups_);
            groups_ready_ = true;
        }
        return groups_;
    }

    const window_dependence::Autocovariances &autocovariances(const double *x) {
        if (!autocovariances_ready_) {
            window_dependence::adjusted_autocovariances(x, n_, centred_, acov_);
            autocovariances_ready_ = true;
        }
        return acov_;
    }

    const window_fits::DickeyFuller &dickey_fuller(const double *x) {
        if (!dickey_fuller_ready_) {
            dickey_fuller_ = window_fits::dickey_fuller(x, n_, sorted_values().data());
            dickey_fuller_ready_ = true;
        }
        return dickey_fuller_;
    }

    const window_fits::Drift &drift(const double *x) {
        if (!drift_ready_) {
            drift_ = window_fits::drift_fit(x, n_, scratch_);
            drift_ready_ = true;
        }
        return drift_;
    }

    double answer(const window_fits::Answer &answer) {
        deferred_now_ = deferred_now_ || answer.deferred;
        return answer.value;
    }

    const std::pair<double, double> &line(const double *x) {
        if (!regression_ready_) {
            regression_ = window_numeric::regression(x, n_);
            regression_ready_ = true;
        }
        return regression_;
    }

    double *write(WindowFeature feature, const double *x, double *out);
    // Families in headers of their own, included at the end of this one: each writer puts the
    // feature's values at `out` and returns the position after them, or nullptr for a feature
    // of another family.
    double *write_spread(WindowFeature feature, const double *x, double *out);
    double *write_shape(WindowFeature feature, const double *x, double *out);
    double *write_levels(WindowFeature feature, const double *x, double *out);
    double *write_complexity(WindowFeature feature, const double *x, double *out);
    double write_dependence(WindowFeature feature, const double *x);
    double write_distribution(WindowFeature feature, const double *x);
    double *write_wavelet(const double *x, double *out);
    double *write_band(const std::vector<double> &band, double *out);
    double pandas_moment_ratio(const double *x, bool kurtosis);
    double last_extreme_location(const double *x, bool maximum) const;
    std::size_t count_beyond_mean(const double *x, bool above) const;
    double longest_strike(const double *x, bool above) const;

    std::size_t n_;
    window_numeric::RealDft dft_;
    std::vector<std::vector<double>> details_;
    const double *x_ = nullptr;
    bool sorted_ready_ = false;
    std::vector<double> sorted_, diff_, abs_diff_, scratch_, second_, approx_, band_;
    std::vector<double> band_sorted_;
    std::vector<double> entropy_terms_;
    double mean_ = 0.0;
    bool regression_ready_ = false;
    std::pair<double, double> regression_;
    std::vector<double> centred_;
    window_dependence::Autocovariances acov_;
    bool autocovariances_ready_ = false, dickey_fuller_ready_ = false, drift_ready_ = false;
    window_fits::DickeyFuller dickey_fuller_;
    window_fits::Drift drift_;
    bool deferred_now_ = false;
    std::vector<double> moduli_;
    std::vector<std::pair<double, std::size_t>> groups_;
    bool moduli_ready_ = false, groups_ready_ = false;
    // spread and flux percentiles
    std::vector<double> spread_;  // deviations from the mean or the median
    window_covariance::LagProducts lag_products_;
    // shape and outliers
    std::vector<double> shape_values_, shape_work_, shape_centres_;
    std::vector<std::ptrdiff_t> shape_bins_;
    // levels and transforms
    window_transforms::CosineTransform cosine_;
    std::vector<double> level_buffer_;
    // complexity and spectral entropy
    window_entropies::Scratch entropies_;
    std::vector<std::pair<double, std::size_t>> mode_slots_;
};

inline double *ColumnFeatures::write(WindowFeature feature, const double *x, double *out) {
    namespace wn = window_numeric;
    const double n = static_cast<double>(n_);
    const std::size_t steps = n_ - 1;
    // the values sorted only when a feature asks for them
    auto sorted = [this] { return sorted_values().data(); };
    switch (feature) {
        case WindowFeature::Quantile25:
            *out = wn::sorted_quantile(sorted(), n_, 0.25);
            break;
        case WindowFeature::Quantile75:
            *out = wn::sorted_quantile(sorted(), n_, 0.75);
            break;
        case WindowFeature::QuantileRange:
            *out =
                wn::sorted_quantile(sorted(), n_, 0.75) - wn::sorted_quantile(sorted(), n_, 0.25);
            break;
        case WindowFeature::RateOfChange:
            *out = (x[n_ - 1] - x[0]) / n;
            break;
        case WindowFeature::SumOfChange:
            *out = wn::pairwise_sum(diff_.data(), steps);
            break;
        case WindowFeature::AbsoluteSumOfChanges:
            *out = wn::pairwise_sum(abs_diff_.data(), steps);
            break;
        case WindowFeature::TrendSlope:
            *out = line(x).first;
            break;
        case WindowFeature::CorrCoefficient:
            *out = line(x).second;
            break;
        case WindowFeature::AbsEnergy: {
            // a running total, as the cumulative sum adds the squares
            double total = x[0] * x[0];
            for (std::size_t i = 1; i < n_; ++i) total += x[i] * x[i];
            *out = total;
            break;
        }
        case WindowFeature::MeanAbsChange:
            *out = wn::mean(abs_diff_.data(), steps);
            break;
        // the changes and the central second derivatives telescope to their end values
        case WindowFeature::MeanChange:
            *out = (x[n_ - 1] - x[0]) / static_cast<double>(steps);
            break;
        case WindowFeature::MeanSecondDerivativeCentral:
            *out = ((x[n_ - 1] - x[n_ - 2]) - (x[1] - x[0])) / static_cast<double>(2 * (n_ - 2));
            break;
        case WindowFeature::CountAboveMean:
            *out = static_cast<double>(count_beyond_mean(x, true));
            break;
        case WindowFeature::CountBelowMean:
            *out = static_cast<double>(count_beyond_mean(x, false));
            break;
        case WindowFeature::LastLocationOfMaximum:
            *out = last_extreme_location(x, true);
            break;
        case WindowFeature::LastLocationOfMinimum:
            *out = last_extreme_location(x, false);
            break;
        case WindowFeature::FirstLocationOfMaximum:
            *out = static_cast<double>(std::max_element(x, x + n_) - x) / n;
            break;
        case WindowFeature::FirstLocationOfMinimum:
            *out = static_cast<double>(std::min_element(x, x + n_) - x) / n;
            break;
        case WindowFeature::DeltaDiff:
            *out = x[n_ - 1] - x[0];
            break;
        case WindowFeature::PastValue:
            *out = x[0];
            break;
        case WindowFeature::Variance:
            *out = wn::variance(x, n_, n, scratch_);
            break;
        case WindowFeature::FftCoefficientReal:
            dft_.real_parts(x, out);
            return out + dft_.size();
        case WindowFeature::FftCoefficientAbs:
            return std::copy(moduli(x).begin(), moduli(x).end(), out);
        case WindowFeature::MleGaussian:
            out[0] = mean_;
            out[1] = std::sqrt(wn::variance(x, n_, n, scratch_));
            return out + 2;
        case WindowFeature::MleUniform:
            out[0] = sorted_values().front();
            out[1] = sorted_values().back() - sorted_values().front();
            return out + 2;
        case WindowFeature::WaveletHaar:
            return write_wavelet(x, out);
        case WindowFeature::Identity:
            return std::copy(x, x + n_, out);
        case WindowFeature::NormalisedCountAboveMean:
            *out = static_cast<double>(count_beyond_mean(x, true)) / n;
            break;
        case WindowFeature::NormalisedCountBelowMean:
            *out = static_cast<double>(count_beyond_mean(x, false)) / n;
            break;
        case WindowFeature::RatioBeyondRSigma: {
            const double bound = 2.0 * std::sqrt(wn::variance(x, n_, n, scratch_));
            *out =
                static_cast<double>(std::count_if(
                    x, x + n_, [this, bound](double v) { return std::fabs(v - mean_) > bound; })) /
                n;
            break;
        }
        case WindowFeature::LargeStandardDeviation:
            *out = std::sqrt(wn::variance(x, n_, n, scratch_)) >
                   2.0 * (sorted_values().back() - sorted_values().front());
            break;
        case WindowFeature::LongestStrikeBelowMean:
            *out = longest_strike(x, false);
            break;
        case WindowFeature::LongestStrikeAboveMean:
            *out = longest_strike(x, true);
            break;
        case WindowFeature::CountNan:
            *out = 0.0;
            break;  // the windows hold finite values only
        case WindowFeature::Cumsum:
            std::partial_sum(x, x + n_, out);
            return out + n_;
        case WindowFeature::Differencing:
            return std::copy(diff_.begin(), diff_.end(), out);
        case WindowFeature::ZScore: {
            const double deviation = std::sqrt(wn::variance(x, n_, n, scratch_));
            const bool flat = sorted_values().front() == sorted_values().back();
            const double nan = std::numeric_limits<double>::quiet_NaN();
            for (std::size_t i = 0; i < n_; ++i) out[i] = flat ? nan : (x[i] - mean_) / deviation;
            return out + n_;
        }
        case WindowFeature::PdMean:
            *out = mean_;
            break;
        case WindowFeature::PdMax:
            *out = sorted_values().back();
            break;
        case WindowFeature::PdMin:
            *out = sorted_values().front();
            break;
        case WindowFeature::PdMedian:
            *out = wn::sorted_median(sorted(), n_);
            break;
        case WindowFeature::PdSum:
            *out = wn::pairwise_sum(x, n_);
            break;
        case WindowFeature::PdStd:
            *out = std::sqrt(wn::variance(x, n_, n - 1.0, scratch_));
            break;
        case WindowFeature::PdVar:
            *out = wn::variance(x, n_, n - 1.0, scratch_);
            break;
        case WindowFeature::PdSkew:
            *out = pandas_moment_ratio(x, false);
            break;
        case WindowFeature::PdKurt:
            *out = pandas_moment_ratio(x, true);
            break;
        case WindowFeature::PdCount:
            *out = n;
            break;
        default:
            for (auto family : {&ColumnFeatures::write_spread, &ColumnFeatures::write_shape,
                                &ColumnFeatures::write_levels, &ColumnFeatures::write_complexity})
                if (double *end = (this->*family)(feature, x, out)) return end;
            *out = write_dependence(feature, x);
            break;
    }
    return out + 1;
}

// The features of the window against its own past, and the fitted ones.
inline double ColumnFeatures::write_dependence(WindowFeature feature, const double *x) {
    namespace wd = window_dependence;
    using Aggregate = wd::Aggregate;
    switch (feature) {
        case WindowFeature::AutoCorrelation:
            return wd::autocorrelation(x, n_, scratch_);
        case WindowFeature::AggAutoCorrelationVar:
            return wd::aggregated_autocorrelation(x, n_, Aggregate::Variance, autocovariances(x),
                                                  scratch_);
        case WindowFeature::AggAutoCorrelationMedian:
            return wd::aggregated_autocorrelation(x, n_, Aggregate::Median, autocovariances(x),
                                                  scratch_);
        case WindowFeature::AggAutoCorrelationMean:
            return wd::aggregated_autocorrelation(x, n_, Aggregate::Mean, autocovariances(x),
                                                  scratch_);
        case WindowFeature::AggAutoCorrelationStd:
            return wd::aggregated_autocorrelation(x, n_, Aggregate::Deviation, autocovariances(x),
                                                  scratch_);
        case WindowFeature::PartialAutoCorrelation:
            return wd::partial_autocorrelation(autocovariances(x), n_, deferred_now_);
        case WindowFeature::C3:
            return wd::lagged_triple(x, n_, false, scratch_);
        case WindowFeature::TimeReversalAsymmetry:
            return wd::lagged_triple(x, n_, true, scratch_);
        case WindowFeature::CidCe:
            return wd::complexity_estimate(diff_);
        case WindowFeature::SymmetryLooking: {
            const std::vector<double> &s = sorted_values();
            const double median = window_numeric::sorted_median(s.data(), n_);
            return std::fabs(mean_ - median) < 0.5 * (s.back() - s.front());
        }
        case WindowFeature::ApproximateEntropy:
            return approximate_entropy(x, n_, 1, 0.2);
        case WindowFeature::PermEntropy:
            return permutation_entropy(x, n_);
        case WindowFeature::ArCoefficient:
            return answer(window_fits::ar_coefficient(x, n_));
        case WindowFeature::AdfTeststat:
            return answer(dickey_fuller(x).stat);
        case WindowFeature::AdfPValue:
            return answer(dickey_fuller(x).p_value);
        case WindowFeature::AdfUsedLag:
            return answer(dickey_fuller(x).used_lag);
        case WindowFeature::FriedrichCoefficients: {
            const auto &fit = drift(x);
            if (fit.deferred ||
                (fit.fitted && !window_fits::certain(fit.coefficients[1], fit.errors[1])))
                return answer({window_fits::kNan, true});
            return fit.coefficients[1];
        }
        case WindowFeature::MaxLangevinFixedPoint:
            return answer(window_fits::largest_fixed_point(drift(x)));
        default:
            return write_distribution(feature, x);
    }
}

// Where the weight of the window lies, and how its values recur.
inline double ColumnFeatures::write_distribution(WindowFeature feature, const double *x) {
    namespace ws = window_spectral;
    using Moment = ws::SpectralMoment;
    using Recurrence = window_recurrence::Recurrence;
    auto recurrence = [this](Recurrence kind) {
        return window_recurrence::recurrence(groups(), n_, kind, scratch_);
    };
    const double n = static_cast<double>(n_);
    // the share of the values within `spread` of `centre`, bounds included
    auto share_within = [this, n](const double *v, double centre, double spread) {
        const double low = centre - spread, high = centre + spread;
        return static_cast<double>(
                   std::count_if(v, v + n_, [=](double e) { return e >= low && e <= high; })) /
               n;
    };
    switch (feature) {
        case WindowFeature::FftAggregatedCentroid:
            return ws::spectral_moment(moduli(x), Moment::Centroid);
        case WindowFeature::FftAggregatedVariance:
            return ws::spectral_moment(moduli(x), Moment::Variance);
        case WindowFeature::FftAggregatedSkew:
            return ws::spectral_moment(moduli(x), Moment::Skew);
        case WindowFeature::FftAggregatedKurtosis:
            return ws::spectral_moment(moduli(x), Moment::Kurtosis);
        case WindowFeature::EnergyRatioByChunks:
            return ws::energy_ratio(x, n_, scratch_);
        case WindowFeature::IndexMassQuantile:
            return ws::index_mass_median(x, n_, scratch_);
        case WindowFeature::PercentageOfReoccurringDatapoints:
            return recurrence(Recurrence::ShareOfRecurringDistinct);
        case WindowFeature::PercentageOfReoccurringValues:
            return recurrence(Recurrence::ShareOfRecurringValues);
        case WindowFeature::SumOfReoccurringValues:
            return recurrence(Recurrence::SumOfRecurringDistinct);
        case WindowFeature::SumOfReoccurringDataPoints:
            return recurrence(Recurrence::SumOfRecurringValues);
        case WindowFeature::RatioUniqueValueNumber:
            return recurrence(Recurrence::RatioOfDistinct);
        case WindowFeature::HasDuplicate:
            return recurrence(Recurrence::HasDuplicate);
        case WindowFeature::HasDuplicateMax:
            return recurrence(Recurrence::HasDuplicateMax);
        case WindowFeature::HasDuplicateMin:
            return recurrence(Recurrence::HasDuplicateMin);
        case WindowFeature::VarianceLargerThanStandardDeviation: {
            const double v = window_numeric::variance(x, n_, n, scratch_);
            return v > std::sqrt(v);
        }
        case WindowFeature::ProportionValuesPositive:
            return static_cast<double>(std::count_if(x, x + n_, [](double v) { return v > 0; })) /
                   n;
        case WindowFeature::ProportionValuesZero:
            return static_cast<double>(std::count(x, x + n_, 0.0)) / n;
        case WindowFeature::UniqueProp:
            return recurrence(Recurrence::RatioOfDistinct);
        case WindowFeature::ProportionWithinStdMean:
            return share_within(x, mean_, std::sqrt(window_numeric::variance(x, n_, n, scratch_)));
        case WindowFeature::ProportionWithinStdMedian: {
            const double *sorted = sorted_values().data();
            const double median = window_numeric::sorted_median(sorted, n_);
            const double range = window_numeric::sorted_quantile(sorted, n_, 0.75) -
                                 window_numeric::sorted_quantile(sorted, n_, 0.25);
            return share_within(x, median, 1.35 * range);
        }
        case WindowFeature::CoefficientVariation:
            return std::sqrt(window_numeric::variance(x, n_, n, scratch_)) / mean_;
        default:
            throw std::logic_error("window_features: no writer for a planned feature");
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
        scratch_[i] = kurtosis ? second_[i] * second_[i] : second_[i] * d;
    }
    auto zero_noise = [](double v) { return std::fabs(v) < 1e-14 ? 0.0 : v; };
    const double m2 = wn::pairwise_sum(second_.data(), n_);
    const double higher = wn::pairwise_sum(scratch_.data(), n_);
    if (!kurtosis) {
        const double s2 = zero_noise(m2), s3 = zero_noise(higher);
        if (s2 == 0.0) return 0.0;
        return (count * std::pow(count - 1.0, 0.5) / (count - 2.0)) * (s3 / std::pow(s2, 1.5));
    }
    const double adj = 3.0 * std::pow(count - 1.0, 2.0) / ((count - 2.0) * (count - 3.0));
    const double numerator = zero_noise(count * (count + 1.0) * (count - 1.0) * higher);
    const double denominator = zero_noise((count - 2.0) * (count - 3.0) * std::pow(m2, 2.0));
    if (denominator == 0.0) return 0.0;
    return numerator / denominator - adj;
}

// Bands in the order of the decomposition's output: the deepest approximation, then the
// details from the deepest level to the first.
inline double *ColumnFeatures::write_wavelet(const double *x, double *out) {
    band_.assign(x, x + n_);
    for (auto &detail : details_) {
        window_numeric::haar_step(band_.data(), band_.size(), approx_, detail);
        band_.swap(approx_);
    }
    out = write_band(band_, out);
    for (auto detail = details_.rbegin(); detail != details_.rend(); ++detail)
        out = write_band(*detail, out);
    return out;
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

#include "window_complexity.h"
#include "window_levels.h"
#include "window_shape.h"
#include "window_spread.h"

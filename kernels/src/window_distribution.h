// kernels/src/window_distribution.h
// The distribution family: where the weight of the window lies, and how its values recur.
#pragma once

#include <algorithm>
#include <cmath>

#include "window_column.h"
#include "window_numeric.h"
#include "window_recurrence.h"
#include "window_spectral.h"

namespace tse_kernels {

// Writes one distribution statistic of a window column as a single double in `out`, chosen by a
// switch over the feature. The spectral cases pass the moduli of `x` to one moment function, the
// recurrence cases share one lambda over groups(), and the others read `x` directly, joined by
// mean_ or the sorted values where a centre is needed. scratch_ is one working store lent to the
// helpers in turn, so a result is taken out as a plain double before the next helper runs.
inline void ColumnFeatures::write_distribution(DistributionFeature feature, const double *x,
                                               double *out) {
    namespace ws = window_spectral;
    using Moment = ws::SpectralMoment;
    using Recurrence = window_recurrence::Recurrence;
    // groups() is called inside the lambda, so a feature that does not look at recurrence never
    // asks for the grouping.
    auto recurrence = [this](Recurrence kind) {
        return window_recurrence::recurrence(groups(), n_, kind, scratch_);
    };
    // As a double, n_ makes the shares real divisions: 3 of 4 values give 0.75, where integers
    // would give 0.
    const double n = static_cast<double>(n_);
    // the share of the values within `spread` of `centre`, bounds included
    auto share_within = [this, n](const double *v, double centre, double spread) {
        // A spread of 0 makes both bounds equal to the centre, so only values equal to it count. A
        // NaN centre or spread fails both comparisons and gives a share of 0.
        const double low = centre - spread, high = centre + spread;
        return static_cast<double>(
                   std::count_if(v, v + n_, [=](double e) { return e >= low && e <= high; })) /
               n;
    };
    switch (feature) {
        case DistributionFeature::FftAggregatedCentroid:
            *out = ws::spectral_moment(moduli(x), Moment::Centroid);
            break;
        case DistributionFeature::FftAggregatedVariance:
            *out = ws::spectral_moment(moduli(x), Moment::Variance);
            break;
        case DistributionFeature::FftAggregatedSkew:
            *out = ws::spectral_moment(moduli(x), Moment::Skew);
            break;
        case DistributionFeature::FftAggregatedKurtosis:
            *out = ws::spectral_moment(moduli(x), Moment::Kurtosis);
            break;
        case DistributionFeature::EnergyRatioByChunks:
            *out = ws::energy_ratio(x, n_, scratch_);
            break;
        case DistributionFeature::IndexMassQuantile:
            *out = ws::index_mass_median(x, n_, scratch_);
            break;
        case DistributionFeature::PercentageOfReoccurringDatapoints:
            *out = recurrence(Recurrence::ShareOfRecurringDistinct);
            break;
        case DistributionFeature::PercentageOfReoccurringValues:
            *out = recurrence(Recurrence::ShareOfRecurringValues);
            break;
        case DistributionFeature::SumOfReoccurringValues:
            *out = recurrence(Recurrence::SumOfRecurringDistinct);
            break;
        case DistributionFeature::SumOfReoccurringDataPoints:
            *out = recurrence(Recurrence::SumOfRecurringValues);
            break;
        case DistributionFeature::RatioUniqueValueNumber:
            *out = recurrence(Recurrence::RatioOfDistinct);
            break;
        case DistributionFeature::HasDuplicate:
            *out = recurrence(Recurrence::HasDuplicate);
            break;
        case DistributionFeature::HasDuplicateMax:
            *out = recurrence(Recurrence::HasDuplicateMax);
            break;
        case DistributionFeature::HasDuplicateMin:
            *out = recurrence(Recurrence::HasDuplicateMin);
            break;
        // The test holds exactly when the variance is above 1: 4 > 2 stores 1.0, while 0.25 > 0.5
        // fails and stores 0.0.
        case DistributionFeature::VarianceLargerThanStandardDeviation: {
            const double v = window_numeric::variance(x, n_, n, scratch_);
            *out = v > std::sqrt(v);
            break;
        }
        case DistributionFeature::ProportionValuesPositive:
            *out =
                static_cast<double>(std::count_if(x, x + n_, [](double v) { return v > 0; })) / n;
            break;
        // The comparison is exact, without a tolerance, and -0.0 counts as zero.
        case DistributionFeature::ProportionValuesZero:
            *out = static_cast<double>(std::count(x, x + n_, 0.0)) / n;
            break;
        case DistributionFeature::UniqueProp:
            *out = recurrence(Recurrence::RatioOfDistinct);
            break;
        case DistributionFeature::ProportionWithinStdMean:
            *out = share_within(x, mean_, std::sqrt(window_numeric::variance(x, n_, n, scratch_)));
            break;
        case DistributionFeature::ProportionWithinStdMedian: {
            // The median and both quartiles are read from the same sorted values; the count itself
            // can run over `x`, since order does not matter to it.
            const double *sorted = sorted_values().data();
            const double median = window_numeric::sorted_median(sorted, n_);
            const double range = window_numeric::sorted_quantile(sorted, n_, 0.75) -
                                 window_numeric::sorted_quantile(sorted, n_, 0.25);
            *out = share_within(x, median, 1.35 * range);
            break;
        }
        // The result takes the sign of the mean: a deviation of 2 about a mean of -4 gives -0.5. A
        // mean of 0 gives infinity, or NaN when the deviation is 0 too.
        case DistributionFeature::CoefficientVariation:
            *out = std::sqrt(window_numeric::variance(x, n_, n, scratch_)) / mean_;
            break;
    }
}

}  // namespace tse_kernels

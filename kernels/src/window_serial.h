// kernels/src/window_serial.h
// The serial family: the features of the window against its own past, and the fitted ones.
#pragma once

#include <cmath>
#include <vector>

#include "entropy.h"
#include "window_column.h"
#include "window_dependence.h"
#include "window_fits.h"
#include "window_numeric.h"

namespace tse_kernels {

// Writes exactly one double to `out` for the requested serial feature, by handing the window to a
// helper. Several features start from the same intermediate result and then read a different part
// of it: the autocovariances, the Dickey-Fuller result or the drift fit. `mean_`, `n_` and `diff_`
// are read here and not computed, so they must already describe the window `x` when this is
// called.
inline void ColumnFeatures::write_serial(SerialFeature feature, const double *x, double *out) {
    namespace wd = window_dependence;
    using Aggregate = wd::Aggregate;
    switch (feature) {
        case SerialFeature::AutoCorrelation:
            *out = wd::autocorrelation(x, n_, scratch_);
            break;
        // The four aggregated cases differ only in the `Aggregate` they pass; each starts from the
        // same autocovariances of `x`.
        case SerialFeature::AggAutoCorrelationVar:
            *out = wd::aggregated_autocorrelation(x, n_, Aggregate::Variance, autocovariances(x),
                                                  scratch_);
            break;
        case SerialFeature::AggAutoCorrelationMedian:
            *out = wd::aggregated_autocorrelation(x, n_, Aggregate::Median, autocovariances(x),
                                                  scratch_);
            break;
        case SerialFeature::AggAutoCorrelationMean:
            *out = wd::aggregated_autocorrelation(x, n_, Aggregate::Mean, autocovariances(x),
                                                  scratch_);
            break;
        case SerialFeature::AggAutoCorrelationStd:
            *out = wd::aggregated_autocorrelation(x, n_, Aggregate::Deviation, autocovariances(x),
                                                  scratch_);
            break;
        // Works from the autocovariances alone, not from the values.
        case SerialFeature::PartialAutoCorrelation:
            *out = wd::partial_autocorrelation(autocovariances(x), n_, deferred_now_, levinson_);
            break;
        case SerialFeature::C3:
            *out = wd::lagged_triple(x, n_, false, scratch_);
            break;
        case SerialFeature::TimeReversalAsymmetry:
            *out = wd::lagged_triple(x, n_, true, scratch_);
            break;
        // Takes only the differences, so a stale `diff_` would give the answer of another window.
        case SerialFeature::CidCe:
            *out = wd::complexity_estimate(diff_);
            break;
        case SerialFeature::SymmetryLooking: {
            const std::vector<double> &s = sorted_values();
            // The comparison is stored as 1.0 or 0.0. For 0, 0, 0, 10 the mean is 2.5, the median
            // 0 and half the range 5, which gives 1. A flat window gives 0, since nothing is
            // strictly below a half range of 0.
            const double median = window_numeric::sorted_median(s.data(), n_);
            *out = std::fabs(mean_ - median) < 0.5 * (s.back() - s.front());
            break;
        }
        case SerialFeature::ApproximateEntropy:
            *out = approximate_entropy(x, n_, 1, 0.2);
            break;
        case SerialFeature::PermEntropy:
            *out = permutation_entropy(x, n_);
            break;
        case SerialFeature::ArCoefficient:
            *out = answer(window_fits::ar_coefficient(x, n_));
            break;
        // The three test features read different fields of one result type, and each passes
        // through `answer` before it is written.
        case SerialFeature::AdfTeststat:
            *out = answer(dickey_fuller(x).stat);
            break;
        case SerialFeature::AdfPValue:
            *out = answer(dickey_fuller(x).p_value);
            break;
        case SerialFeature::AdfUsedLag:
            *out = answer(dickey_fuller(x).used_lag);
            break;
        case SerialFeature::FriedrichCoefficients:
            *out = answer(window_fits::linear_coefficient(drift(x)));
            break;
        case SerialFeature::MaxLangevinFixedPoint:
            *out = answer(window_fits::largest_fixed_point(drift(x)));
            break;
    }
}

}  // namespace tse_kernels

// kernels/src/window_levels.h
// Levels and crossings of a window, its piecewise aggregates, and the element-wise
// transforms.
#pragma once

#include <cstddef>

#include "window_column.h"
#include "window_level_stats.h"
#include "window_numeric.h"
#include "window_transforms.h"

namespace tse_kernels {

// Runs one feature per call and writes at out: the scalar features store one double, the piecewise
// ones three. Features that depend on window order read x, those that need ranks read
// sorted_values(), and two of them take both. mean_ must already hold this window's mean;
// level_buffer_ and scratch_ are working space that a later call may overwrite.
inline void ColumnFeatures::write_levels(LevelsFeature feature, const double *x, double *out) {
    namespace wl = window_level_stats;
    namespace wt = window_transforms;
    switch (feature) {
        case LevelsFeature::Quantize:
            wt::quantize(x, sorted_values().data(), n_, out);
            break;
        case LevelsFeature::BoxCox:
            wt::box_cox(x, n_, out);
            break;
        case LevelsFeature::RelativeDifferencing:
            wt::relative_differencing(x, n_, out);
            break;
        case LevelsFeature::Logit:
            wt::logit(x, n_, out);
            break;
        case LevelsFeature::Anscombe:
            wt::anscombe(x, n_, out);
            break;
        case LevelsFeature::Fisher:
            wt::fisher(x, n_, out);
            break;
        case LevelsFeature::DiscreteCosine:
            cosine_.transform(x, n_, out);
            break;
        // Two or three values form a single tile, so the divisor is 0 and the result NaN.
        case LevelsFeature::Lumpiness:
            *out = wl::lumpiness(x, n_, level_buffer_, scratch_);
            break;
        case LevelsFeature::Stability:
            *out = window_numeric::variance(x, n_, static_cast<double>(n_) - 1.0, scratch_);
            break;
        // The level comes from the sorted values, but the walk follows x: 1, 3, 2 has median 2 and
        // crosses it twice.
        case LevelsFeature::MedianCrossingPoints:
            *out = wl::crossings(x, n_, wl::sorted_median(sorted_values().data(), n_));
            break;
        case LevelsFeature::MeanCrossingPoints:
            *out = wl::crossings(x, n_, mean_);
            break;
        case LevelsFeature::FlatSpots:
            *out = wl::flat_spots(x, n_, sorted_values().front(), sorted_values().back());
            break;
        // For 1, 2, 6 the mean is 3 and the sides average 6 and 1.5, giving 3 / 1.5 = 2.
        case LevelsFeature::HighLowMu:
            *out = wl::high_low_mu(x, n_, mean_, level_buffer_);
            break;
        case LevelsFeature::PiecewiseAggregateMean:
            wl::piecewise_means(x, n_, out);
            break;
        case LevelsFeature::PiecewiseAggregateMedian:
            wl::piecewise_medians(x, n_, out, level_buffer_);
            break;
    }
}

}  // namespace tse_kernels

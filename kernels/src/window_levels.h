// kernels/src/window_levels.h
// Levels and crossings of a window, its piecewise aggregates, and the element-wise
// transforms.
#pragma once

#include "window_features.h"
#include "window_level_stats.h"
#include "window_transforms.h"

namespace tse_kernels {

inline double *ColumnFeatures::write_levels(WindowFeature feature, const double *x, double *out) {
    namespace wl = window_level_stats;
    namespace wt = window_transforms;
    switch (feature) {
        case WindowFeature::Quantize:
            wt::quantize(x, sorted_values().data(), n_, out);
            return out + n_;
        case WindowFeature::BoxCox:
            wt::box_cox(x, n_, out);
            return out + n_;
        case WindowFeature::RelativeDifferencing:
            wt::relative_differencing(x, n_, out);
            return out + n_;
        case WindowFeature::Logit:
            wt::logit(x, n_, out);
            return out + n_;
        case WindowFeature::Anscombe:
            wt::anscombe(x, n_, out);
            return out + n_;
        case WindowFeature::Fisher:
            wt::fisher(x, n_, out);
            return out + n_;
        case WindowFeature::DiscreteCosine:
            cosine_.transform(x, n_, out);
            return out + n_;
        case WindowFeature::Lumpiness:
            *out = wl::lumpiness(x, n_, level_buffer_, scratch_);
            return out + 1;
        case WindowFeature::Stability:
            *out = window_numeric::variance(x, n_, static_cast<double>(n_) - 1.0, scratch_);
            return out + 1;
        case WindowFeature::MedianCrossingPoints:
            *out = wl::crossings(x, n_, wl::sorted_median(sorted_values().data(), n_));
            return out + 1;
        case WindowFeature::MeanCrossingPoints:
            *out = wl::crossings(x, n_, mean_);
            return out + 1;
        case WindowFeature::FlatSpots:
            *out = wl::flat_spots(x, n_, sorted_values().front(), sorted_values().back());
            return out + 1;
        case WindowFeature::HighLowMu:
            *out = wl::high_low_mu(x, n_, mean_, level_buffer_);
            return out + 1;
        case WindowFeature::PiecewiseAggregateMean:
            wl::piecewise_means(x, n_, out);
            return out + wl::kPieces;
        case WindowFeature::PiecewiseAggregateMedian:
            wl::piecewise_medians(x, n_, out, level_buffer_);
            return out + wl::kPieces;
        default:
            return nullptr;
    }
}

}  // namespace tse_kernels

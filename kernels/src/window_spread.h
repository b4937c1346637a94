// kernels/src/window_spread.h
// The spread of a window: amplitudes, deviations, flux percentile ratios and the
// autocovariance.
#pragma once

#include "window_features.h"

namespace tse_kernels {

inline double *ColumnFeatures::write_spread(WindowFeature feature, const double *x, double *out) {
    (void)x;
    (void)out;
    switch (feature) {
        default:
            return nullptr;
    }
}

}  // namespace tse_kernels

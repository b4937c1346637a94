// kernels/src/window_complexity.h
// The complexity of a window: fractal dimensions, spectral and singular-value entropies,
// and the logarithmic aggregates.
#pragma once

#include "window_features.h"

namespace tse_kernels {

inline double *ColumnFeatures::write_complexity(WindowFeature feature, const double *x,
                                                double *out) {
    (void)x;
    (void)out;
    switch (feature) {
        default:
            return nullptr;
    }
}

}  // namespace tse_kernels

// kernels/src/window_levels.h
// Levels and crossings of a window, its piecewise aggregates, and the element-wise
// transforms.
#pragma once

#include "window_features.h"

namespace tse_kernels {

inline double *ColumnFeatures::write_levels(WindowFeature feature, const double *x, double *out) {
    (void)x;
    (void)out;
    switch (feature) {
        default:
            return nullptr;
    }
}

}  // namespace tse_kernels

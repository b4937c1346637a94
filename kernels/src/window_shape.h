// kernels/src/window_shape.h
// The shape of a window's distribution: skewness measures, goodness of fit, burstiness,
// moments, and the outlier tests.
#pragma once

#include "window_features.h"

namespace tse_kernels {

inline double *ColumnFeatures::write_shape(WindowFeature feature, const double *x, double *out) {
    (void)x;
    (void)out;
    switch (feature) {
        default:
            return nullptr;
    }
}

}  // namespace tse_kernels

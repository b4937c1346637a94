// kernels/src/window_features.h
// Batch extraction of window features: every named feature of every column of every window
// in one call, split over threads by windows. Each feature reproduces the registry function
// or the pandas aggregation of the same name on one window column; the row layout is that of
// the per-window path: per column, the registry features in list order (array results
// element by element), then the pandas aggregations in list order.
#pragma once

#include <cstddef>
#include <vector>

#include "window_column.h"
#include "window_complexity.h"
#include "window_distribution.h"
#include "window_feature_table.h"
#include "window_levels.h"
#include "window_pandas.h"
#include "window_serial.h"
#include "window_shape.h"
#include "window_spread.h"
#include "window_summary.h"

namespace tse_kernels {

// The shortest window the batch accepts; the feature transformers never cut shorter ones.
constexpr std::size_t kMinWindowLength = 4;

inline double *ColumnFeatures::compute(const std::vector<WindowFeature> &plan, const double *x,
                                       double *out, std::vector<std::size_t> &deferred) {
    prepare(x);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        deferred_now_ = false;
        write(plan[i], x, out);
        if (deferred_now_) deferred.push_back(i);
        out += feature_width(plan[i], n_);
    }
    return out;
}

inline void ColumnFeatures::write(const WindowFeature &feature, const double *x, double *out) {
    switch (feature.family) {
        case Family::Summary:
            return write_summary(static_cast<SummaryFeature>(feature.member), x, out);
        case Family::Serial:
            return write_serial(static_cast<SerialFeature>(feature.member), x, out);
        case Family::Distribution:
            return write_distribution(static_cast<DistributionFeature>(feature.member), x, out);
        case Family::Spread:
            return write_spread(static_cast<SpreadFeature>(feature.member), x, out);
        case Family::Shape:
            return write_shape(static_cast<ShapeFeature>(feature.member), x, out);
        case Family::Levels:
            return write_levels(static_cast<LevelsFeature>(feature.member), x, out);
        case Family::Complexity:
            return write_complexity(static_cast<ComplexityFeature>(feature.member), x, out);
        case Family::Pandas:
            return write_pandas(static_cast<PandasFeature>(feature.member), x, out);
    }
}

}  // namespace tse_kernels

// engine/include/tse/transforms/segmentation.h
#pragma once

#include <memory>

#include "tse/transforms/transform.h"

// Transforms that cut a series into consecutive segments: one observation per segment, at its
// first tick, whose value is the segment's collection.
namespace tse::transforms::segmentation {

// A segment starts where x crosses the threshold (x >= t changes).
std::shared_ptr<Transform> static_threshold(double threshold);
// A segment starts where |x - baseline| exceeds factor * deviation + threshold, both tracked
// by exponential smoothing with 0 < alpha <= 1.
std::shared_ptr<Transform> dynamic_threshold(double alpha, double factor, double threshold);
// Piecewise-linear: a segment grows `skip` points at a time while its least-squares line in
// ticks stays within `max_error` (largest residual, relative to |y| when `relative`).
std::shared_ptr<Transform> regression(double max_error, long long skip, bool relative);
// Binary segmentation for changes in mean (CUSUM statistic scaled by a robust sd).
std::shared_ptr<Transform> statistical_change_point(long long min_size, double threshold);
// Two-sided Page CUSUM around the running mean of the current segment.
std::shared_ptr<Transform> cusum(double threshold);

// The segment series of `c` cut at the given starts (ascending, the first 0).
ObservationCollection::Ptr cut(const ObservationCollection &c,
                               const std::vector<std::size_t> &starts);

}  // namespace tse::transforms::segmentation

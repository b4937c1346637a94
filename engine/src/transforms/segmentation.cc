// engine/src/transforms/segmentation.cc
#include "tse/transforms/segmentation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tse/core/error.h"

namespace tse::transforms::segmentation {

namespace {

using Starts = std::function<std::vector<std::size_t>(const std::vector<double> &,
                                                      const ObservationCollection &)>;

// Turns a rule that picks segment starts into a transform: the values are read as doubles, the
// rule returns the indices where segments begin, and cut slices the collection there. The rules
// differ only in how they choose starts. The operation pointer is captured, not its text, so it
// must outlive the transform, as the string literals passed below do.
std::shared_ptr<Transform> segmenting(const char *operation, Starts starts) {
    return std::make_shared<FunctionTransform>([operation, starts](const ObservationCollection &c) {
        const auto x = numbers(c, operation);
        // An empty input never reaches the rule, so rules may read x[0] and put 0 first in their
        // starts unchecked.
        if (x.empty()) return cut(c, {});
        return cut(c, starts(x, c));
    });
}

// Takes its own copy because nth_element reorders it. For an even count the upper middle value
// sits at mid and the lower one is the greatest before it: {4, 1, 3, 2} gives m = 3, then (3 + 2)
// / 2 = 2.5. An empty input gives 0.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    double m = v[mid];
    if (v.size() % 2 == 0) m = (m + *std::max_element(v.begin(), v.begin() + mid)) / 2.0;
    return m;
}

// Largest |residual| of the least-squares line through points [from, to).
double line_error(const std::vector<double> &y, const ObservationCollection &c, std::size_t from,
                  std::size_t to, bool relative) {
    const double n = static_cast<double>(to - from);
    // Ticks are measured from the segment's first one, which keeps the sums of t and t * t small
    // when ticks themselves are large.
    const double t0 = static_cast<double>(c.tick(from));
    double st = 0, sy = 0, stt = 0, sty = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(c.tick(i)) - t0;
        st += t, sy += y[i], stt += t * t, sty += t * y[i];
    }
    const double den = n * stt - st * st;
    // The denominator is 0 when the ticks do not spread, as with a single point; the line is then
    // flat at the mean.
    const double slope = den != 0.0 ? (n * sty - st * sy) / den : 0.0;
    const double intercept = (sy - slope * st) / n;
    double worst = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(c.tick(i)) - t0;
        double r = std::fabs(y[i] - (intercept + slope * t));
        // The floor on the divisor keeps a value of 0 from dividing by zero; a residual there
        // counts as very large instead.
        if (relative) r /= std::max(std::fabs(y[i]), 1e-12);
        worst = std::max(worst, r);
    }
    return worst;
}

}  // namespace

// Makes one output observation per segment, whose value is itself a collection and whose tick is
// that of the segment's first observation. Starts must be ascending indices below c.size(). With
// starts {0, 2} and five observations the segments are [0, 2) and [2, 5). No starts give an empty
// collection, and observations before the first start are left out.
ObservationCollection::Ptr cut(const ObservationCollection &c,
                               const std::vector<std::size_t> &starts) {
    std::vector<long long> ticks;
    std::vector<Value> segments;
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const std::size_t from = starts[s], to = s + 1 < starts.size() ? starts[s + 1] : c.size();
        std::vector<long long> t(c.ticks().begin() + from, c.ticks().begin() + to);
        std::vector<Value> v;
        v.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) v.push_back(c.value(i));
        ticks.push_back(c.tick(from));
        segments.emplace_back(
            std::static_pointer_cast<Object>(collection_of(std::move(t), std::move(v), c)));
    }
    return collection_of(std::move(ticks), std::move(segments), c);
}

// A segment begins wherever the values change sides of the threshold, and a value equal to it
// belongs to the upper side. With threshold 5, the values 3, 6, 7, 4 start segments at 0, 1 and 3.
std::shared_ptr<Transform> static_threshold(double threshold) {
    return segmenting("staticThreshold",
                      [threshold](const std::vector<double> &x, const ObservationCollection &) {
                          std::vector<std::size_t> starts{0};
                          for (std::size_t i = 1; i < x.size(); ++i)
                              if ((x[i - 1] >= threshold) != (x[i] >= threshold))
                                  starts.push_back(i);
                          return starts;
                      });
}

std::shared_ptr<Transform> dynamic_threshold(double alpha, double factor, double threshold) {
    // Written as a negated range test so that NaN is refused as well.
    if (!(alpha > 0.0 && alpha <= 1.0))
        fail(ErrorKind::IllegalArgument, "dynamicThreshold: alpha must lie in (0, 1], got ", alpha);
    return segmenting("dynamicThreshold",
                      [=](const std::vector<double> &x, const ObservationCollection &) {
                          std::vector<std::size_t> starts{0};
                          // Exponentially weighted mean and mean absolute deviation. Both carry on
                          // across a cut rather than starting over, so a jump widens the tolerance
                          // for the values after it.
                          double mu = x[0], d = 0.0;
                          for (std::size_t i = 1; i < x.size(); ++i) {
                              const double dev = std::fabs(x[i] - mu);
                              // The value is tested against the state before it, so it cannot
                              // soften its own test. With alpha 0.5, factor 2 and threshold 1, the
                              // values 10, 10, 14, 14 cut at index 2 (4 > 1); then mu is 12 and d
                              // is 2, and the last deviation of 2 stays within 5.
                              if (dev > factor * d + threshold) starts.push_back(i);
                              mu = alpha * x[i] + (1.0 - alpha) * mu;
                              d = alpha * dev + (1.0 - alpha) * d;
                          }
                          return starts;
                      });
}

// Grows a segment by skip points at a time while one line fits it within max_error. A larger skip
// means fewer fits but coarser cuts, since a failed extension cuts at the last accepted end, not
// at the point that broke the fit.
std::shared_ptr<Transform> regression(double max_error, long long skip, bool relative) {
    at_least_one(skip, "regression: skip");
    if (!(max_error >= 0.0))
        fail(ErrorKind::IllegalArgument, "regression: the error bound must not be negative, got ",
             max_error);
    const auto step = static_cast<std::size_t>(skip);
    return segmenting(
        "regression", [=](const std::vector<double> &y, const ObservationCollection &c) {
            const std::size_t n = y.size();
            std::vector<std::size_t> starts{0};
            std::size_t start = 0, end = std::min<std::size_t>(2, n);  // two points fit any line
            while (end < n) {
                const std::size_t candidate = std::min(end + step, n);
                // With skip 1 and bound 0.5, the values 0, 1, 2, 10, 11, 12 at evenly spaced ticks
                // fit up to index 3; adding 10 leaves a residual of 1.4, so a segment starts at 3
                // and runs to the end.
                if (line_error(y, c, start, candidate, relative) > max_error) {
                    starts.push_back(end);
                    start = end;
                    // The new segment again begins with two points, and start moves forward on
                    // each cut, so the loop ends.
                    end = std::min(start + 2, n);
                } else {
                    end = candidate;
                }
            }
            return starts;
        });
}

// Binary segmentation: finds the split with the largest cumulative deviation from the segment's
// mean, keeps it if it is significant, then examines both parts the same way. The noise level is
// estimated once, from the whole series.
std::shared_ptr<Transform> statistical_change_point(long long min_size, double threshold) {
    at_least_one(min_size, "statisticalChangePoint: the minimum segment size");
    const auto least = static_cast<std::size_t>(min_size);
    return segmenting(
        "statisticalChangePoint", [=](const std::vector<double> &x, const ObservationCollection &) {
            std::vector<double> diffs(x.size() > 1 ? x.size() - 1 : 0);
            for (std::size_t i = 1; i < x.size(); ++i) diffs[i - 1] = x[i] - x[i - 1];
            const double centre = median(diffs);
            for (double &d : diffs) d = std::fabs(d - centre);
            // The noise comes from the median absolute deviation of successive differences, which
            // a few level shifts hardly move. The factor 1.4826 turns it into a standard deviation
            // for normal data, and the root of 2 undoes the doubled variance of a difference.
            const double sigma = 1.4826 * median(diffs) / std::sqrt(2.0);
            std::vector<std::size_t> starts{0};
            // Without measurable noise, as when at least half the differences are equal or there
            // is only one value, the statistic has no scale and the series stays whole.
            if (!(sigma > 0.0)) return starts;
            // Segments still to examine, as [from, to), left before right.
            std::vector<std::pair<std::size_t, std::size_t>> pending{{0, x.size()}};
            while (!pending.empty()) {
                const auto [from, to] = pending.back();
                pending.pop_back();
                const std::size_t n = to - from;
                double total = 0.0;
                for (std::size_t i = from; i < to; ++i) total += x[i];
                double sum = 0.0, best = -1.0;
                std::size_t split = 0;
                for (std::size_t k = 1; k < n; ++k) {
                    sum += x[from + k - 1];
                    // How far the first k values' sum lies from their share of the total. For 0,
                    // 0, 0, 6, 6, 6 it peaks at k = 3 with |0 - 9| = 9, so split is the offset of
                    // the right part's first value. Ties keep the earliest k.
                    const double s = std::fabs(sum - static_cast<double>(k) / n * total);
                    if (s > best) best = s, split = k;
                }
                const double stat = best / (sigma * std::sqrt(static_cast<double>(n)));
                // Only the best split is tried: if it leaves a part shorter than the minimum, the
                // segment stays whole. As the minimum is at least 1, both parts are shorter than
                // their parent and the search ends.
                if (n >= 2 && stat > threshold && split >= least && n - split >= least) {
                    starts.push_back(from + split);
                    pending.push_back({from + split, to});
                    pending.push_back({from, from + split});
                }
            }
            // Splits are found parent first, so a later one may lie to the left of an earlier one,
            // while cut needs ascending starts.
            std::sort(starts.begin(), starts.end());
            return starts;
        });
}

// Adds up deviations from the segment's running mean, upward and downward separately, and cuts
// when either total passes the threshold. With threshold 3, the values 0, 0, 2, 2 bring up to 2
// and then to 2 + 2 - 0.667 = 3.333, which starts a segment at index 3.
std::shared_ptr<Transform> cusum(double threshold) {
    return segmenting("cusum",
                      [threshold](const std::vector<double> &x, const ObservationCollection &) {
                          std::vector<std::size_t> starts{0};
                          double mean = x[0], up = 0.0, down = 0.0;
                          std::size_t count = 1;
                          for (std::size_t i = 1; i < x.size(); ++i) {
                              up = std::max(0.0, up + x[i] - mean);
                              down = std::min(0.0, down + x[i] - mean);
                              if (up > threshold || -down > threshold) {
                                  starts.push_back(i);
                                  // The new segment starts with no accumulated drift and its first
                                  // value as the mean.
                                  up = down = 0.0;
                                  mean = x[i];
                                  count = 1;
                              } else {
                                  ++count;
                                  // Updated after the test, so each value is compared with the
                                  // mean of the segment's earlier values only.
                                  mean += (x[i] - mean) / static_cast<double>(count);
                              }
                          }
                          return starts;
                      });
}

}  // namespace tse::transforms::segmentation

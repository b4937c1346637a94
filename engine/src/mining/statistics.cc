// engine/src/mining/statistics.cc
#include "tse/mining/statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse::mining {

// Turns match counts and match durations into the figures reported for a mined pattern. Durations
// are condensed once into an immutable-looking summary that both result types hold by shared
// pointer and append to their own text. Counts are checked when a result is constructed, while
// coverage and lift are worked out from them on request. An empty list of durations gives NaN for
// the four measures with a count of 0, so text still works when nothing matched.
DurationStatistics::Ptr DurationStatistics::of(const std::vector<double> &durations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (durations.empty()) return std::make_shared<DurationStatistics>(nan, nan, nan, nan, 0);
    const auto [lo, hi] = std::minmax_element(durations.begin(), durations.end());
    double mean = 0;
    for (double d : durations) mean += d;
    mean /= static_cast<double>(durations.size());
    // The variance takes a second pass because it needs the finished mean. It divides by n, not n
    // - 1: durations 1 and 3 give mean 2 and variance 1, and a single duration gives 0.
    double variance = 0;
    for (double d : durations) variance += (d - mean) * (d - mean);
    variance /= static_cast<double>(durations.size());
    return std::make_shared<DurationStatistics>(*lo, *hi, mean, variance,
                                                static_cast<long long>(durations.size()));
}

std::string DurationStatistics::text() const {
    return "DurationStatistics(min=" + python_double_text(min_) +
           ", max=" + python_double_text(max_) + ", mean=" + python_double_text(mean_) +
           ", variance=" + python_double_text(variance_) + ", count=" + std::to_string(count_) +
           ")";
}

// An empty side counts as covered 0, which keeps 0/0 out of the lift as well.
double coverage(long long matched, long long size) {
    return size == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(size);
}

namespace {

// Zero matched of zero sequences passes. The side is only wording for the message and is empty
// where there is just one side.
void check_counts(long long size, long long matched, const char *side) {
    if (size < 0 || matched < 0 || matched > size)
        fail(ErrorKind::IllegalArgument, "statistics: ", side, " matched ", matched, " of ", size,
             " sequences");
}

}  // namespace

FrequentStatistics::FrequentStatistics(long long original_size, long long matched,
                                       DurationStatistics::Ptr durations)
    : original_size_(original_size), matched_(matched), durations_(std::move(durations)) {
    check_counts(original_size, matched, "");
}

// Needs a non-null durations_, which DurationStatistics::of supplies even for an empty list.
std::string FrequentStatistics::text() const {
    return "FrequentStatistics(originalSize=" + std::to_string(original_size_) +
           ", binaryMatchNormFrequency=" + std::to_string(matched_) +
           ", coverage=" + python_double_text(coverage()) + ", " + durations_->text() + ")";
}

DiscriminatoryStatistics::DiscriminatoryStatistics(long long size_left, long long matched_left,
                                                   long long size_right, long long matched_right,
                                                   DurationStatistics::Ptr durations)
    : size_left_(size_left),
      matched_left_(matched_left),
      size_right_(size_right),
      matched_right_(matched_right),
      durations_(std::move(durations)) {
    check_counts(size_left, matched_left, "left");
    check_counts(size_right, matched_right, "right");
}

// Ratio of the two coverages: 3 of 4 on the left against 1 of 4 on the right gives 0.75 / 0.25 =
// 3.
double lift(long long matched_left, long long size_left, long long matched_right,
            long long size_right) {
    const double left = coverage(matched_left, size_left);
    const double right = coverage(matched_right, size_right);
    // Without matches on the right the ratio has no finite value: infinity if the left has
    // matches, NaN if neither side has.
    if (right == 0.0)
        return left == 0.0 ? std::numeric_limits<double>::quiet_NaN()
                           : std::numeric_limits<double>::infinity();
    return left / right;
}

double DiscriminatoryStatistics::lift() const {
    // The qualification is needed because the member lift hides the free function of the same
    // name.
    return mining::lift(matched_left_, size_left_, matched_right_, size_right_);
}

std::string DiscriminatoryStatistics::text() const {
    return "DiscriminatoryStatistics(originalSizeLeft=" + std::to_string(size_left_) +
           ", originalSizeRight=" + std::to_string(size_right_) +
           ", binaryMatchNormFrequencyLeft=" + std::to_string(matched_left_) +
           ", binaryMatchNormFrequencyRight=" + std::to_string(matched_right_) +
           ", coverageLeft=" + python_double_text(coverage_left()) +
           ", coverageRight=" + python_double_text(coverage_right()) +
           ", lift=" + python_double_text(lift()) + ", " + durations_->text() + ")";
}

}  // namespace tse::mining

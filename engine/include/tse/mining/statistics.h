// engine/include/tse/mining/statistics.h
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tse/core/value.h"

namespace tse::mining {

// Minimum, maximum, mean, variance (divisor n) and count of match durations in ticks; the four
// figures are NaN when there is no duration.
class DurationStatistics final : public Object {
  public:
    using Ptr = std::shared_ptr<DurationStatistics>;
    static Ptr of(const std::vector<double> &durations);
    DurationStatistics(double min, double max, double mean, double variance, long long count)
        : min_(min), max_(max), mean_(mean), variance_(variance), count_(count) {}

    double min() const { return min_; }
    double max() const { return max_; }
    double mean() const { return mean_; }
    double variance() const { return variance_; }
    long long count() const { return count_; }
    std::string text() const override;

  private:
    double min_, max_, mean_, variance_;
    long long count_;
};

// matched / size, 0 for no sequences.
double coverage(long long matched, long long size);

// coverage on the left / coverage on the right: +inf when only the right one is 0, NaN when
// both are.
double lift(long long matched_left, long long size_left, long long matched_right,
            long long size_right);

// The statistics of a frequent pattern: its sequences, matches and coverage (its support).
class FrequentStatistics final : public Object {
  public:
    using Ptr = std::shared_ptr<FrequentStatistics>;
    FrequentStatistics(long long original_size, long long matched,
                       DurationStatistics::Ptr durations);

    long long original_size() const { return original_size_; }
    long long binary_match_norm_frequency() const { return matched_; }
    double coverage() const { return mining::coverage(matched_, original_size_); }
    const DurationStatistics::Ptr &duration_statistics() const { return durations_; }
    std::string text() const override;

  private:
    long long original_size_, matched_;
    DurationStatistics::Ptr durations_;
};

// The statistics of a discriminatory pattern over a left and a right set of sequences. The
// lift is coverageLeft / coverageRight: +inf when only the right coverage is 0, NaN when both
// are. The durations are those of the matches on the left.
class DiscriminatoryStatistics final : public Object {
  public:
    using Ptr = std::shared_ptr<DiscriminatoryStatistics>;
    DiscriminatoryStatistics(long long size_left, long long matched_left, long long size_right,
                             long long matched_right, DurationStatistics::Ptr durations);

    long long original_size_left() const { return size_left_; }
    long long original_size_right() const { return size_right_; }
    long long binary_match_norm_frequency_left() const { return matched_left_; }
    long long binary_match_norm_frequency_right() const { return matched_right_; }
    double coverage_left() const { return coverage(matched_left_, size_left_); }
    double coverage_right() const { return coverage(matched_right_, size_right_); }
    double lift() const;
    const DurationStatistics::Ptr &duration_statistics() const { return durations_; }
    std::string text() const override;

  private:
    long long size_left_, matched_left_, size_right_, matched_right_;
    DurationStatistics::Ptr durations_;
};

}  // namespace tse::mining

// engine/src/mining/answer_bound.h
#pragma once

#include <atomic>
#include <cstddef>

namespace tse::mining {

// The most a miner's answer may hold. Frequent patterns can number 2^n for an observation of
// n items, so a miner counts every pattern as soon as it knows it frequent (before it keeps
// it) and stops with an engine error once the answer would pass either bound. The bound
// covers the whole road of an answer: at the bound, mining it and reading every pattern back
// into Python objects together take about 1.5 GB, whatever the input.
class AnswerBound {
  public:
    static constexpr long long kPatterns = 500'000;
    static constexpr long long kItems = 5'000'000;  // over all patterns

    // What can still shrink the answer, for the error: `higher_support` whether a higher
    // minSupport can leave a pattern out; `limit` ("a shorter maxLength") the setting that can
    // leave out patterns of several items, or null when it cannot.
    AnswerBound(bool higher_support, const char *limit)
        : higher_support_(higher_support), limit_(limit) {}

    // Counts `patterns` more patterns of `items` items each; safe on any thread.
    void add(long long patterns, long long items);

  private:
    bool higher_support_;
    const char *limit_;
    std::atomic<long long> patterns_{0}, items_{0};
};

// Whether a minSupport above `min_support` can leave out a pattern of `sequences` sequences:
// not when it already asks for every one of them.
bool support_can_rise(double min_support, std::size_t sequences);

}  // namespace tse::mining

// engine/src/mining/answer_bound.h
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "encoded.h"

namespace tse::mining {

// The most a miner's answer may hold. Frequent patterns can number 2^n for an observation of
// n items, so a miner counts every pattern it keeps as soon as it knows it (before it records
// it) and stops with an engine error once the answer would pass either bound. The bound
// covers the whole road of an answer: at the bound, mining it and reading every pattern back
// into Python objects together take about 1.5 GB, whatever the input. A discriminatory miner
// searches frequent patterns it does not keep too; their number is bounded apart, so that a
// search that keeps next to nothing still ends.
class AnswerBound {
  public:
    static constexpr long long kPatterns = 500'000;
    static constexpr long long kItems = 5'000'000;  // over all patterns
    static constexpr long long kSearched = 10 * kPatterns;

    // What can still shrink the answer, for the error: `higher_support` whether a higher
    // minSupport can leave a pattern out; `limit` ("a shorter maxLength") the setting that can
    // leave out patterns of several items, or null when it cannot.
    AnswerBound(bool higher_support, const char *limit)
        : higher_support_(higher_support), limit_(limit) {}

    // Counts `found` more frequent patterns of `items` items each, of which the answer keeps
    // `kept`; `finite_lift` tells whether a kept one has a finite lift, which a higher minLift
    // can leave out. Safe on any thread.
    void add(long long found, long long kept, long long items, bool finite_lift = false);

  private:
    bool higher_support_;
    const char *limit_;
    std::atomic<long long> found_{0}, patterns_{0}, items_{0};
    std::atomic<bool> finite_lift_{false};
};

// Counts `found` frequent patterns of `items` items each against `bound`, those that `keeps`
// keeps as kept; sides(i) gives pattern i's matched and right sequences.
template <class Sides>
void count_found(std::size_t found, Sides sides, const Keeping &keeps, long long items,
                 AnswerBound &bound) {
    long long kept = 0;
    bool finite_lift = false;
    for (std::size_t i = 0; i < found; ++i) {
        const auto [matched, right] = sides(i);
        if (!keeps(matched, right)) continue;
        ++kept;
        finite_lift = finite_lift || keeps.finite_lift(right);
    }
    bound.add(static_cast<long long>(found), kept, items, finite_lift);
}

// The bound, as errors name it.
std::string answer_bound_text();

// Whether a minSupport above `min_support` can leave out a pattern of `sequences` sequences:
// not when it already asks for every one of them.
bool support_can_rise(double min_support, std::size_t sequences);

}  // namespace tse::mining

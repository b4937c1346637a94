// engine/src/mining/answer_bound.h
#pragma once

#include <atomic>

namespace tse::mining {

// The most a miner's answer may hold. Frequent patterns can number 2^n for an observation of
// n items, so a miner counts every pattern as soon as it knows it frequent (before it keeps
// it) and stops with an engine error once the answer would pass either bound: memory stays
// in proportion to the bound, whatever the input.
class AnswerBound {
  public:
    static constexpr long long kPatterns = 10'000'000;
    static constexpr long long kItems = 50'000'000;  // over all patterns

    // `remedy` names the settings that shrink the answer, for the error.
    explicit AnswerBound(const char *remedy) : remedy_(remedy) {}

    // Counts `patterns` more patterns of `items` items each; safe on any thread.
    void add(long long patterns, long long items);

  private:
    const char *remedy_;
    std::atomic<long long> patterns_{0}, items_{0};
};

}  // namespace tse::mining

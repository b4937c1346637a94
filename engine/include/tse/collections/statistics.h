// engine/include/tse/collections/statistics.h
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tse/collections/collection.h"

namespace tse::collections {

// The summary of a collection (`describe`): the most frequent value (ties to the value seen
// first) and its count, the number of distinct values (NaNs count as one), the number of
// observations, the first and last observations, and the gaps between successive ticks.
// Empty: top, first and last null, counts 0, no least or greatest gap (read as -1) and a NaN
// mean gap (also with one observation).
class Statistics final : public Object {
  public:
    static std::shared_ptr<Statistics> describe(const ObservationCollection &c);

    Value top;
    long long unique = 0;
    long long frequency = 0;
    long long count = 0;
    std::shared_ptr<Observation> first, last;
    // Kept whole: sorted ticks differ by up to 2^64 - 1, beyond the long range.
    std::optional<std::uint64_t> min_inter_arrival, max_inter_arrival;
    double mean_inter_arrival = 0.0;

    std::string text() const override;
};

// A gap as text: its digits, or -1 when there is none.
std::string gap_text(const std::optional<std::uint64_t> &gap);

// A reduction of a whole collection to one value; series apply it with `reduce`.
class UnaryReducer : public Object {
  public:
    virtual Value reduce(const ObservationCollection &c) const = 0;
};

// The reducer whose value is the collection's `Statistics`.
class DescribeReducer final : public UnaryReducer {
  public:
    Value reduce(const ObservationCollection &c) const override;
};

}  // namespace tse::collections

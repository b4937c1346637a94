// engine/include/tse/mining/matchers.h
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/mining/itemsets.h"

namespace tse::mining {

using collections::ObservationCollection;

// How a gapped match is accepted: by the share of the pattern's item sets matched (PS), by the
// share of its items covered, item sets matching partly (PM), or by how little of the matched
// span is gaps (MS).
enum class MatcherThreshold { PS, PM, MS };
const char *threshold_name(MatcherThreshold kind);

// Finds a sequence of item sets in a collection of observations. Item set j matches an
// observation when all of its items are among the observation's items.
//  - seq: the earliest contiguous run of observations matching the item sets one by one;
//  - sublist(θ): the contiguous window of pattern length with the highest share of matched
//    positions (earliest among equals), accepted when the share is >= 1 - θ; the answer keeps
//    the matched positions only;
//  - subseq(θ, kind): from each start, a greedy left-to-right embedding with gaps, accepted by
//    `kind`; the earliest accepted one, and for MS the one with the smallest span.
// θ lies in [0, 1]. An empty pattern matches at once with no observation.
class SequenceMatcher final : public Object {
  public:
    using Ptr = std::shared_ptr<SequenceMatcher>;
    enum class Kind { Seq, Sublist, Subseq };

    static Ptr seq();
    static Ptr sublist(double threshold);
    static Ptr subseq(double threshold, MatcherThreshold kind);

    Kind kind() const { return kind_; }
    double threshold() const { return threshold_; }
    MatcherThreshold threshold_kind() const { return threshold_kind_; }

    // The positions of the match in `observations`, ascending, or nothing.
    std::optional<std::vector<std::size_t>> match(const ItemSetSequence &pattern,
                                                  const ObservationCollection &observations,
                                                  ItemsOf how) const;
    // The matched observations, or null.
    ObservationCollection::Ptr matches(const ItemSetSequence &pattern,
                                       const ObservationCollection &observations,
                                       ItemsOf how) const;
    std::string text() const override;

  private:
    SequenceMatcher(Kind kind, double threshold, MatcherThreshold threshold_kind)
        : kind_(kind), threshold_(threshold), threshold_kind_(threshold_kind) {}

    Kind kind_;
    double threshold_;
    MatcherThreshold threshold_kind_;
};

// Finds an item set in a collection: the earliest window of ticks [t, t + maxDuration] whose
// observations together hold every item (a maximum duration of 0 asks for one observation that
// holds them all). The answer holds, for each item, its first observation in that window, in
// tick order. Values are items by the list rule. An empty item set matches with nothing.
class ItemSetMatcher final : public Object {
  public:
    using Ptr = std::shared_ptr<ItemSetMatcher>;
    explicit ItemSetMatcher(long long max_duration);

    long long max_duration() const { return max_duration_; }
    std::optional<std::vector<std::size_t>> match(const ItemSet &items,
                                                  const ObservationCollection &observations) const;
    ObservationCollection::Ptr matches(const ItemSet &items,
                                       const ObservationCollection &observations) const;
    std::string text() const override;

  private:
    long long max_duration_;
};

// The observations at `positions` (ascending), under the collection's time reference.
ObservationCollection::Ptr observations_at(const ObservationCollection &observations,
                                           const std::vector<std::size_t> &positions);

}  // namespace tse::mining

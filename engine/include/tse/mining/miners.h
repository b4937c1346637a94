// engine/include/tse/mining/miners.h
#pragma once

#include <memory>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/mining/models.h"

namespace tse::mining {

using Sequences = std::vector<ObservationCollection::Ptr>;
class EncodedSequences;
struct EncodedPart;

// Every miner works on `threads` threads (0: one per hardware thread where the input is large
// enough to pay for them); its answer does not depend on their number. An answer that would
// hold more than 500,000 patterns, or 5,000,000 items over all its patterns, stops the miner
// with an engine error naming the settings that can still shrink it; a discriminatory miner
// counts only the patterns it keeps there, and stops past 5,000,000 frequent patterns searched.
// Running out of memory stops a miner with an OutOfMemory error naming the answer it was
// building.

// Item sets found within `max_duration` ticks (the item-set matcher's rule) in at least
// `min_support` (a share in (0, 1]) of the sequences, by intersecting the items' sets of
// window starts (Eclat).
FrequentItemSetModel::Ptr mine_frequent_itemsets(const Sequences &sequences, double min_support,
                                                 long long max_duration, unsigned threads = 0);
// Sequences read once, observation by observation as they are made, into the item-set miner's
// own form, so that mining them with any settings skips reading them again.
class SequencesEncoder {
  public:
    SequencesEncoder();
    ~SequencesEncoder();
    // The next observation of the sequence being read: a list is an item set, anything else
    // one item.
    void add(const Value &value, long long tick);
    void end_sequence();
    // Every sequence ended so far; the encoder starts over empty.
    std::shared_ptr<const EncodedSequences> finish();

  private:
    std::unique_ptr<EncodedPart> part_;
};
FrequentItemSetModel::Ptr mine_frequent_itemsets(const EncodedSequences &sequences,
                                                 double min_support, long long max_duration,
                                                 unsigned threads = 0);
// The item sets frequent on the left whose lift over the right is at least `min_lift`.
DiscriminatoryItemSetModel::Ptr mine_discriminatory_itemsets(const Sequences &left,
                                                             const Sequences &right,
                                                             double min_support,
                                                             long long max_duration,
                                                             double min_lift, unsigned threads = 0);

// Sequences of item sets of at most `max_length` items contained (with gaps) in at least
// `min_support` of the sequences, grown prefix by prefix over pseudo-projections (PrefixSpan).
// Values are item sets by the list rule.
FrequentSequenceModel::Ptr mine_frequent_sequences(const Sequences &sequences, double min_support,
                                                   long long max_length, unsigned threads = 0);
DiscriminatorySequenceModel::Ptr mine_discriminatory_sequences(
    const Sequences &left, const Sequences &right, double min_support, long long max_length,
    double min_lift, unsigned threads = 0);

}  // namespace tse::mining

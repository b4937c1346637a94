// engine/include/tse/mining/itemset_series.h
#pragma once

#include <map>
#include <memory>

#include "tse/collections/multiseries.h"
#include "tse/mining/miners.h"

namespace tse::mining {

// A multi-series that also keeps its sequences in the item-set miner's form, read while the
// series were made (a `SequencesEncoder` given the same observations): a multi-series never
// changes, so mining it any number of times skips reading it, and the form goes with it.
class ItemSetSeries final : public collections::MultiSeries {
  public:
    // `series` holds no null series; `encoded` is their sequences, in key order.
    ItemSetSeries(std::map<Key, collections::Series::Ptr> series,
                  std::shared_ptr<const EncodedSequences> encoded);

    const std::shared_ptr<const EncodedSequences> &encoded() const { return encoded_; }

  private:
    std::shared_ptr<const EncodedSequences> encoded_;
};

// The sequences of a multi-series: each series one sequence, in key order.
Sequences sequences_of(const collections::MultiSeries &series);

// The item sets of `series`' sequences, from the form it keeps when it is an `ItemSetSeries`.
FrequentItemSetModel::Ptr mine_frequent_itemsets(const collections::MultiSeries &series,
                                                 double min_support, long long max_duration,
                                                 unsigned threads = 0);

}  // namespace tse::mining

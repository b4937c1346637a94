// engine/src/mining/itemset_series.cc
#include "tse/mining/itemset_series.h"

#include <utility>

#include "encoded.h"
#include "tse/core/error.h"

namespace tse::mining {

ItemSetSeries::ItemSetSeries(std::map<Key, collections::Series::Ptr> series,
                             std::shared_ptr<const EncodedSequences> encoded)
    : MultiSeries(std::move(series)), encoded_(std::move(encoded)) {
    // Both arguments have been moved from by now, so the check reads the member and the base
    // class's entries. Sequence i of the encoding must stand for the i-th series.
    TSE_CHECK(encoded_ != nullptr && encoded_->sequences() == entries().size(),
              "an item-set series needs its sequences encoded, one per series");
}

// Keys are dropped: a sequence is tied to its series only by its position in the order of
// entries().
Sequences sequences_of(const collections::MultiSeries &series) {
    Sequences out;
    for (const auto &[key, s] : series.entries()) out.push_back(s->collect());
    return out;
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const collections::MultiSeries &series,
                                                 double min_support, long long max_duration,
                                                 unsigned threads) {
    // A series that carries its encoding is mined from it directly, which spares collecting every
    // series again.
    if (const auto *kept = dynamic_cast<const ItemSetSeries *>(&series))
        return mine_frequent_itemsets(*kept->encoded(), min_support, max_duration, threads);
    return mine_frequent_itemsets(sequences_of(series), min_support, max_duration, threads);
}

}  // namespace tse::mining

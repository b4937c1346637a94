// engine/src/mining/itemset_series.cc
#include "tse/mining/itemset_series.h"

#include <utility>

#include "encoded.h"
#include "tse/core/error.h"

namespace tse::mining {

ItemSetSeries::ItemSetSeries(std::map<Key, collections::Series::Ptr> series,
                             std::shared_ptr<const EncodedSequences> encoded)
    : MultiSeries(std::move(series)), encoded_(std::move(encoded)) {
    TSE_CHECK(encoded_ != nullptr && encoded_->sequences() == entries().size(),
              "an item-set series needs its sequences encoded, one per series");
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const collections::MultiSeries &series,
                                                 double min_support, long long max_duration,
                                                 unsigned threads) {
    if (const auto *kept = dynamic_cast<const ItemSetSeries *>(&series))
        return mine_frequent_itemsets(*kept->encoded(), min_support, max_duration, threads);
    Sequences sequences;
    for (const auto &[key, s] : series.entries()) sequences.push_back(s->collect());
    return mine_frequent_itemsets(sequences, min_support, max_duration, threads);
}

}  // namespace tse::mining

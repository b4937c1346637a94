// engine/src/mining/itemset_growth.h
#pragma once

#include <vector>

#include "encoded.h"

namespace tse::mining {

using FoundItemSet = Found<ItemSet>;

// Item sets found within `max_duration` ticks (the item-set matcher's rule) in at least
// `min_support` of the first `mined` sequences, those that `keeps` keeps; the sequences after
// them are only counted (`right`). Vertical (Eclat): each item keeps the set of observations from
// which a window holds it, a set's starts are the intersection of its items', and the subtrees of
// the first items run on `threads` threads (0: one per hardware thread). The answer is ordered by
// support, then text, and does not depend on the number of threads; an answer past the
// miners' bound stops with an engine error.
std::vector<FoundItemSet> grow_itemsets(const EncodedSequences &data, std::size_t mined,
                                        double min_support, long long max_duration,
                                        const Keeping &keeps, unsigned threads);

}  // namespace tse::mining

// engine/src/mining/sequence_growth.h
#pragma once

#include <vector>

#include "encoded.h"

namespace tse::mining {

using FoundSequence = Found<ItemSetSequence::Ptr>;

// Sequences of item sets of at most `max_length` items contained (with gaps) in at least
// `min_support` of the first `mined` sequences, those that `keeps` keeps; the sequences after
// them are only counted (`right`). By prefix growth over pseudo-projections, the subtrees of the
// first items on `threads` threads (0: one per hardware thread). The answer is ordered by support,
// then text, and does not depend on the number of threads; an answer past the miners' bound stops
// with an engine error.
std::vector<FoundSequence> grow_sequences(const EncodedSequences &data, std::size_t mined,
                                          double min_support, long long max_length,
                                          const Keeping &keeps, unsigned threads);

}  // namespace tse::mining

// engine/src/mining/sequence_growth.h
#pragma once

#include <vector>

#include "encoded.h"

namespace tse::mining {

using FoundSequence = Found<ItemSetSequence::Ptr>;

// Sequences of item sets of at most `max_length` items contained (with gaps) in at least
// `min_support` of the sequences, by prefix growth over pseudo-projections, the subtrees of
// the first items on `threads` threads (0: one per hardware thread). The answer is ordered by
// support, then text, and does not depend on the number of threads.
std::vector<FoundSequence> grow_sequences(const EncodedSequences &data, double min_support,
                                          long long max_length, unsigned threads);

}  // namespace tse::mining

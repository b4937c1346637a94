// engine/src/mining/common_bits.h
#pragma once

#include <cstddef>
#include <cstdint>

namespace tse::mining {

// The number of bits set in both x and y, over n words: the inner loop of the vertical item-set
// miner, in the widest instructions the processor has.
long long common_bits(const std::uint64_t *x, const std::uint64_t *y, std::size_t n);

}  // namespace tse::mining

// engine/include/tse/numeric/gaps.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse::numeric {

// Replaces the non-finite entries of `y` by linear interpolation between their finite
// neighbours, and by the nearest finite value at the ends. Returns how many entries were
// finite; with fewer than two, `y` is left as it was.
std::size_t fill_gaps(std::vector<double> &y);

}  // namespace tse::numeric

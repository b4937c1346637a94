// engine/include/tse/reducers/distance.h
#pragma once

#include <memory>

#include "tse/core/callbacks.h"
#include "tse/reducers/reducer.h"

// Distances between two series' value sequences. A null `func` takes the numeric fast path
// (|a - b| as cost, equality as match); otherwise `func(a, b)` is called per compared pair.
namespace tse::reducers::distance {

using Binary = std::shared_ptr<BinaryReducer>;

Binary damerau_levenshtein(std::shared_ptr<Function> matches);  // optimal string alignment
Binary jaro_winkler();                                          // 1 - similarity
Binary shape_based();                                           // 1 - max normalised cross-corr.
Binary dtw(std::shared_ptr<Function> cost);
Binary sakoe_chiba_dtw(std::shared_ptr<Function> cost, double radius);
Binary itakura_parallelogram_dtw(std::shared_ptr<Function> cost, double slope,
                                 double center_offset_percentage);
Binary manhattan(std::shared_ptr<Function> cost);

// DTW cost with steps (i-1, j), (i, j-1), (i-1, j-1) over the admissible cells; +inf when no
// path reaches the end. O(m) memory.
double dtw_cost(std::size_t n, std::size_t m, const std::function<double(std::size_t, std::size_t)> &cost,
                const std::function<bool(std::size_t, std::size_t)> &admissible);

}  // namespace tse::reducers::distance

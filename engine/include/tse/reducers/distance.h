// engine/include/tse/reducers/distance.h
#pragma once

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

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

// DTW cost with steps (i-1, j), (i, j-1), (i-1, j-1) over the cells `admissible(i, j)` lets
// through; +inf when no path reaches the end. O(m) memory. Templates, so that the per-cell
// calls inline.
template <class Cost, class Admissible>
double dtw_cost(std::size_t n, std::size_t m, Cost &&cost, Admissible &&admissible) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> prev(m + 1, inf), cur(m + 1, inf);
    prev[0] = 0.0;
    for (std::size_t i = 1; i <= n; ++i) {
        cur[0] = inf;
        for (std::size_t j = 1; j <= m; ++j) {
            if (!admissible(i - 1, j - 1)) {
                cur[j] = inf;
                continue;
            }
            const double best = std::min(std::min(prev[j], cur[j - 1]), prev[j - 1]);
            cur[j] = best == inf ? inf : best + cost(i - 1, j - 1);
        }
        std::swap(prev, cur);
    }
    return prev[m];
}

}  // namespace tse::reducers::distance

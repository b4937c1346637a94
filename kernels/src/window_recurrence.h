// kernels/src/window_recurrence.h
// Features of how often a window's values recur, from its sorted values: the distinct values
// in ascending order with their counts, as numpy's unique gives them.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_recurrence {

enum class Recurrence {
    ShareOfRecurringDistinct,  // distinct values seen more than once over distinct values
    ShareOfRecurringValues,    // values whose value recurs over all values
    SumOfRecurringDistinct,    // each recurring value once
    SumOfRecurringValues,      // each recurring value as often as it occurs
    RatioOfDistinct,           // distinct values over all values
    HasDuplicate,
    HasDuplicateMax,
    HasDuplicateMin,
};

// (value, count) of each distinct value of sorted values.
inline void distinct_counts(const double *sorted, std::size_t n,
                            std::vector<std::pair<double, std::size_t>> &groups) {
    groups.clear();
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && sorted[j] == sorted[i]) ++j;
        groups.emplace_back(sorted[i], j - i);
        i = j;
    }
}

inline double recurrence(const std::vector<std::pair<double, std::size_t>> &groups, std::size_t n,
                         Recurrence feature, std::vector<double> &terms) {
    const double distinct = static_cast<double>(groups.size());
    std::size_t recurring = 0, recurring_values = 0;
    for (const auto &group : groups)
        if (group.second > 1) {
            ++recurring;
            recurring_values += group.second;
        }
    switch (feature) {
        case Recurrence::ShareOfRecurringDistinct:
            return static_cast<double>(recurring) / distinct;
        case Recurrence::ShareOfRecurringValues:
            return static_cast<double>(recurring_values) / static_cast<double>(n);
        case Recurrence::SumOfRecurringDistinct:
        case Recurrence::SumOfRecurringValues: {
            const bool once = feature == Recurrence::SumOfRecurringDistinct;
            terms.resize(groups.size());
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const std::size_t count = groups[g].second;
                const double weight = count < 2 ? 0.0 : once ? 1.0 : static_cast<double>(count);
                terms[g] = weight * groups[g].first;
            }
            return window_numeric::pairwise_sum(terms.data(), terms.size());
        }
        case Recurrence::RatioOfDistinct:
            return distinct / static_cast<double>(n);
        case Recurrence::HasDuplicate:
            return groups.size() != n;
        case Recurrence::HasDuplicateMax:
            return groups.back().second >= 2;
        case Recurrence::HasDuplicateMin:
            return groups.front().second >= 2;
    }
    return 0.0;
}

}  // namespace window_recurrence
}  // namespace tse_kernels

// engine/src/transforms/duplicates.cc
#include "tse/transforms/duplicates.h"

#include "tse/core/error.h"

namespace tse::transforms::duplicates {

// Keeps the first observation of each run of equal values, with its tick. A value that comes back
// later is kept again: 5, 5, 7, 5 becomes 5, 7, 5.
std::shared_ptr<Transform> remove_consecutive_duplicate_values() {
    return std::make_shared<FunctionTransform>([](const ObservationCollection &c) {
        std::vector<long long> ticks;
        std::vector<Value> values;
        for (std::size_t i = 0; i < c.size(); ++i) {
            Value v = c.value(i);
            // The first pass always stores a value, so back() is valid from i = 1 on.
            if (i > 0 && v == values.back()) continue;
            ticks.push_back(c.tick(i));
            values.push_back(std::move(v));
        }
        return collection_of(std::move(ticks), std::move(values), c);
    });
}

std::shared_ptr<Transform> combine_duplicate_time_ticks(std::shared_ptr<Function> combine) {
    if (!combine)
        fail(ErrorKind::IllegalArgument, "combineDuplicateTimeTicks: the function is null");
    return std::make_shared<FunctionTransform>([combine](const ObservationCollection &c) {
        std::vector<long long> ticks;
        std::vector<Value> values;
        for (std::size_t i = 0; i < c.size();) {
            List group;
            std::size_t j = i;
            // Gathers adjacent observations with the same tick. The first comparison is of tick i
            // with itself, so j moves past i and the outer loop advances.
            for (; j < c.size() && c.tick(j) == c.tick(i); ++j) group.push_back(c.value(j));
            ticks.push_back(c.tick(i));
            // A tick that occurs once also goes through the function, as a list of one value.
            values.push_back((*combine)({Value(std::move(group))}));
            i = j;
        }
        return collection_of(std::move(ticks), std::move(values), c);
    });
}

}  // namespace tse::transforms::duplicates

// engine/src/reducers/general.cc
#include "tse/reducers/general.h"

#include <unordered_map>
#include <unordered_set>

#include "tse/core/value_text.h"
#include "tse/transforms/sliding.h"

namespace tse::reducers {

// Reducers that turn a collection of observations into its size, a tally of equal values, or a yes
// or no on repeats. The factories wrap lambdas that do the work when the reducer is applied. The
// tally keeps its values in order of first appearance, and its text follows that order.
std::string ValueCounts::text() const {
    std::string out = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ", ";
        out += value_text(entries[i].first) + ": " + std::to_string(entries[i].second);
    }
    return out + "}";
}

namespace general {

std::shared_ptr<UnaryReducer> count() {
    return std::make_shared<transforms::SlidingReducer>(
        transforms::Slide::Count,
        std::make_shared<FunctionReducer>([](const ObservationCollection &c) {
            return Value(static_cast<long long>(c.size()));
        }));
}

std::shared_ptr<UnaryReducer> count_by_value() {
    return std::make_shared<FunctionReducer>([](const ObservationCollection &c) {
        auto counts = std::make_shared<ValueCounts>();
        std::unordered_map<Value, std::size_t, ValueHash> index;
        for (std::size_t i = 0; i < c.size(); ++i) {
            Value v = c.value(i);
            // The offered position is the next free slot, and emplace keeps the old one for a
            // known value: a, b, a lands in slots 0, 1, 0 and yields (a, 2), (b, 1).
            auto [it, fresh] = index.emplace(v, counts->entries.size());
            if (fresh) counts->entries.emplace_back(std::move(v), 0);
            ++counts->entries[it->second].second;
        }
        counts->wrap(c);  // the values of the collection, one level down as there
        return Value(std::static_pointer_cast<Object>(counts));
    });
}

// A null value asks whether anything repeats, any other whether that value occurs at least twice;
// an empty collection gives false either way.
std::shared_ptr<UnaryReducer> has_duplicate(Value value) {
    auto reducer = std::make_shared<FunctionReducer>([value](const ObservationCollection &c) {
        if (!value.is_null()) {
            int seen = 0;
            // Stops at the second match.
            for (std::size_t i = 0; i < c.size() && seen < 2; ++i) seen += c.value(i) == value;
            return Value(seen >= 2);
        }
        std::unordered_set<Value, ValueHash> seen;
        for (std::size_t i = 0; i < c.size(); ++i)
            if (!seen.insert(c.value(i)).second) return Value(true);
        return Value(false);
    });
    reducer->hold(value, "DuplicateReducers.hasDuplicate");
    return reducer;
}

}  // namespace general

}  // namespace tse::reducers

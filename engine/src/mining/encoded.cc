// engine/src/mining/encoded.cc
#include "encoded.h"

#include <unordered_map>
#include <utility>

#include "tse/core/cancel.h"
#include "tse/core/value_text.h"

namespace tse::mining {

EncodedSequences::EncodedSequences(const Sequences &sequences) {
    // Number items by first appearance while reading, then renumber them in the fixed order.
    std::vector<Value> seen;
    std::unordered_map<Value, int, ValueHash> number;
    auto id_of = [&](const Value &v) {
        auto [it, added] = number.emplace(v, static_cast<int>(seen.size()));
        if (added) seen.push_back(v);
        return it->second;
    };
    first_.push_back(0);
    row_.push_back(0);
    for (const auto &c : sequences) {
        check_cancelled();
        for (std::size_t i = 0; i < c->size(); ++i) {
            const Value v = c->value(i);
            if (v.kind() == ValueKind::List) {
                for (const Value &item : v.as_list()) ids_.push_back(id_of(item));
            } else {
                ids_.push_back(id_of(v));
            }
            row_.push_back(ids_.size());
            ticks_.push_back(c->tick(i));
        }
        first_.push_back(ticks_.size());
    }
    std::vector<std::pair<std::string, int>> order;
    order.reserve(seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        order.emplace_back(value_text(seen[k]), static_cast<int>(k));
    std::stable_sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first) return a.first < b.first;
        return seen[a.second].kind() < seen[b.second].kind();
    });
    std::vector<int> renumbered(seen.size());
    for (const auto &[text, k] : order) {
        renumbered[k] = static_cast<int>(items_.size());
        items_.push_back(seen[k]);
    }
    // Each observation's ids sorted and distinct, packed in place.
    std::size_t kept = 0;
    for (std::size_t o = 0; o + 1 < row_.size(); ++o) {
        const auto begin = ids_.begin() + static_cast<long>(row_[o]);
        const auto end = ids_.begin() + static_cast<long>(row_[o + 1]);
        for (auto it = begin; it != end; ++it) *it = renumbered[*it];
        std::sort(begin, end);
        const auto last = std::unique(begin, end);
        row_[o] = kept;
        for (auto it = begin; it != last; ++it) ids_[kept++] = *it;
    }
    row_.back() = kept;
    ids_.resize(kept);
}

ItemSet EncodedSequences::values(const Ids &ids) const {
    ItemSet out;
    out.reserve(ids.size());
    for (int id : ids) out.push_back(items_[id]);
    return out;
}

}  // namespace tse::mining

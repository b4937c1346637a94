// engine/src/mining/itemsets.cc
#include "tse/mining/itemsets.h"

#include "tse/core/value_text.h"

namespace tse::mining {

// Under Lists a list value is searched one level deep and never compared whole: [1, 2] holds 1 but
// not the item [1, 2], while [[1, 2]] does hold that item. Other values must equal the item.
bool holds_item(const Value &value, const Value &item, ItemsOf how) {
    if (how == ItemsOf::Lists && value.kind() == ValueKind::List) {
        for (const Value &v : value.as_list())
            if (v == item) return true;
        return false;
    }
    return value == item;
}

// Reaches items.size() exactly when holds_all is true, which the PM matcher relies on to spot a
// full cover.
std::size_t covered_items(const ItemSet &items, const Value &value, ItemsOf how) {
    std::size_t n = 0;
    for (const Value &item : items) n += holds_item(value, item, how) ? 1 : 0;
    return n;
}

// An empty item set is held by every value.
bool holds_all(const ItemSet &items, const Value &value, ItemsOf how) {
    for (const Value &item : items)
        if (!holds_item(value, item, how)) return false;
    return true;
}

std::size_t ItemSetSequence::item_count() const {
    std::size_t n = 0;
    for (const ItemSet &s : itemsets_) n += s.size();
    return n;
}

bool ItemSetSequence::equals(const Object &other) const {
    auto *o = dynamic_cast<const ItemSetSequence *>(&other);
    return o && o->itemsets_ == itemsets_;
}

// Multiplying by 31 at each step makes the hash depend on the order of the item sets, as equals
// does.
std::size_t ItemSetSequence::hash() const {
    std::size_t h = itemsets_.size();
    for (const ItemSet &s : itemsets_) h = h * 31 + Value(s).hash();
    return h;
}

std::string ItemSetSequence::text() const {
    std::string out = "[";
    for (std::size_t i = 0; i < itemsets_.size(); ++i) {
        if (i) out += ", ";
        out += value_text(Value(itemsets_[i]));
    }
    return out + "]";
}

}  // namespace tse::mining

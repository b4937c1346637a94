// engine/include/tse/mining/itemsets.h
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tse/core/value.h"

namespace tse::mining {

// The items of one item set, in the order given (equal items may repeat).
using ItemSet = List;

// How an observation's value becomes items: with `Lists` an engine list is the set of its
// elements and any other value a one-item set; with `Singletons` every value, a list
// included, is one item. Items compare by value equality.
enum class ItemsOf { Lists, Singletons };

// Whether `item` is among the items of `value`.
bool holds_item(const Value &value, const Value &item, ItemsOf how);
// How many items of `items` the value holds (each listed item counts once per listing).
std::size_t covered_items(const ItemSet &items, const Value &value, ItemsOf how);
bool holds_all(const ItemSet &items, const Value &value, ItemsOf how);

// An ordered sequence of item sets: the pattern of sequence mining.
class ItemSetSequence final : public Object {
  public:
    using Ptr = std::shared_ptr<ItemSetSequence>;
    explicit ItemSetSequence(std::vector<ItemSet> itemsets) : itemsets_(std::move(itemsets)) {}

    const std::vector<ItemSet> &itemsets() const { return itemsets_; }
    std::size_t item_count() const;

    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;  // "[[a, b], [c]]"

  private:
    std::vector<ItemSet> itemsets_;
};

}  // namespace tse::mining

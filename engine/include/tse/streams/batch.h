// engine/include/tse/streams/batch.h
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/value.h"

namespace tse::streams {

using Key = Record::Key;

// One observation on its way through a pipeline. A stream of one series uses a single key.
struct Item {
    Key key;
    long long tick;
    Value value;
};
using Items = std::vector<Item>;

// The observations one stage hands the next, in columns, so that whole blocks move at once:
// the keys as runs of equal keys, the ticks, and the values as plain doubles while every
// value is a double (engine values once one is not).
class Batch {
  public:
    // The observations before `end` and after the previous run all have `key`.
    struct Run {
        Key key;
        std::size_t end;
    };

    Batch() = default;
    explicit Batch(Items items);

    std::size_t size() const { return ticks_.size(); }
    bool empty() const { return ticks_.empty(); }
    const std::vector<Run> &runs() const { return runs_; }
    long long tick(std::size_t i) const { return ticks_[i]; }
    const std::vector<long long> &ticks() const { return ticks_; }
    Value value(std::size_t i) const { return generic_ ? values_[i] : Value(doubles_[i]); }

    void push_back(Item item);
    // Observations [from, to) of `other`, all of key `key`; `other` may hold several keys.
    void append(const Key &key, const Batch &other, std::size_t from, std::size_t to);
    // Observations [from, to) of a collection, all of key `key`.
    void append(const Key &key, const collections::ObservationCollection &c, std::size_t from,
                std::size_t to);
    // Observations [from, to) of `other`, with their keys.
    void append(const Batch &other, std::size_t from, std::size_t to);
    // Everything of `other`, after what is here.
    void append(Batch &&other);
    void append(const Batch &other) { append(other, 0, other.size()); }
    // Drops the first `n` observations.
    void erase_front(std::size_t n);
    void clear();

    // Row by row, for stages that work one observation at a time.
    Items items() const;
    // Observations [from, to) as a collection (they must be of one key).
    collections::ObservationCollection::Ptr collection(std::size_t from, std::size_t to) const;
    // The observations of each key, as collections under `trs`, in key order.
    std::map<Key, collections::ObservationCollection::Ptr> by_key(
        std::shared_ptr<const TRS> trs) const;

  private:
    void add_key(const Key &key, std::size_t n);
    void make_generic();

    std::vector<Run> runs_;
    std::vector<long long> ticks_;
    bool generic_ = false;
    std::vector<double> doubles_;  // while every value is a double
    std::vector<Value> values_;    // once one is not
};

}  // namespace tse::streams

// engine/include/tse/collections/collection.h
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tse/core/time.h"
#include "tse/core/value.h"

namespace tse::collections {

// One observation: a time tick and a value. Equal when ticks and values are equal.
class Observation final : public Object {
  public:
    Observation(long long tick, Value value) : tick_(tick), value_(std::move(value)) {}
    long long tick() const { return tick_; }
    const Value &value() const { return value_; }
    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;  // "(t,v)"

  private:
    long long tick_;
    Value value_;
};

// The values of a collection, in one column: plain doubles while every value is a double
// (8 bytes each), otherwise engine values.
class ValueColumn {
  public:
    ValueColumn() = default;
    explicit ValueColumn(std::vector<double> doubles) : doubles_(std::move(doubles)) {}
    explicit ValueColumn(std::vector<Value> values);

    void push_back(Value value);
    void reserve(std::size_t n);
    std::size_t size() const { return generic_ ? values_.size() : doubles_.size(); }
    Value at(std::size_t i) const { return generic_ ? values_[i] : Value(doubles_[i]); }
    bool is_double() const { return !generic_; }
    const std::vector<double> &doubles() const { return doubles_; }  // when is_double()
    ValueColumn permuted(const std::vector<std::size_t> &order) const;
    void shrink_to_fit() {
        doubles_.shrink_to_fit();
        values_.shrink_to_fit();
    }
    std::size_t held_bytes() const;

  private:
    bool generic_ = false;
    std::vector<double> doubles_;
    std::vector<Value> values_;
};

// An immutable collection of observations in tick order; equal ticks keep the order in which
// they were given. Look-ups answer an index, or nothing when no observation qualifies.
class ObservationCollection final : public Object {
  public:
    using Ptr = std::shared_ptr<ObservationCollection>;

    // Sorts stably by tick (no work when already sorted).
    static Ptr sorted(std::vector<long long> ticks, ValueColumn values,
                      std::shared_ptr<const TRS> trs = nullptr);
    static Ptr empty(std::shared_ptr<const TRS> trs = nullptr);

    std::size_t size() const { return ticks_->size(); }
    bool is_empty() const { return ticks_->empty(); }
    long long tick(std::size_t i) const { return (*ticks_)[i]; }
    Value value(std::size_t i) const { return values_->at(i); }
    const std::vector<long long> &ticks() const { return *ticks_; }
    const ValueColumn &values() const { return *values_; }
    std::shared_ptr<Observation> observation(std::size_t i) const;

    bool contains(long long t) const;
    std::optional<std::size_t> ceiling(long long t) const;  // first with tick >= t
    std::optional<std::size_t> higher(long long t) const;   // first with tick > t
    std::optional<std::size_t> floor(long long t) const;    // last with tick <= t
    std::optional<std::size_t> lower(long long t) const;    // last with tick < t
    std::optional<std::size_t> first() const;
    std::optional<std::size_t> last() const;

    const std::shared_ptr<const TRS> &trs() const { return trs_; }
    // The same observations under another time reference (the columns are shared).
    Ptr with_trs(std::shared_ptr<const TRS> trs) const;
    // The same ticks (shared) with one new value each.
    Ptr with_values(ValueColumn values) const;

    // Same size, and pairwise the same ticks and equal values.
    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;  // "[(1,1),(1,3),(2,2)]"
    // Bytes of the tick and value columns.
    std::size_t held_bytes() const;

  private:
    ObservationCollection(std::shared_ptr<const std::vector<long long>> ticks,
                          std::shared_ptr<const ValueColumn> values, std::shared_ptr<const TRS> trs)
        : ticks_(std::move(ticks)), values_(std::move(values)), trs_(std::move(trs)) {}

    std::shared_ptr<const std::vector<long long>> ticks_;
    std::shared_ptr<const ValueColumn> values_;
    std::shared_ptr<const TRS> trs_;
};

// Collects observations one at a time; `result` sorts them stably by tick.
class CollectionBuilder final : public Object {
  public:
    void add(long long tick, Value value);
    // The collection of everything added so far; the builder stays usable.
    ObservationCollection::Ptr result() const;

  private:
    std::vector<long long> ticks_;
    ValueColumn values_;
};

// An iterator over a collection, in collection order.
class CollectionIterator final : public Object {
  public:
    explicit CollectionIterator(ObservationCollection::Ptr c) : collection_(std::move(c)) {}
    bool has_next() const { return next_ < collection_->size(); }
    // Throws NoSuchElement past the end.
    std::shared_ptr<Observation> next();

  private:
    ObservationCollection::Ptr collection_;
    std::size_t next_ = 0;
};

}  // namespace tse::collections

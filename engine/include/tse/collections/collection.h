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
// (8 bytes each), longs and nulls when built from longs (a bit more per null flag), otherwise
// engine values.
class ValueColumn {
  public:
    ValueColumn() = default;
    explicit ValueColumn(std::vector<double> doubles) : doubles_(std::move(doubles)) {}
    explicit ValueColumn(std::vector<Value> values);
    // Longs, null where `nulls` is set; `nulls` is empty or one flag per long.
    ValueColumn(std::vector<long long> longs, std::vector<bool> nulls);

    void push_back(Value value);
    void reserve(std::size_t n);
    std::size_t size() const;
    Value at(std::size_t i) const;
    bool is_double() const { return form_ == Form::Doubles; }
    const std::vector<double> &doubles() const { return doubles_; }  // when is_double()
    ValueColumn permuted(const std::vector<std::size_t> &order) const;
    void shrink_to_fit();
    std::size_t held_bytes() const;

  private:
    enum class Form { Doubles, Longs, Generic };
    void make_generic();

    Form form_ = Form::Doubles;
    std::vector<double> doubles_;
    std::vector<long long> longs_;
    std::vector<bool> nulls_;
    std::vector<Value> values_;
};

inline std::size_t ValueColumn::size() const {
    switch (form_) {
        case Form::Doubles:
            return doubles_.size();
        case Form::Longs:
            return longs_.size();
        default:
            return values_.size();
    }
}

inline Value ValueColumn::at(std::size_t i) const {
    switch (form_) {
        case Form::Doubles:
            return Value(doubles_[i]);
        case Form::Longs:
            return !nulls_.empty() && nulls_[i] ? Value() : Value(longs_[i]);
        default:
            return values_[i];
    }
}

// A read-only run of ticks inside a collection's tick column.
class TickSpan {
  public:
    TickSpan(const long long *data, std::size_t size) : data_(data), size_(size) {}
    const long long *begin() const { return data_; }
    const long long *end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    long long operator[](std::size_t i) const { return data_[i]; }
    long long front() const { return data_[0]; }
    long long back() const { return data_[size_ - 1]; }
    bool operator==(const TickSpan &other) const;
    bool operator!=(const TickSpan &other) const { return !(*this == other); }

  private:
    const long long *data_;
    std::size_t size_;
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

    std::size_t size() const { return size_; }
    bool is_empty() const { return size_ == 0; }
    long long tick(std::size_t i) const { return ticks_[i]; }
    Value value(std::size_t i) const { return values_->at(i); }
    TickSpan ticks() const { return TickSpan(ticks_, size_); }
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
    // The ticks from position `from` on (shared), one per value: the ticks of a result that
    // drops the first observations.
    Ptr with_values_from(std::size_t from, ValueColumn values) const;

    // Same size, and pairwise the same ticks and equal values.
    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;  // "[(1,1),(1,3),(2,2)]"
    // Bytes of the tick and value columns.
    std::size_t held_bytes() const;

  private:
    ObservationCollection(std::shared_ptr<const std::vector<long long>> tick_column,
                          std::size_t from, std::shared_ptr<const ValueColumn> values,
                          std::shared_ptr<const TRS> trs)
        : tick_column_(std::move(tick_column)),
          ticks_(tick_column_->data() + from),
          size_(values->size()),
          values_(std::move(values)),
          trs_(std::move(trs)) {}

    std::size_t from() const { return static_cast<std::size_t>(ticks_ - tick_column_->data()); }

    // The ticks are `size_` entries of `tick_column_` from `ticks_` on, shared between the
    // collections derived from one another.
    std::shared_ptr<const std::vector<long long>> tick_column_;
    const long long *ticks_;
    std::size_t size_;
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

// engine/include/tse/collections/collection.h
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tse/core/time.h"
#include "tse/core/value.h"

namespace tse::collections {

// One observation: a time tick and a value. Equal when ticks and values are equal.
class Observation final : public Object {
  public:
    Observation(long long tick, Value value) : tick_(tick), value_(std::move(value)) {
        hold(value_, "Observation");
    }
    long long tick() const { return tick_; }
    const Value &value() const { return value_; }
    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;  // "(t,v)"

  private:
    long long tick_;
    Value value_;
};

// The level an observation puts around its value: readers of series values count it, so a
// value they give an observation nests at most kMaxNesting - kObservationLevel levels.
constexpr std::size_t kObservationLevel = 1;

class Windows;

// A read-only run of a column's entries (ticks, doubles).
template <class T>
class ColumnSpan {
  public:
    ColumnSpan(const T *data, std::size_t size) : data_(data), size_(size) {}
    const T *data() const { return data_; }
    const T *begin() const { return data_; }
    const T *end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T operator[](std::size_t i) const { return data_[i]; }
    T front() const { return data_[0]; }
    T back() const { return data_[size_ - 1]; }
    bool operator==(const ColumnSpan &other) const {
        return size_ == other.size_ && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const ColumnSpan &other) const { return !(*this == other); }

  private:
    const T *data_;
    std::size_t size_;
};
using TickSpan = ColumnSpan<long long>;
using DoubleSpan = ColumnSpan<double>;

// The values of a collection, in one column: plain doubles while every value is a double
// (8 bytes each), longs and nulls when built from longs (a bit more per null flag), otherwise
// engine values, or segments kept as windows of other collections (made one at a time when
// asked for). A collection may keep its doubles elsewhere and let its column view them; a copy
// of such a column holds its own doubles.
class ValueColumn {
  public:
    ValueColumn() = default;
    explicit ValueColumn(std::vector<double> doubles) : doubles_(std::move(doubles)) {}
    explicit ValueColumn(std::vector<Value> values);
    // Longs, null where `nulls` is set; `nulls` is empty or one flag per long.
    ValueColumn(std::vector<long long> longs, std::vector<bool> nulls);
    explicit ValueColumn(Windows windows);
    ValueColumn(const ValueColumn &other);
    ValueColumn(ValueColumn &&other) noexcept = default;
    ValueColumn &operator=(const ValueColumn &other);
    ValueColumn &operator=(ValueColumn &&other) noexcept = default;

    void push_back(Value value);
    // As push_back, for a value whose nesting the caller has counted already.
    void push_back(Value value, std::size_t depth);
    void reserve(std::size_t n);
    std::size_t size() const;
    Value at(std::size_t i) const;
    bool is_double() const { return form_ == Form::Doubles; }
    // The segments as windows, when the column keeps them so; else null.
    const Windows *windows() const { return form_ == Form::Windows ? windows_.get() : nullptr; }
    DoubleSpan doubles() const { return DoubleSpan(double_data(), size()); }  // when is_double()
    // The doubles when the column holds them itself; null when it views them.
    const std::vector<double> *own_doubles() const { return viewed_ ? nullptr : &doubles_; }
    ValueColumn permuted(const std::vector<std::size_t> &order) const;
    // The nesting of the deepest value (0 for numbers), or any depth beyond kMaxNesting; kept
    // as values are added, while they are at hand.
    std::size_t deepest() const;
    void shrink_to_fit();
    std::size_t held_bytes() const;

  private:
    friend class ObservationCollection;
    enum class Form { Doubles, Longs, Generic, Windows };
    // `n` doubles from `data` on, which the holder of the column keeps alive.
    static ValueColumn viewing(const double *data, std::size_t n);
    const double *double_data() const { return viewed_ ? viewed_ : doubles_.data(); }
    // Copies viewed doubles into the column's own, before a change.
    void own();
    void make_generic();
    Value window_at(std::size_t i) const;
    std::size_t window_count() const;

    Form form_ = Form::Doubles;
    std::vector<double> doubles_;
    const double *viewed_ = nullptr;  // the doubles, when viewed
    std::size_t viewed_size_ = 0;
    std::vector<long long> longs_;
    std::vector<bool> nulls_;
    std::vector<Value> values_;
    std::size_t deepest_ = 0;  // of `values_`
    std::shared_ptr<const Windows> windows_;
};

inline std::size_t ValueColumn::size() const {
    switch (form_) {
        case Form::Doubles:
            return viewed_ ? viewed_size_ : doubles_.size();
        case Form::Longs:
            return longs_.size();
        case Form::Windows:
            return window_count();
        default:
            return values_.size();
    }
}

inline Value ValueColumn::at(std::size_t i) const {
    switch (form_) {
        case Form::Doubles:
            return Value(double_data()[i]);
        case Form::Longs:
            return !nulls_.empty() && nulls_[i] ? Value() : Value(longs_[i]);
        case Form::Windows:
            return window_at(i);
        default:
            return values_[i];
    }
}

// An immutable collection of observations in tick order; equal ticks keep the order in which
// they were given. Look-ups answer an index, or nothing when no observation qualifies.
class ObservationCollection final : public Object,
                                    public std::enable_shared_from_this<ObservationCollection> {
    struct Made {  // lets only the class itself construct
        explicit Made() = default;
    };

  public:
    using Ptr = std::shared_ptr<ObservationCollection>;

    // Sorts stably by tick (no work when already sorted).
    static Ptr sorted(std::vector<long long> ticks, ValueColumn values,
                      std::shared_ptr<const TRS> trs = nullptr);
    // Copies of `n` ticks and their doubles, sorted as `sorted` does; in one allocation with
    // the collection when the ticks are in order.
    static Ptr copied(const long long *ticks, const double *doubles, std::size_t n,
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
    // Observations [from, to) under `trs`; they share this collection's columns when its
    // values are doubles.
    Ptr slice(std::size_t from, std::size_t to, std::shared_ptr<const TRS> trs) const;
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

    ObservationCollection(Made, std::shared_ptr<const TRS> trs) : trs_(std::move(trs)) {}
    ObservationCollection(const ObservationCollection &) = delete;
    ObservationCollection &operator=(const ObservationCollection &) = delete;

  private:
    // What keeps the ticks and the values alive for a collection sharing them.
    std::shared_ptr<const void> tick_keeper() const;
    std::shared_ptr<const ValueColumn> shared_values() const;
    // The ticks from `from` on (shared) with `values`.
    Ptr derived(std::size_t from, std::shared_ptr<const ValueColumn> values,
                std::shared_ptr<const TRS> trs) const;

    // The ticks are `size_` entries from `ticks_` on, kept alive by `tick_keeper_` and shared
    // between the collections derived from one another; the values likewise. A collection's
    // doubles may be viewed by `viewed_`, to which `values_` then points without owning it:
    // the doubles of a collection made by `copied`, which holds them and its ticks behind
    // itself in its allocation (`tick_keeper_` is null), or those of another collection, which
    // `value_keeper_` keeps alive.
    std::shared_ptr<const void> tick_keeper_;
    const long long *ticks_ = nullptr;
    std::size_t size_ = 0;
    std::shared_ptr<const ValueColumn> values_;
    std::shared_ptr<const void> value_keeper_;
    std::shared_ptr<const TRS> trs_;
    ValueColumn viewed_;
};

// Collects observations one at a time; `result` sorts them stably by tick. It counts the
// values added toward the nesting limit as the collection it makes will.
// Adds and results may come from several threads at once.
class CollectionBuilder final : public Object {
  public:
    void add(long long tick, Value value);
    // The collection of everything added so far; the builder stays usable.
    ObservationCollection::Ptr result() const;

  private:
    mutable std::mutex mutex_;
    std::vector<long long> ticks_;
    ValueColumn values_;
};

// An iterator over a collection, in collection order.
class CollectionIterator final : public Object {
  public:
    explicit CollectionIterator(ObservationCollection::Ptr c) : collection_(std::move(c)) {
        wrap(*collection_);
    }
    bool has_next() const { return next_ < collection_->size(); }
    // Throws NoSuchElement past the end.
    std::shared_ptr<Observation> next();

  private:
    ObservationCollection::Ptr collection_;
    std::size_t next_ = 0;
};

}  // namespace tse::collections

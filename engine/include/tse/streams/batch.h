// engine/include/tse/streams/batch.h
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/collections/windows.h"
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
// value is a double (engine values once one is not). A block of a collection of doubles is
// read in place until something changes it. Segments are kept as windows of collections while
// the batch holds nothing else, and made one by one only when asked for.
class Batch {
  public:
    // The observations before `end` and after the previous run all have `key`.
    struct Run {
        Key key;
        std::size_t end;
    };

    Batch() = default;
    explicit Batch(Items items);
    // Observations [from, to) of `c` under `key`, read in place when its values are doubles.
    static Batch of(const Key &key, collections::ObservationCollection::Ptr c, std::size_t from,
                    std::size_t to);

    std::size_t size() const { return viewed_ ? view_size_ : ticks_.size(); }
    bool empty() const { return size() == 0; }
    const std::vector<Run> &runs() const { return runs_; }
    // The ticks, valid until the batch changes.
    const long long *tick_data() const { return viewed_ ? view_ticks_ : ticks_.data(); }
    long long tick(std::size_t i) const { return tick_data()[i]; }
    Value value(std::size_t i) const {
        if (windowed_) return windows_.at(i);
        return generic_ ? values_[i] : Value(double_data()[i]);
    }
    // The values while every one is a double, valid until the batch changes; else nullptr.
    const double *doubles() const { return generic_ || windowed_ ? nullptr : double_data(); }

    void push_back(Item item);
    // A segment at `tick`: observations [from, to) of `base`, kept as a window.
    void push_window(const Key &key, long long tick,
                     const collections::ObservationCollection::Ptr &base, std::size_t from,
                     std::size_t to);
    // `count` segments of `width` observations of `base`, from `first` on, `step` apart, each
    // at the tick of its first observation.
    void push_windows(const Key &key, const collections::ObservationCollection::Ptr &base,
                      std::size_t first, std::size_t width, std::size_t step, std::size_t count);
    // One more observation of the last run's key.
    void extend_last_run(long long tick, Value value);
    void extend_last_run(long long tick, double value);
    // Observations [from, to) of `other`, all of key `key`; `other` may hold several keys.
    void append(const Key &key, const Batch &other, std::size_t from, std::size_t to);
    // Observations [from, to) of `other`, with their keys.
    void append(const Batch &other, std::size_t from, std::size_t to);
    // Everything of `other`, after what is here.
    void append(Batch &&other);
    void append(const Batch &other) { append(other, 0, other.size()); }
    // Drops the first `n` observations.
    void erase_front(std::size_t n);
    // Gives the observations `values` as their values, one for each.
    void replace_doubles(std::vector<double> values);
    // Keeps the observations whose entry in `kept` is not zero, one entry for each.
    void keep(const std::vector<char> &kept);
    void clear();

    // Row by row, for stages that work one observation at a time.
    Items items() const;
    // Observations [from, to) as a collection (they must be of one key).
    collections::ObservationCollection::Ptr collection(
        std::size_t from, std::size_t to, std::shared_ptr<const TRS> trs = nullptr) const;
    // The observations of each key, as collections under `trs`, in key order.
    std::map<Key, collections::ObservationCollection::Ptr> by_key(
        std::shared_ptr<const TRS> trs) const;

  private:
    const double *double_data() const { return viewed_ ? view_doubles_ : doubles_.data(); }
    void add_key(const Key &key, std::size_t n);
    void push_value(Value value);
    void make_generic();
    // Copies a block read in place into the batch's own columns, before a change.
    void own();

    std::vector<Run> runs_;
    std::vector<long long> ticks_;
    bool generic_ = false;
    std::vector<double> doubles_;  // while every value is a double
    std::vector<Value> values_;    // once one is not
    bool windowed_ = false;
    collections::Windows windows_;  // while every value is a window
    // A block read in place: `view_size_` observations of `viewed_`'s columns.
    collections::ObservationCollection::Ptr viewed_;
    const long long *view_ticks_ = nullptr;
    const double *view_doubles_ = nullptr;
    std::size_t view_size_ = 0;
};

}  // namespace tse::streams

// engine/src/streams/batch.cc
#include "tse/streams/batch.h"

#include <algorithm>

#include "tse/core/error.h"

namespace tse::streams {

using collections::ObservationCollection;
using collections::ValueColumn;
using collections::Windows;

// Stores a sequence of keyed observations as one tick array, a list of key runs and one set of
// values. The runs hold cumulative exclusive ends, and the values take one of four forms: a view
// into a shared collection, plain doubles, windows, or generic values. Methods that add
// observations first turn a view into owned arrays, then keep the compact form while the new value
// fits it and otherwise convert to generic values. Ticks, values and the last run's end must agree
// in length after each change.
Batch::Batch(Items items) {
    ticks_.reserve(items.size());
    for (Item &item : items) push_back(std::move(item));
}

Batch Batch::of(const Key &key, ObservationCollection::Ptr c, std::size_t from, std::size_t to) {
    Batch out;
    if (from >= to) return out;
    out.runs_.push_back({key, to - from});
    if (c->values().is_double()) {
        // These pointers look straight into the collection's arrays, so no observation is copied.
        // They stay valid because viewed_ shares ownership of the collection.
        out.view_ticks_ = c->ticks().data() + from;
        out.view_doubles_ = c->values().doubles().data() + from;
        out.view_size_ = to - from;
        out.viewed_ = std::move(c);
        return out;
    }
    out.ticks_.assign(c->ticks().begin() + from, c->ticks().begin() + to);
    out.generic_ = true;
    out.values_.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) out.values_.push_back(c->value(i));
    return out;
}

// Copies a view into owned vectors so that the batch can be changed without touching the shared
// collection. Does nothing on a batch that already owns its data.
void Batch::own() {
    if (!viewed_) return;
    ticks_.assign(view_ticks_, view_ticks_ + view_size_);
    doubles_.assign(view_doubles_, view_doubles_ + view_size_);
    // Let go only after both copies, because this may be the last owner of the arrays the view
    // points into.
    viewed_.reset();
    view_ticks_ = nullptr;
    view_doubles_ = nullptr;
    view_size_ = 0;
}

// Must run before the new ticks are stored, since the end is the current tick count plus n. With 3
// ticks held under key A, adding 2 more for A moves its end to 5, while adding 2 for B appends a
// run ending at 5.
void Batch::add_key(const Key &key, std::size_t n) {
    const std::size_t end = ticks_.size() + n;
    if (!runs_.empty() && runs_.back().key == key) {
        runs_.back().end = end;
    } else {
        runs_.push_back({key, end});
    }
}

// Turns windows or doubles into generic values, in order, and empties the old storage. A view must
// have been taken over by own() first, as its doubles are not looked at here.
void Batch::make_generic() {
    if (generic_) return;
    if (windowed_) {
        values_.reserve(windows_.size());
        for (std::size_t i = 0; i < windows_.size(); ++i) values_.push_back(windows_.at(i));
        windows_ = {};
        windowed_ = false;
    } else {
        // Reserving the capacity rather than the size carries over room that was set aside for
        // later values.
        values_.reserve(doubles_.capacity());
        for (double d : doubles_) values_.emplace_back(d);
        doubles_ = {};
    }
    generic_ = true;
}

// own() comes first because a view leaves ticks_ empty, and add_key would then compute the run's
// end from a count of zero.
void Batch::push_back(Item item) {
    own();
    add_key(item.key, 1);
    ticks_.push_back(item.tick);
    push_value(std::move(item.value));
}

void Batch::push_window(const Key &key, long long tick, const ObservationCollection::Ptr &base,
                        std::size_t from, std::size_t to) {
    // The compact window form needs a batch that is empty or already windowed. Otherwise the
    // segment is built as a value and goes through push_back, so one batch never mixes the two
    // forms.
    if (generic_ || (!empty() && !windowed_)) {
        push_back({key, tick, Windows::segment(*base, from, to)});
        return;
    }
    own();
    add_key(key, 1);
    ticks_.push_back(tick);
    windowed_ = true;
    windows_.push_back(base, from, to);
}

// Adds count windows of equal width whose starts lie step apart, each stamped with the tick of its
// first observation. With first 2, width 3, step 2 and count 2, the windows are [2, 5) and [4, 7),
// with the ticks at positions 2 and 4.
void Batch::push_windows(const Key &key, const ObservationCollection::Ptr &base, std::size_t first,
                         std::size_t width, std::size_t step, std::size_t count) {
    if (count == 0) return;
    if (generic_ || (!empty() && !windowed_)) {
        for (std::size_t i = 0; i < count; ++i, first += step)
            push_window(key, base->tick(first), base, first, first + width);
        return;
    }
    own();
    add_key(key, count);
    const long long *ticks = base->ticks().data();
    const std::size_t at = ticks_.size();
    ticks_.resize(at + count);
    for (std::size_t i = 0; i < count; ++i) ticks_[at + i] = ticks[first + i * step];
    windowed_ = true;
    windows_.push_regular(base, first, width, step, count);
}

// Adds an observation under the last run's key without comparing keys, so the caller must know
// that the key is unchanged.
void Batch::extend_last_run(long long tick, Value value) {
    TSE_CHECK(!runs_.empty(), "an empty batch has no run to extend");
    own();
    ticks_.push_back(tick);
    runs_.back().end = ticks_.size();
    push_value(std::move(value));
}

void Batch::extend_last_run(long long tick, double value) {
    // Only the plain double form is handled below. The other forms go through the general
    // overload, which converts windows to generic values when needed.
    if (generic_ || windowed_) return extend_last_run(tick, Value(value));
    TSE_CHECK(!runs_.empty(), "an empty batch has no run to extend");
    own();
    ticks_.push_back(tick);
    runs_.back().end = ticks_.size();
    doubles_.push_back(value);
}

// Stores just the value: the caller has already called own() and recorded the tick and the run.
// The first value that is not a double converts all earlier doubles, and any value pushed onto a
// windowed batch converts its windows.
void Batch::push_value(Value value) {
    if (!generic_ && !windowed_ && value.kind() == ValueKind::Double) {
        doubles_.push_back(value.as_double());
        return;
    }
    make_generic();
    values_.push_back(std::move(value));
}

void Batch::append(const Key &key, const Batch &other, std::size_t from, std::size_t to) {
    if (from >= to) return;
    own();
    // Read before the key and ticks go in, since the choice of form below depends on whether
    // anything was held beforehand.
    const bool was_empty = empty();
    add_key(key, to - from);
    const long long *ticks = other.tick_data();
    ticks_.insert(ticks_.end(), ticks + from, ticks + to);
    // Windows can be taken over as windows if this batch is windowed too, or was empty and not
    // already generic.
    if (other.windowed_ && (windowed_ || (was_empty && !generic_))) {
        windowed_ = true;
        windows_.append(other.windows_, from, to);
        return;
    }
    if (!generic_ && !windowed_ && !other.generic_ && !other.windowed_) {
        const double *doubles = other.double_data();
        doubles_.insert(doubles_.end(), doubles + from, doubles + to);
        return;
    }
    // The forms differ or one is generic, so values are read one at a time through value(),
    // whatever form the other batch has.
    make_generic();
    for (std::size_t i = from; i < to; ++i) values_.push_back(other.value(i));
}

void Batch::append(const Batch &other, std::size_t from, std::size_t to) {
    std::size_t start = 0;
    for (const Run &run : other.runs_) {
        if (start >= to) break;
        // Clips each run to the requested range. Runs ending at 3 and 7 with the range [2, 5) give
        // [2, 3) and [3, 5); a run wholly before the range gives an empty one, which the keyed
        // overload ignores.
        append(run.key, other, std::max(start, from), std::min(run.end, to));
        start = run.end;
    }
}

void Batch::append(Batch &&other) {
    if (empty()) {
        // Swapping lets an empty batch take over a view or any other form as it is. The other
        // batch is then cleared, which also resets form flags it received from this one. In the
        // other branch the source is copied and keeps its contents.
        std::swap(*this, other);
        other.clear();
    } else {
        append(static_cast<const Batch &>(other));
    }
}

void Batch::erase_front(std::size_t n) {
    if (n == 0) return;
    if (n >= size()) {
        clear();
        return;
    }
    if (viewed_) {
        // A view is shortened by moving its start, which leaves the shared collection as it was.
        view_ticks_ += n;
        view_doubles_ += n;
        view_size_ -= n;
    } else {
        ticks_.erase(ticks_.begin(), ticks_.begin() + n);
        if (windowed_) {
            windows_.erase_front(n);
        } else if (generic_) {
            values_.erase(values_.begin(), values_.begin() + n);
        } else {
            doubles_.erase(doubles_.begin(), doubles_.begin() + n);
        }
    }
    // Removes the runs that lie wholly in the erased part and shifts the remaining ends. With ends
    // 3 and 7 and n = 4, the first run goes and the second ends at 3. The loop stops in time
    // because n is below the size here.
    std::size_t dropped = 0;
    while (runs_[dropped].end <= n) ++dropped;
    runs_.erase(runs_.begin(), runs_.begin() + dropped);
    for (Run &run : runs_) run.end -= n;
}

// Swaps in new values while keeping ticks and keys, so the count must match exactly. For a view
// just the ticks are copied, as its doubles are about to be replaced.
void Batch::replace_doubles(std::vector<double> values) {
    TSE_CHECK(values.size() == size(), "a batch of ", size(), " observations given ", values.size(),
              " values");
    if (viewed_) {
        ticks_.assign(view_ticks_, view_ticks_ + view_size_);
        viewed_.reset();
        view_ticks_ = nullptr;
        view_doubles_ = nullptr;
        view_size_ = 0;
    }
    doubles_ = std::move(values);
    values_ = {};
    windows_ = {};
    windowed_ = false;
    generic_ = false;
}

void Batch::keep(const std::vector<char> &kept) {
    TSE_CHECK(kept.size() == size(), "a batch of ", size(), " observations given ", kept.size(),
              " choices");
    own();
    // The compaction below moves generic values or doubles, so windows are converted first.
    if (windowed_) make_generic();
    std::vector<Run> runs;
    std::size_t out = 0, i = 0;
    for (const Run &run : runs_) {
        for (; i < run.end; ++i) {
            if (!kept[i]) continue;
            // out never passes i, so a write cannot hit an element still to be read. Skipping the
            // equal case avoids moving a value onto itself.
            if (out != i) {
                ticks_[out] = ticks_[i];
                if (generic_) {
                    values_[out] = std::move(values_[i]);
                } else {
                    doubles_[out] = doubles_[i];
                }
            }
            ++out;
        }
        // A run with no survivors is left out, which can bring two runs of one key together. Runs
        // A, B, A with all of B dropped become a single A run.
        if (out > (runs.empty() ? 0 : runs.back().end)) {
            if (!runs.empty() && runs.back().key == run.key) {
                runs.back().end = out;
            } else {
                runs.push_back({run.key, out});
            }
        }
    }
    runs_.swap(runs);
    ticks_.resize(out);
    if (generic_) {
        values_.resize(out);
    } else {
        doubles_.resize(out);
    }
}

void Batch::clear() {
    viewed_.reset();
    view_ticks_ = nullptr;
    view_doubles_ = nullptr;
    view_size_ = 0;
    runs_.clear();
    ticks_.clear();
    doubles_.clear();
    values_.clear();
    windows_ = {};
    windowed_ = false;
    generic_ = false;
}

Items Batch::items() const {
    Items out;
    out.reserve(size());
    std::size_t i = 0;
    for (const Run &run : runs_)
        for (; i < run.end; ++i) out.push_back({run.key, tick(i), value(i)});
    return out;
}

ObservationCollection::Ptr Batch::collection(std::size_t from, std::size_t to,
                                             std::shared_ptr<const TRS> trs) const {
    if (viewed_) {
        // Recovers where the view starts in its collection, so positions can be passed on to
        // slice. A view starting at 10 turns the range [2, 5) into [12, 15).
        const std::size_t at = static_cast<std::size_t>(view_ticks_ - viewed_->ticks().data());
        return viewed_->slice(at + from, at + to, std::move(trs));
    }
    if (windowed_) {
        collections::Windows part;
        part.append(windows_, from, to);
        return ObservationCollection::sorted(
            std::vector<long long>(tick_data() + from, tick_data() + to),
            ValueColumn(std::move(part)), std::move(trs));
    }
    if (!generic_)
        return ObservationCollection::copied(tick_data() + from, double_data() + from, to - from,
                                             std::move(trs));
    return ObservationCollection::sorted(
        std::vector<long long>(tick_data() + from, tick_data() + to),
        ValueColumn(std::vector<Value>(values_.begin() + from, values_.begin() + to)),
        std::move(trs));
}

std::map<Key, ObservationCollection::Ptr> Batch::by_key(std::shared_ptr<const TRS> trs) const {
    std::map<Key, ObservationCollection::Ptr> out;
    // A single run covers the whole batch, so it is handed to collection() directly, and a view
    // can be sliced instead of copied.
    if (runs_.size() == 1) {
        out.emplace(runs_.front().key, collection(0, size(), std::move(trs)));
        return out;
    }
    std::map<Key, Batch> parts;
    std::size_t from = 0;
    for (const Run &run : runs_) {
        // A key may come back in several runs, and appending them in turn keeps its observations
        // in batch order.
        parts[run.key].append(run.key, *this, from, run.end);
        from = run.end;
    }
    for (const auto &[key, part] : parts) out.emplace(key, part.collection(0, part.size(), trs));
    return out;
}

}  // namespace tse::streams

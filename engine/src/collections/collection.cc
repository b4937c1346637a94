// engine/src/collections/collection.cc
#include "tse/collections/collection.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <numeric>

#include "tse/collections/windows.h"
#include "tse/core/error.h"
#include "tse/core/value_text.h"

namespace tse::collections {

namespace {

// Allocates what it is asked for and `tail` bytes more behind it, in one block; `*at` gets the
// address of those bytes.
template <class T>
struct TailAllocator {
    using value_type = T;

    // `std::allocate_shared` rebinds the allocator to its own block type through the converting
    // constructor below, so both fields travel along and `at` still points at the caller's
    // variable.
    TailAllocator(std::size_t tail, char **at) : tail(tail), at(at) {}
    template <class U>
    TailAllocator(const TailAllocator<U> &other) : tail(other.tail), at(other.at) {}

    T *allocate(std::size_t n) {
        constexpr std::size_t align = alignof(std::max_align_t);
        // Rounds the front part up to the strictest fundamental alignment, so the tail can hold
        // long longs and doubles: with an alignment of 16, 100 bytes become (100 + 15) / 16 * 16 =
        // 112 and the tail starts at byte 112.
        const std::size_t head = (n * sizeof(T) + align - 1) / align * align;
        char *block = static_cast<char *>(::operator new(head + tail));
        *at = block + head;
        return reinterpret_cast<T *>(block);
    }
    void deallocate(T *p, std::size_t) { ::operator delete(p); }
    // Any one frees what another allocated.
    template <class U>
    bool operator==(const TailAllocator<U> &) const {
        return true;
    }
    template <class U>
    bool operator!=(const TailAllocator<U> &) const {
        return false;
    }

    std::size_t tail;
    char **at;
};

// A collection counts one level above its deepest value toward the nesting limit: printing,
// comparing and freeing it walk its values.
ObservationCollection::Ptr counted(ObservationCollection::Ptr c, std::size_t deepest_value) {
    c->hold_depth(deepest_value, "collection");
    return c;
}

}  // namespace

bool Observation::equals(const Object &other) const {
    auto *o = dynamic_cast<const Observation *>(&other);
    return o && o->tick_ == tick_ && o->value_ == value_;
}

std::size_t Observation::hash() const {
    return std::hash<long long>{}(tick_)*1000003u ^ value_.hash();
}

std::string Observation::text() const {
    return "(" + std::to_string(tick_) + "," + value_text(value_) + ")";
}

namespace {

// How deeply `value` nests; only containers and engine objects nest, so plain values cost a
// test or two.
std::size_t depth_of(const Value &value) {
    const ValueKind kind = value.kind();
    const bool nests =
        kind == ValueKind::List || kind == ValueKind::Record || kind == ValueKind::Handle;
    return nests ? nesting_of(value) : 0;
}

}  // namespace

ValueColumn::ValueColumn(std::vector<Value> values) {
    // `all_of` is true for an empty list, so a column without values starts as plain doubles; a
    // single null or long among the values is enough for the generic form.
    const bool all_double = std::all_of(
        values.begin(), values.end(), [](const Value &v) { return v.kind() == ValueKind::Double; });
    if (all_double) {
        doubles_.reserve(values.size());
        for (const Value &v : values) doubles_.push_back(v.as_double());
    } else {
        form_ = Form::Generic;
        for (const Value &v : values) deepest_ = std::max(deepest_, depth_of(v));
        values_ = std::move(values);
    }
}

ValueColumn::ValueColumn(std::vector<long long> longs, std::vector<bool> nulls)
    : form_(Form::Longs), longs_(std::move(longs)), nulls_(std::move(nulls)) {
    TSE_CHECK(nulls_.empty() || nulls_.size() == longs_.size(), "a long column needs no null ",
              "flags or one per value (", nulls_.size(), " flags, ", longs_.size(), " values)");
}

ValueColumn::ValueColumn(Windows windows)
    : form_(Form::Windows), windows_(std::make_shared<const Windows>(std::move(windows))) {}

Value ValueColumn::window_at(std::size_t i) const { return windows_->at(i); }

std::size_t ValueColumn::window_count() const { return windows_->size(); }

// A copy owns its doubles: where the other column views memory, that stretch is copied into
// `doubles_` and the view fields stay at their defaults, so the copy may outlive the memory.
ValueColumn::ValueColumn(const ValueColumn &other)
    : form_(other.form_),
      doubles_(other.viewed_
                   ? std::vector<double>(other.viewed_, other.viewed_ + other.viewed_size_)
                   : other.doubles_),
      longs_(other.longs_),
      nulls_(other.nulls_),
      values_(other.values_),
      deepest_(other.deepest_),
      windows_(other.windows_) {}

ValueColumn &ValueColumn::operator=(const ValueColumn &other) {
    // Builds the copy first and then moves it in, so a failed allocation leaves this column as it
    // was. The temporary selects the move assignment; without one this line would call itself
    // endlessly.
    if (this != &other) *this = ValueColumn(other);
    return *this;
}

// Nothing is copied: `data` must stay alive and in place for as long as the column reads it, or
// until `own` has taken the values over.
ValueColumn ValueColumn::viewing(const double *data, std::size_t n) {
    ValueColumn out;
    out.viewed_ = data;
    out.viewed_size_ = n;
    return out;
}

void ValueColumn::own() {
    if (!viewed_) return;
    doubles_.assign(viewed_, viewed_ + viewed_size_);
    viewed_ = nullptr;
    viewed_size_ = 0;
}

// The old form has to stay readable until the last value is converted: `deepest` goes by `form_`
// and the loop reads through `at`, so the new values are gathered aside and `form_` changes last.
void ValueColumn::make_generic() {
    own();
    deepest_ = deepest();  // a column of segments holds their depth
    std::vector<Value> values;
    // Carries an earlier `reserve` over: after `reserve(1000)` on an empty column, a first text
    // value converts it and still finds room for 1000 values.
    values.reserve(std::max(doubles_.capacity(), longs_.capacity()));
    for (std::size_t i = 0; i < size(); ++i) values.push_back(at(i));
    doubles_ = {};
    longs_ = {};
    nulls_ = {};
    values_ = std::move(values);
    windows_.reset();
    form_ = Form::Generic;
}

// The depth is measured while `value` still has its contents, before the move into the other
// overload.
void ValueColumn::push_back(Value value) {
    const std::size_t depth = depth_of(value);
    push_back(std::move(value), depth);
}

void ValueColumn::push_back(Value value, std::size_t depth) {
    own();
    if (form_ == Form::Doubles && value.kind() == ValueKind::Double) {
        doubles_.push_back(value.as_double());
        return;
    }
    // The first value that does not fit turns the whole column generic: 1.5, 2.5 and then a text
    // become three generic values. A long does so too, even on a column of longs.
    if (form_ != Form::Generic) make_generic();
    deepest_ = std::max(deepest_, depth);
    values_.push_back(std::move(value));
}

void ValueColumn::reserve(std::size_t n) {
    own();
    switch (form_) {
        case Form::Doubles:
            doubles_.reserve(n);
            break;
        case Form::Longs:
            longs_.reserve(n);
            break;
        default:
            values_.reserve(n);
    }
}

std::size_t ValueColumn::deepest() const {
    if (form_ == Form::Windows) return windows_->deepest();
    return form_ == Form::Generic ? deepest_ : 0;
}

// `order` lists source positions, one per result value, and may leave some out: values a, b, c
// with the order 2, 0 give c, a. The caller must keep the positions in range.
ValueColumn ValueColumn::permuted(const std::vector<std::size_t> &order) const {
    ValueColumn out;
    out.form_ = form_;
    switch (form_) {
        case Form::Doubles:
            out.doubles_.reserve(order.size());
            for (std::size_t i : order) out.doubles_.push_back(double_data()[i]);
            break;
        case Form::Longs:
            out.longs_.reserve(order.size());
            for (std::size_t i : order) out.longs_.push_back(longs_[i]);
            if (!nulls_.empty()) {
                out.nulls_.reserve(order.size());
                for (std::size_t i : order) out.nulls_.push_back(nulls_[i]);
            }
            break;
        case Form::Windows:
            out.windows_ = std::make_shared<const Windows>(windows_->permuted(order));
            break;
        default:
            out.values_.reserve(order.size());
            for (std::size_t i : order) out.values_.push_back(values_[i]);
            // An upper bound: `slice` may pass an order that leaves the deepest value out, and the
            // exact depth would need another walk over the values.
            out.deepest_ = deepest_;
    }
    return out;
}

void ValueColumn::shrink_to_fit() {
    doubles_.shrink_to_fit();
    longs_.shrink_to_fit();
    nulls_.shrink_to_fit();
    values_.shrink_to_fit();
}

std::size_t ValueColumn::held_bytes() const {
    // A view counts the doubles it looks at although it does not own them, and null flags are
    // packed eight to a byte. What generic values hold outside their own slots is not counted.
    return (doubles_.capacity() + viewed_size_) * sizeof(double) +
           longs_.capacity() * sizeof(long long) + nulls_.capacity() / 8 +
           values_.capacity() * sizeof(Value) + (windows_ ? windows_->held_bytes() : 0);
}

ObservationCollection::Ptr ObservationCollection::sorted(std::vector<long long> ticks,
                                                         ValueColumn values,
                                                         std::shared_ptr<const TRS> trs) {
    TSE_CHECK(ticks.size() == values.size(), "a collection needs one value per tick (",
              ticks.size(), " ticks, ", values.size(), " values)");
    if (!std::is_sorted(ticks.begin(), ticks.end())) {
        std::vector<std::size_t> order(ticks.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Sorts positions, so one order serves ticks and values. Stability keeps equal ticks as
        // given: ticks 5, 3, 5 with values a, b, c give the order 1, 0, 2, hence 3, 5, 5 with b,
        // a, c.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return ticks[a] < ticks[b]; });
        std::vector<long long> sorted_ticks;
        sorted_ticks.reserve(ticks.size());
        for (std::size_t i : order) sorted_ticks.push_back(ticks[i]);
        ticks = std::move(sorted_ticks);
        values = values.permuted(order);
    }
    ticks.shrink_to_fit();
    values.shrink_to_fit();
    auto kept = std::make_shared<const std::vector<long long>>(std::move(ticks));
    auto out = std::make_shared<ObservationCollection>(Made{}, std::move(trs));
    // Points into the vector's heap buffer, which stays in place when `kept` itself is moved into
    // the keeper below.
    out->ticks_ = kept->data();
    out->size_ = kept->size();
    out->tick_keeper_ = std::move(kept);
    const std::size_t deepest = values.deepest();
    out->values_ = std::make_shared<const ValueColumn>(std::move(values));
    return counted(std::move(out), deepest);
}

ObservationCollection::Ptr ObservationCollection::copied(const long long *ticks,
                                                         const double *doubles, std::size_t n,
                                                         std::shared_ptr<const TRS> trs) {
    if (!std::is_sorted(ticks, ticks + n))
        return sorted(std::vector<long long>(ticks, ticks + n),
                      ValueColumn(std::vector<double>(doubles, doubles + n)), std::move(trs));
    char *tail = nullptr;
    // One allocation holds the control block, the collection, n ticks and n doubles. `tail` is set
    // inside `allocate`, so it is valid once this call returns.
    auto out = std::allocate_shared<ObservationCollection>(
        TailAllocator<ObservationCollection>(n * (sizeof(long long) + sizeof(double)), &tail),
        Made{}, std::move(trs));
    auto *own_ticks = reinterpret_cast<long long *>(tail);
    // The doubles follow the ticks directly: for n = 3 the ticks take bytes 0 to 23 of the tail
    // and the doubles bytes 24 to 47.
    auto *own_doubles = reinterpret_cast<double *>(own_ticks + n);
    std::copy_n(ticks, n, own_ticks);
    std::copy_n(doubles, n, own_doubles);
    out->ticks_ = own_ticks;
    out->size_ = n;
    out->viewed_ = ValueColumn::viewing(own_doubles, n);
    // Not owning: the column lies in the collection itself.
    out->values_ =
        std::shared_ptr<const ValueColumn>(std::shared_ptr<const ValueColumn>(), &out->viewed_);
    return counted(std::move(out), 0);
}

ObservationCollection::Ptr ObservationCollection::empty(std::shared_ptr<const TRS> trs) {
    return sorted({}, ValueColumn(), std::move(trs));
}

std::shared_ptr<Observation> ObservationCollection::observation(std::size_t i) const {
    return std::make_shared<Observation>(tick(i), value(i));
}

bool ObservationCollection::contains(long long t) const {
    return std::binary_search(ticks_, ticks_ + size_, t);
}

// Gives the first of equal ticks: in 10, 20, 20, 30, `ceiling(20)` is 1, while `higher(20)` skips
// the equal ones and is 3.
std::optional<std::size_t> ObservationCollection::ceiling(long long t) const {
    auto it = std::lower_bound(ticks_, ticks_ + size_, t);
    if (it == ticks_ + size_) return std::nullopt;
    return static_cast<std::size_t>(it - ticks_);
}

std::optional<std::size_t> ObservationCollection::higher(long long t) const {
    auto it = std::upper_bound(ticks_, ticks_ + size_, t);
    if (it == ticks_ + size_) return std::nullopt;
    return static_cast<std::size_t>(it - ticks_);
}

// Steps back from the first tick above `t`, so it gives the last of equal ticks: in 10, 20, 20,
// 30, `floor(20)` is 2 and `lower(20)` is 0. At the very front there is nothing to step back to,
// and the subtraction would wrap.
std::optional<std::size_t> ObservationCollection::floor(long long t) const {
    auto it = std::upper_bound(ticks_, ticks_ + size_, t);
    if (it == ticks_) return std::nullopt;
    return static_cast<std::size_t>(it - ticks_) - 1;
}

std::optional<std::size_t> ObservationCollection::lower(long long t) const {
    auto it = std::lower_bound(ticks_, ticks_ + size_, t);
    if (it == ticks_) return std::nullopt;
    return static_cast<std::size_t>(it - ticks_) - 1;
}

std::optional<std::size_t> ObservationCollection::first() const {
    if (is_empty()) return std::nullopt;
    return std::size_t{0};
}

std::optional<std::size_t> ObservationCollection::last() const {
    if (is_empty()) return std::nullopt;
    return size() - 1;
}

// Returns what must stay alive for `ticks_` to be valid. An existing keeper is passed on as it is,
// so a slice of a slice refers straight to the first owner; without one the ticks lie in this
// collection's own block, and the collection itself is held.
std::shared_ptr<const void> ObservationCollection::tick_keeper() const {
    if (tick_keeper_) return tick_keeper_;
    return shared_from_this();
}

// When the column lies in the collection itself, `values_` owns nothing and a plain copy of it
// would dangle once the collection is gone. The aliasing pointer returned instead points at the
// column but keeps the whole collection alive.
std::shared_ptr<const ValueColumn> ObservationCollection::shared_values() const {
    if (values_.get() != &viewed_) return values_;
    return std::shared_ptr<const ValueColumn>(shared_from_this(), &viewed_);
}

// Shares the ticks from `from` on. The size comes from `values`, so the caller must make sure that
// many ticks follow `from`; counting the depth is left to the caller too.
ObservationCollection::Ptr ObservationCollection::derived(std::size_t from,
                                                          std::shared_ptr<const ValueColumn> values,
                                                          std::shared_ptr<const TRS> trs) const {
    auto out = std::make_shared<ObservationCollection>(Made{}, std::move(trs));
    out->tick_keeper_ = tick_keeper();
    out->ticks_ = ticks_ + from;
    out->size_ = values->size();
    out->values_ = std::move(values);
    return out;
}

ObservationCollection::Ptr ObservationCollection::slice(std::size_t from, std::size_t to,
                                                        std::shared_ptr<const TRS> trs) const {
    TSE_CHECK(from <= to && to <= size_, "slice [", from, ", ", to, ") of a collection of ", size_);
    // Other forms are not viewed but copied: the range from 2 to 5 gives the order 2, 3, 4. The
    // ticks are in order already, so `sorted` does not sort again.
    if (!values_->is_double()) {
        std::vector<std::size_t> order(to - from);
        std::iota(order.begin(), order.end(), from);
        return sorted(std::vector<long long>(ticks_ + from, ticks_ + to), values_->permuted(order),
                      std::move(trs));
    }
    // Doubles are shared, so the cost does not grow with the length; in return even a short slice
    // keeps the source's memory alive through the two keepers, which the bare pointers set here
    // depend on.
    auto out = std::make_shared<ObservationCollection>(Made{}, std::move(trs));
    out->tick_keeper_ = tick_keeper();
    out->ticks_ = ticks_ + from;
    out->size_ = to - from;
    out->value_keeper_ = shared_values();
    out->viewed_ = ValueColumn::viewing(values_->doubles().data() + from, to - from);
    // Without an owner, as in `copied`: a pointer sharing ownership of the collection would make
    // it hold itself, and it would not be freed.
    out->values_ =
        std::shared_ptr<const ValueColumn>(std::shared_ptr<const ValueColumn>(), &out->viewed_);
    return counted(std::move(out), 0);
}

ObservationCollection::Ptr ObservationCollection::with_trs(std::shared_ptr<const TRS> trs) const {
    // The same values: as deep as this collection, one level above them.
    return counted(derived(0, shared_values(), std::move(trs)), nesting() - 1);
}

ObservationCollection::Ptr ObservationCollection::with_values(ValueColumn values) const {
    return with_values_from(0, std::move(values));
}

ObservationCollection::Ptr ObservationCollection::with_values_from(std::size_t from,
                                                                   ValueColumn values) const {
    // `from` is tested first, since `size() - from` would wrap beyond the end. With 5 ticks and
    // `from` 2, exactly 3 values are needed; for `from` 7 the `min` makes the message say 0 ticks.
    if (from > size() || values.size() != size() - from)
        fail(ErrorKind::IllegalState, "with_values: ", values.size(), " values for ",
             size() - std::min(from, size()), " ticks");
    values.shrink_to_fit();
    const std::size_t deepest = values.deepest();
    return counted(derived(from, std::make_shared<const ValueColumn>(std::move(values)), trs_),
                   deepest);
}

bool ObservationCollection::equals(const Object &other) const {
    auto *o = dynamic_cast<const ObservationCollection *>(&other);
    if (o == nullptr || o->size() != size() || o->ticks() != ticks()) return false;
    if (values_->is_double() && o->values_->is_double()) {
        const DoubleSpan a = values_->doubles(), b = o->values_->doubles();
        // Two NaNs at the same place count as equal, which plain `==` denies; otherwise a
        // collection of doubles holding a NaN would not equal itself. The TRS takes no part in the
        // comparison.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (a[i] != a[i] && b[i] != b[i]))) return false;
        return true;
    }
    for (std::size_t i = 0; i < size(); ++i)
        if (value(i) != o->value(i)) return false;
    return true;
}

std::size_t ObservationCollection::hash() const {
    std::size_t h = size();
    for (std::size_t i = 0; i < size(); ++i) h = h * 1000003u ^ (tick(i) + 31 * value(i).hash());
    return h;
}

std::string ObservationCollection::text() const {
    std::string out = "[";
    for (std::size_t i = 0; i < size(); ++i) {
        if (i) out += ",";
        out += "(" + std::to_string(tick(i)) + "," + value_text(value(i)) + ")";
    }
    return out + "]";
}

std::size_t ObservationCollection::held_bytes() const {
    return size_ * sizeof(long long) + values_->held_bytes();
}

void CollectionBuilder::add(long long tick, Value value) {
    // Measured before the lock is taken, as walking a nested value touches nothing of the builder.
    const std::size_t depth = depth_of(value);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Comes before both appends, so a value refused for its depth leaves ticks and values at the
    // same length.
    hold_depth(depth, "ObservationCollectionBuilder.add");
    ticks_.push_back(tick);
    values_.push_back(std::move(value), depth);
}

// Copies under the lock and sorts after it, so other threads can go on adding meanwhile and the
// builder stays usable. Both copies are taken under one lock, or a tick could appear without its
// value.
ObservationCollection::Ptr CollectionBuilder::result() const {
    std::vector<long long> ticks;
    ValueColumn values;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ticks = ticks_;
        values = values_;
    }
    return ObservationCollection::sorted(std::move(ticks), std::move(values));
}

std::shared_ptr<Observation> CollectionIterator::next() {
    if (!has_next()) {
        fail(ErrorKind::NoSuchElement, "iterator.next: no observation after the ",
             collection_->size(), " of the collection");
    }
    return collection_->observation(next_++);
}

}  // namespace tse::collections

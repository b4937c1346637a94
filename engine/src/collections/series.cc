// engine/src/collections/series.cc
#include "tse/collections/series.h"

#include <algorithm>
#include <cmath>

#include "tse/core/cancel.h"
#include "tse/core/error.h"

namespace tse::collections {

namespace {

// The observations at positions[from, to), as a collection.
ObservationCollection::Ptr pick(const ObservationCollection &c,
                                const std::vector<std::size_t> &positions, std::size_t from,
                                std::size_t to) {
    // Needs from <= to, because the difference is unsigned. Equal bounds give an empty collection.
    std::vector<long long> ticks;
    ticks.reserve(to - from);
    ValueColumn values;
    values.reserve(to - from);
    for (std::size_t k = from; k < to; ++k) {
        ticks.push_back(c.tick(positions[k]));
        values.push_back(c.value(positions[k]));
    }
    return ObservationCollection::sorted(std::move(ticks), std::move(values));
}

}  // namespace

// Accepts a Long as it is and a Double that holds a whole number: 5.0 gives 5, while 5.5 and every
// other kind give nothing.
std::optional<long long> integral_tick(const Value &answer) {
    if (answer.kind() == ValueKind::Long) return answer.as_long();
    if (answer.kind() == ValueKind::Double) {
        const double d = answer.as_double();
        // The bound lies just under 2^63, about 9.223e18, so the cast cannot overflow. Infinities
        // and NaN are turned away first.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
    }
    return std::nullopt;
}

Series::Ptr Series::of(ObservationCollection::Ptr observations, std::shared_ptr<const TRS> trs) {
    // Null observations stand for an empty collection, and a null trs is taken from the
    // observations, so both are settled before the series is built.
    if (!observations) observations = ObservationCollection::empty();
    if (!trs) trs = observations->trs();
    // The comparison is by pointer, so an equal but separate object also leads to with_trs.
    if (observations->trs() != trs) observations = observations->with_trs(trs);
    // The observations are passed without a move, because wrap still needs them on the next step.
    Ptr series(new Series(observations, nullptr, std::move(trs)));
    series->wrap(*observations);
    return series;
}

Series::Ptr Series::from_reader(std::shared_ptr<Reader> reader, std::shared_ptr<const TRS> trs) {
    TSE_CHECK(reader != nullptr, "a reader series needs a reader");
    return Ptr(new Series(nullptr, std::move(reader), std::move(trs)));
}

Series::Ptr Series::live(std::shared_ptr<LiveSource> source) {
    TSE_CHECK(source != nullptr, "a live series needs a source");
    // All three constructor arguments are null here. That works because collect tests live_ before
    // it looks at the observations or the reader.
    Ptr series(new Series(nullptr, nullptr, nullptr));
    series->live_ = std::move(source);
    return series;
}

Series::Ptr Series::from_list(const List &values, const std::shared_ptr<Function> &tick_of,
                              std::shared_ptr<const TRS> trs) {
    std::vector<long long> ticks;
    ticks.reserve(values.size());
    ValueColumn column;
    column.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Without a tick function the position serves as the tick: 0, 1, 2 and so on.
        long long tick = static_cast<long long>(i);
        if (tick_of) {
            const Value t = (*tick_of)(List{values[i]});
            const std::optional<long long> answered = integral_tick(t);
            if (!answered) {
                fail(ErrorKind::IllegalArgument, "TimeSeries.list: the tick function gave ",
                     value_kind_name(t.kind()), " for element ", i, ", not an integer");
            }
            tick = *answered;
        }
        ticks.push_back(tick);
        column.push_back(values[i]);
    }
    return of(ObservationCollection::sorted(std::move(ticks), std::move(column), trs), trs);
}

// The caller must hold the lock, and holds it again on a normal return, with reading_ false. A
// thread that is itself the current reader gets an error, since it would otherwise wait for its
// own read to end.
void Series::await_turn(std::unique_lock<std::mutex> &lock) const {
    if (reading_ && reader_thread_ == std::this_thread::get_id()) {
        fail(ErrorKind::IllegalState,
             "TimeSeries: the series is being read by the call that asks for it (a reader or "
             "timestamp function that reads its own series)");
    }
    // In slices, so that a wait for another thread's long read can be interrupted.
    constexpr std::chrono::milliseconds kSlice{50};
    while (reading_) {
        // The wait releases the mutex while it sleeps. It returns true once the read is over and
        // false when the slice ran out with the read still going.
        if (read_done_.wait_for(lock, kSlice, [&] { return !reading_; })) break;
        // The lock is dropped during the cancellation check so that the reading thread can finish
        // meanwhile. The loop then tests reading_ again, as it may have changed.
        lock.unlock();
        check_cancelled();
        lock.lock();
    }
}

void Series::start_reading() const {
    // Must run under mutex_, in the same locked stretch as await_turn, or two threads could both
    // become the reader.
    reading_ = true;
    reader_thread_ = std::this_thread::get_id();
}

void Series::end_reading() const {
    // Takes the mutex itself, so callers must not hold it. All waiters are woken, and each one
    // checks reading_ again under the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = false;
    reader_thread_ = std::thread::id();
    read_done_.notify_all();
}

ObservationCollection::Ptr Series::take_live() const {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        await_turn(lock);
        start_reading();
    }
    // The destructor ends the read on both paths, a normal return and an exception from take.
    // Otherwise later callers would wait on a read that never ends.
    struct Done {
        const Series &s;
        ~Done() { s.end_reading(); }
    } done{*this};
    return live_->take();
}

ObservationCollection::Ptr Series::collect() const {
    if (live_) return take_live();
    std::shared_ptr<Reader> reader;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        await_turn(lock);
        // A thread that waited for another one's read finds the result here and does not run the
        // reader again.
        if (observations_) return observations_;
        // The reader is called outside the lock, so waiting threads can still wake to check for
        // cancellation, and a reader that asks for its own series is caught by await_turn instead
        // of deadlocking.
        reader = reader_;
        start_reading();
    }
    ObservationCollection::Ptr read;
    try {
        const List items = reader->read();
        std::vector<long long> ticks;
        ValueColumn values;
        ticks.reserve(items.size());
        values.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Value &item = items[i];
            auto *o = item.kind() == ValueKind::Handle
                          ? dynamic_cast<const Observation *>(item.as_handle().get())
                          : nullptr;
            if (o == nullptr) {
                fail(ErrorKind::IllegalArgument, "TimeSeries.reader: element ", i,
                     " of what the reader gave is a ", value_kind_name(item.kind()),
                     ", not an observation");
            }
            ticks.push_back(o->tick());
            values.push_back(o->value());
        }
        read = ObservationCollection::sorted(std::move(ticks), std::move(values), trs_);
    } catch (...) {
        // After a failure the reader stays in place and no observations are stored, so the next
        // collect tries again.
        end_reading();
        throw;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The result is stored before end_reading wakes the waiters, so they see it at once. The
        // reader has done its work and is released.
        observations_ = read;
        reader_.reset();
    }
    end_reading();
    return read;
}

Series::Ptr Series::with_trs(std::shared_ptr<const TRS> trs) const {
    // This reads the series now, so a reader runs here at the latest and a live source is taken
    // from.
    return of(collect()->with_trs(trs), trs);
}

Series::Ptr Series::derived(std::vector<long long> ticks, ValueColumn values) const {
    return of(ObservationCollection::sorted(std::move(ticks), std::move(values), trs_), trs_);
}

Series::Ptr Series::map(Function &f) const {
    const auto c = collect();
    ValueColumn values;
    values.reserve(c->size());
    // The function is called once per value, in tick order. The ticks stay as they are, since only
    // the values are replaced.
    for (std::size_t i = 0; i < c->size(); ++i) values.push_back(f(List{c->value(i)}));
    return of(c->with_values(std::move(values)), trs_);
}

Series::Ptr Series::filter(Predicate &keep) const {
    const auto c = collect();
    std::vector<long long> ticks;
    ValueColumn values;
    for (std::size_t i = 0; i < c->size(); ++i) {
        Value v = c->value(i);
        if (keep(v)) {
            ticks.push_back(c->tick(i));
            values.push_back(std::move(v));
        }
    }
    return derived(std::move(ticks), std::move(values));
}

// Works in three passes: mark the missing positions, compute a fill for each from its present
// neighbours, then build the new column. Fills never serve as neighbours for later fills, because
// neighbours are picked from the original present values.
Series::Ptr Series::fillna(const Interpolator &interpolator, const Value &marker) const {
    const auto c = collect();
    const ValueColumn &column = c->values();
    // A double column against a NaN marker is tested on its doubles, without making values.
    const bool nan_in_doubles =
        column.is_double() && marker.kind() == ValueKind::Double && std::isnan(marker.as_double());
    std::vector<std::size_t> present;  // positions of the values that stay
    present.reserve(c->size());
    std::vector<char> missing(c->size(), 0);
    for (std::size_t i = 0; i < c->size(); ++i) {
        if (nan_in_doubles ? std::isnan(column.doubles()[i])
                           : interpolators::matches_marker(c->value(i), marker)) {
            missing[i] = 1;
        } else {
            present.push_back(i);
        }
    }
    // With nothing missing the same collection is reused and the interpolator is not called.
    if (present.size() == c->size()) return of(c, trs_);
    std::vector<Value> fills;  // one per missing position, in tick order
    std::size_t after = 0;     // index in `present` of the first non-missing after position i
    // The cells of one gap share their neighbours: picked once per gap.
    ObservationCollection::Ptr history, future;
    // One more than after can ever reach, so the first gap always picks its neighbours, even when
    // no value is present at all.
    std::size_t picked_for = present.size() + 1;
    // With values at positions 0, 3 and 4 and gaps at 1 and 2, after is 1 for both gaps. Position
    // 1 picks history {0} and future {3, 4}, and position 2 reuses them.
    for (std::size_t i = 0; i < c->size(); ++i) {
        while (after < present.size() && present[after] <= i) ++after;
        if (!missing[i]) continue;
        if (after != picked_for) {
            const std::size_t before_end = after;  // `present[before_end - 1]` is the latest before
            // At most two neighbours are taken from each side, the closest ones. A gap at the
            // start gives an empty history, and one at the end an empty future.
            history = pick(*c, present, before_end >= 2 ? before_end - 2 : 0, before_end);
            future = pick(*c, present, after, std::min(after + 2, present.size()));
            picked_for = after;
        }
        fills.push_back(interpolator.interpolate(history, future, c->tick(i)));
    }
    // One fill of another kind, such as a Long or null, is enough to send the result down the
    // general path, which keeps each value's kind.
    const bool stays_double =
        column.is_double() && std::all_of(fills.begin(), fills.end(), [](const Value &v) {
            return v.kind() == ValueKind::Double;
        });
    ValueColumn values;
    // Fills were appended in position order, so one forward pass that takes a fill at each missing
    // position pairs them correctly.
    auto fill = fills.begin();
    if (stays_double) {
        std::vector<double> doubles(column.doubles().begin(), column.doubles().end());
        for (std::size_t i = 0; i < doubles.size(); ++i)
            if (missing[i]) doubles[i] = (fill++)->as_double();
        values = ValueColumn(std::move(doubles));
    } else {
        values.reserve(c->size());
        for (std::size_t i = 0; i < c->size(); ++i)
            values.push_back(missing[i] ? *fill++ : c->value(i));
    }
    return of(c->with_values(std::move(values)), trs_);
}

}  // namespace tse::collections

/*
 * Checks the containers that hold observations, from single columns up to lazily read series,
 * mainly through their rendered text and their exact positions. The collection tests cover
 * ordering among equal ticks, and memory shared between a collection and what is derived from it,
 * often after the source has been released. The series tests then cover when a reader or live
 * source is read, including failure, concurrent callers, a read that asks for itself and
 * cancellation. The rest covers summary statistics, filling of gaps and the limit on nested
 * values. Most tests build their input with `built`, which accepts observations in any tick order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include "tse/collections/collection.h"
#include "tse/collections/interpolator.h"
#include "tse/collections/pair.h"
#include "tse/collections/series.h"
#include "tse/collections/statistics.h"
#include "tse/collections/windows.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/workers.h"

using namespace tse;
using namespace tse::collections;

namespace {

// Goes through the builder one observation at a time, so the order of `items` decides the order
// among equal ticks.
ObservationCollection::Ptr built(std::vector<std::pair<long long, Value>> items) {
    CollectionBuilder b;
    for (auto &[t, v] : items) b.add(t, v);
    return b.result();
}

// Packs tick and value into one number so that a look-up shows which of several equal ticks it
// found: tick 3 with value 4 gives 304. It needs long values below 100; -1 means that nothing was
// found.
long long tick_or(const ObservationCollection &c, std::optional<std::size_t> i) {
    return i ? c.tick(*i) * 100 + c.value(*i).as_long() : -1;
}

}  // namespace

TEST(Collection, SortsStablyAndRendersInCollectionOrder) {
    // The two observations at tick 1 must keep their insertion order, 1 before 3, although tick 2
    // was added between them.
    auto c = built({{1, 1LL}, {2, 2LL}, {1, 3LL}});
    EXPECT_EQ(c->text(), "[(1,1),(1,3),(2,2)]");
    EXPECT_EQ(c->value(*c->first()).as_long(), 1);
    EXPECT_EQ(c->value(*c->last()).as_long(), 2);
    EXPECT_EQ(built({{0, 1.0}, {1, std::nan("")}, {2, "a"}})->text(), "[(0,1.0),(1,nan),(2,a)]");
}

TEST(Collection, LookUpsFollowTheTieRules) {
    // ticks 1 1 3 3 5 with values 1..5 in insertion order
    auto c = built({{1, 1LL}, {1, 2LL}, {3, 3LL}, {3, 4LL}, {5, 5LL}});
    struct Case {
        long long t;
        long long ceiling, higher, floor, lower;
        bool contains;
    };
    // Among equal ticks, `ceiling` and `higher` give the first observation, `floor` and `lower`
    // the last. At t = 3 that makes 303 for the ceiling and 304 for the floor, while the strict
    // look-ups skip both and give 505 and 102.
    const Case cases[] = {
        {0, 101, 101, -1, -1, false},  {1, 101, 303, 102, -1, true}, {2, 303, 303, 102, 102, false},
        {3, 303, 505, 304, 102, true}, {5, 505, -1, 505, 304, true}, {6, -1, -1, 505, 505, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.t);
        EXPECT_EQ(tick_or(*c, c->ceiling(k.t)), k.ceiling);
        EXPECT_EQ(tick_or(*c, c->higher(k.t)), k.higher);
        EXPECT_EQ(tick_or(*c, c->floor(k.t)), k.floor);
        EXPECT_EQ(tick_or(*c, c->lower(k.t)), k.lower);
        EXPECT_EQ(c->contains(k.t), k.contains);
    }
    auto none = ObservationCollection::empty();
    EXPECT_FALSE(none->first() || none->last() || none->ceiling(0) || none->floor(0));
}

TEST(Collection, EqualityComparesTicksAndValuesInOrder) {
    // Insertion order does not matter across different ticks, NaN equals NaN, and the long 1
    // equals the double 1.0.
    EXPECT_TRUE(
        built({{1, 1LL}, {2, std::nan("")}})->equals(*built({{2, std::nan("")}, {1, 1.0}})));
    // Within one tick the order does count: the same two values swapped are a different
    // collection.
    EXPECT_FALSE(built({{1, 1LL}, {1, 2LL}})->equals(*built({{1, 2LL}, {1, 1LL}})));
    EXPECT_FALSE(built({{1, 1LL}})->equals(*built({{1, 1LL}, {2, 1LL}})));
}

TEST(Collection, DoubleSeriesHoldSixteenBytesPerObservation) {
    CollectionBuilder b;
    for (int i = 0; i < 1000; ++i) b.add(i, i * 0.5);
    // Eight bytes for the tick and eight for the double leave no room for a boxed value per
    // observation.
    EXPECT_LE(b.result()->held_bytes(), 16u * 1000u);
    b.add(5, "text");  // a mixed collection falls back to values
    // The builder goes on after `result()`. The text lands behind the earlier observation at tick
    // 5, so it sits at position 6 and 2.5 keeps position 5.
    EXPECT_EQ(b.result()->value(6).as_str(), "text");
    EXPECT_EQ(b.result()->value(5).as_double(), 2.5);
}

TEST(Collection, ALongColumnKeepsItsLongsAndNullsThroughSortingAndGrowth) {
    // The flags mark nulls and must move with their values in the sort: the second value, at tick
    // 0, is null whatever number is stored for it, and comes first.
    auto c = ObservationCollection::sorted({2, 0, 1}, ValueColumn({3, 1, 2}, {false, true, false}));
    EXPECT_EQ(c->text(), "[(0,None),(1,2),(2,3)]");
    EXPECT_EQ(c->value(1).kind(), ValueKind::Long);
    EXPECT_LE(c->held_bytes(), 3u * 16u + 8u);
    // An empty flag list means that no value is null; a list that is not empty must be as long as
    // the values, as the last check shows.
    ValueColumn grown({7, 8}, {});
    grown.push_back(Value(2.5));  // any other value turns it into engine values
    ASSERT_EQ(grown.size(), 3u);
    // Equality alone would also accept 8.0, so the kind is checked separately to show that the
    // long survived the change of storage.
    EXPECT_EQ(grown.at(1), Value(8LL));
    EXPECT_EQ(grown.at(1).kind(), ValueKind::Long);
    EXPECT_EQ(grown.at(2), Value(2.5));
    EXPECT_THROW(ValueColumn({1, 2}, {true}), EngineException);
}

TEST(Collection, AResultFromAPositionOnSharesTheTicks) {
    auto c = built({{10, 1.0}, {20, 2.0}, {30, 3.0}, {30, 4.0}});
    // The new values pair up with the ticks from position 1 to the end, so three are needed for
    // the four ticks.
    auto tail = c->with_values_from(1, ValueColumn(std::vector<double>{5.0, 6.0, 7.0}));
    EXPECT_EQ(tail->text(), "[(20,5.0),(30,6.0),(30,7.0)]");
    // The same address shows that the tail refers to the source's ticks and has not copied them.
    EXPECT_EQ(tail->ticks().begin(), c->ticks().begin() + 1);
    // Positions count from the start of the tail, and ticks before it are out of reach: nothing
    // lies below 20, though the source has 10.
    EXPECT_EQ(tail->ceiling(15), std::optional<std::size_t>(0));
    EXPECT_EQ(tail->floor(30), std::optional<std::size_t>(2));
    EXPECT_FALSE(tail->lower(20));
    // Offsets add up: position 2 of a tail that starts at 1 is position 3 of the source.
    auto last = tail->with_trs(nullptr)->with_values_from(2, ValueColumn(std::vector<double>{8.0}));
    EXPECT_EQ(last->text(), "[(30,8.0)]");
    // One value is too few for the two ticks left from position 1, and a start of 4 lies past the
    // end of a tail of three.
    EXPECT_THROW(tail->with_values_from(1, ValueColumn(std::vector<double>{1.0})), EngineException);
    EXPECT_THROW(tail->with_values_from(4, ValueColumn()), EngineException);
}

TEST(Collection, ACopiedCollectionOutlivesItsSourceAndItsDerivedCollectionsOutliveIt) {
    // Held on the heap so that `reset` really frees the arrays before the collection is read; a
    // collection that still pointed at them would be reading freed memory.
    auto ticks = std::make_unique<std::vector<long long>>(std::vector<long long>{1, 2, 2, 5});
    auto doubles = std::make_unique<std::vector<double>>(std::vector<double>{1.0, NAN, 3.0, 4.0});
    auto c = ObservationCollection::copied(ticks->data(), doubles->data(), 4);
    ticks.reset();
    doubles.reset();
    auto expected = built({{1, 1.0}, {2, std::nan("")}, {2, 3.0}, {5, 4.0}});
    EXPECT_TRUE(c->equals(*expected));
    // Size and hash must not depend on how the collection came about, even with a NaN among the
    // values.
    EXPECT_EQ(c->held_bytes(), expected->held_bytes());
    EXPECT_EQ(c->hash(), expected->hash());
    ASSERT_TRUE(c->values().is_double());

    ValueColumn copy = c->values();  // holds its own doubles: it may change and outlive c
    auto renamed = c->with_trs(nullptr);
    auto tail = c->with_values_from(2, ValueColumn(std::vector<double>{7.0, 8.0}));
    // Taken before `c` is released, for comparison with the ticks of `renamed` afterwards: they
    // must have stayed in place, kept alive by the derived collection.
    const void *tick_data = c->ticks().data();
    c.reset();
    expected.reset();
    EXPECT_EQ(renamed->text(), "[(1,1.0),(2,nan),(2,3.0),(5,4.0)]");
    EXPECT_EQ(renamed->ticks().data(), tick_data);
    EXPECT_EQ(tail->text(), "[(2,7.0),(5,8.0)]");
    // The first value fits a double column and the second forces general values; neither change
    // may reach `renamed`, which still has four.
    copy.push_back(Value(9.0));
    copy.push_back(Value("x"));
    ASSERT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy.at(2), Value(3.0));
    EXPECT_EQ(copy.at(5), Value("x"));
    EXPECT_EQ(renamed->values().size(), 4u);
}

TEST(Collection, ASliceSharesDoubleColumnsAndOutlivesItsSource) {
    const long long ticks[] = {1, 2, 3, 4};
    const double doubles[] = {1.0, 2.0, 3.0, 4.0};
    // Runs over both ways of holding doubles, a vector moved in and a copied array, since slices
    // of either must share memory.
    for (auto source :
         {ObservationCollection::sorted({ticks, ticks + 4},
                                        ValueColumn(std::vector<double>(doubles, doubles + 4))),
          ObservationCollection::copied(ticks, doubles, 4)}) {
        // The end is exclusive, so this holds positions 1 and 2, with ticks 2 and 3.
        auto part = source->slice(1, 3, nullptr);
        EXPECT_EQ(part->ticks().data(), source->ticks().data() + 1);
        EXPECT_EQ(part->values().doubles().data(), source->values().doubles().data() + 1);
        // A slice reports only its own two observations, though it keeps the memory of all four
        // alive.
        EXPECT_EQ(part->held_bytes(), 2u * 16u);
        auto inner = part->slice(1, 2, nullptr);
        auto renamed = part->with_trs(nullptr);
        ValueColumn copy = part->values();
        // Both owners go before the results are read, so a slice of a slice has to keep the
        // underlying data alive by itself.
        source.reset();
        part.reset();
        EXPECT_EQ(inner->text(), "[(3,3.0)]");
        EXPECT_EQ(renamed->text(), "[(2,2.0),(3,3.0)]");
        copy.push_back(Value(5LL));
        EXPECT_EQ(copy.at(1), Value(3.0));
        EXPECT_EQ(copy.at(2), Value(5LL));
        // An empty range right at the end is allowed, whereas an end of 3 exceeds the two
        // observations there are.
        EXPECT_TRUE(renamed->slice(2, 2, nullptr)->is_empty());
        EXPECT_THROW(renamed->slice(1, 3, nullptr), EngineException);
    }
    // For longs the null flags have to be sliced along with the values: the 8 at tick 2 is flagged
    // and prints as None.
    auto longs =
        ObservationCollection::sorted({1, 2, 3}, ValueColumn({7, 8, 9}, {false, true, false}));
    EXPECT_EQ(longs->slice(1, 3, nullptr)->text(), "[(2,None),(3,9)]");
}

TEST(Collection, ACopiedCollectionSortsTicksOutOfOrderStably) {
    const long long ticks[] = {3, 1, 3, 0};
    const double doubles[] = {1.0, 2.0, 3.0, 4.0};
    // The two observations at tick 3 keep their input order, 1.0 before 3.0, while ticks 1 and 0
    // move ahead of them.
    EXPECT_EQ(ObservationCollection::copied(ticks, doubles, 4)->text(),
              "[(0,4.0),(1,2.0),(3,1.0),(3,3.0)]");
    EXPECT_TRUE(ObservationCollection::copied(ticks, doubles, 0)->is_empty());
}

TEST(Series, ListTicksComeFromPositionsOrTheTickFunction) {
    struct Negate final : Function {
        Value operator()(const List &a) override { return -a[0].as_double(); }
    };
    // The function gets the value, and a double it returns serves as a tick if it is whole.
    // Negating reverses the order, so the series has to sort.
    auto s = Series::from_list(List{1.0, 2.0, 3.0}, std::make_shared<Negate>());
    EXPECT_EQ(s->collect()->text(), "[(-3,3.0),(-2,2.0),(-1,1.0)]");
    struct Half final : Function {
        Value operator()(const List &a) override { return a[0].as_double() / 2; }
    };
    // Half of 1.0 is no whole tick. The failure comes when the series is made, not when it is
    // collected.
    EXPECT_THROW(Series::from_list(List{1.0}, std::make_shared<Half>()), EngineException);
    EXPECT_EQ(Series::from_list(List{})->size(), 0u);
}

TEST(Series, AReaderIsReadOnceAndItsFailureLeavesItUnread) {
    struct Counting final : Reader {
        int reads = 0;
        bool broken = true;
        List read() override {
            ++reads;
            if (broken) throw std::runtime_error("boom");
            // Returned with tick 2 first, to show that what a reader delivers is sorted as well.
            return List{
                Value(std::static_pointer_cast<Object>(std::make_shared<Observation>(2, 1LL))),
                Value(std::static_pointer_cast<Object>(std::make_shared<Observation>(1, 2LL)))};
        }
    };
    auto reader = std::make_shared<Counting>();
    auto s = Series::from_reader(reader);
    EXPECT_THROW(s->collect(), std::runtime_error);
    reader->broken = false;
    EXPECT_EQ(s->collect()->text(), "[(1,2),(2,1)]");
    s->collect();
    // One read failed and one succeeded; the third `collect` must have used the stored result. A
    // failure, by contrast, is not remembered.
    EXPECT_EQ(reader->reads, 2);
}

TEST(Series, ThreadsCollectingAReaderSeriesShareOneRead) {
    struct Slow final : Reader {
        std::atomic<int> reads{0};
        List read() override {
            ++reads;
            // Holds the read open long enough for other workers to ask for the same series
            // meanwhile; without the pause, a second read could go unnoticed.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return List{
                Value(std::static_pointer_cast<Object>(std::make_shared<Observation>(1, 1.0)))};
        }
    };
    auto reader = std::make_shared<Slow>();
    auto s = Series::from_reader(reader);
    auto sizes = Workers(4).map<std::size_t>(8, [&](std::size_t) { return s->collect()->size(); });
    EXPECT_EQ(sizes, std::vector<std::size_t>(8, 1));
    EXPECT_EQ(reader->reads.load(), 1);
}

// A live source whose `take` runs `during` first, on the reading thread.
struct CallingSource final : LiveSource {
    std::function<void()> during;
    ObservationCollection::Ptr take() override {
        if (during) during();
        return ObservationCollection::empty();
    }
};

TEST(Series, AReadThatAsksForItsOwnSeriesIsRefusedAtOnce) {
    auto live_source = std::make_shared<CallingSource>();
    auto live = Series::live(live_source);
    // This runs inside `take`, on the thread that is already reading `live`. Waiting for that read
    // to finish would never end, so the request has to fail instead.
    live_source->during = [&] { live->size(); };
    struct SelfReader final : Reader {
        // Set after construction, because the series can only be made once its reader exists.
        Series::Ptr own;
        List read() override {
            if (own) own->size();
            return List{};
        }
    };
    auto self_reader = std::make_shared<SelfReader>();
    auto read = Series::from_reader(self_reader);
    self_reader->own = read;
    for (const Series::Ptr &s : {live, read}) {
        try {
            s->collect();
            ADD_FAILURE() << "a read that reads its own series went through";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::IllegalState);
            // Checks the wording as well as the kind, so that some other illegal state does not
            // pass for this refusal.
            EXPECT_NE(std::string(e.what()).find("being read by the call that asks"),
                      std::string::npos)
                << e.what();
        }
    }
    // The refusal leaves the series readable.
    live_source->during = nullptr;
    EXPECT_EQ(live->size(), 0u);
    self_reader->own = nullptr;
    EXPECT_EQ(read->size(), 0u);
}

TEST(Series, AThreadWaitingForAnotherThreadsReadAnswersCancellation) {
    std::promise<void> reading, release;
    // Shared because `std::function` needs a copyable callable, and a plain future can only be
    // moved.
    std::shared_future<void> released = release.get_future().share();
    auto source = std::make_shared<CallingSource>();
    // Only the first read blocks. The source may be read again by the last `size()`, and setting
    // the promise twice would throw.
    source->during = [&reading, released, first = true]() mutable {
        if (!first) return;
        first = false;
        reading.set_value();
        released.wait();
    };
    auto s = Series::live(source);
    std::thread reader([&] { s->size(); });
    // Returns once the other thread is inside `take`, so the `size()` below is sure to meet a read
    // in progress.
    reading.get_future().wait();
    // Polled only from inside the wait: its first poll ends it.
    struct Interrupt final : CancellationHook {
        int polls = 0;
        void poll() override {
            ++polls;
            throw std::runtime_error("interrupted");
        }
    } hook;
    {
        // An interval of zero lets the hook be polled without delay. The scope ends before the
        // final `size()`, which therefore runs without the hook.
        CancellationScope scope(&hook, std::chrono::milliseconds(0));
        EXPECT_THROW(s->size(), std::runtime_error);
    }
    EXPECT_EQ(hook.polls, 1);
    // Only now may the first read finish: the waiting call has already given up, so it was the
    // hook that ended it. Joining comes before the last check, which then meets no read in
    // progress.
    release.set_value();
    reader.join();
    EXPECT_EQ(s->size(), 0u);
}

TEST(Statistics, DescribeCountsTiesAndGaps) {
    // The ticks 0, 3, 3, 4, 9 have gaps of 3, 0, 1 and 5. The distinct values are 2.0, NaN and
    // 1.0, with the two NaN counted as one.
    auto s = Statistics::describe(
        *built({{0, 2.0}, {3, std::nan("")}, {3, 1.0}, {4, std::nan("")}, {9, 1.0}}));
    EXPECT_TRUE(std::isnan(s->top.as_double()));  // NaN and 1.0 both twice; NaN came first
    EXPECT_EQ(s->frequency, 2);
    EXPECT_EQ(s->unique, 3);
    EXPECT_EQ(s->count, 5);
    EXPECT_EQ(s->min_inter_arrival.value(), 0u);
    EXPECT_EQ(s->max_inter_arrival.value(), 5u);
    EXPECT_DOUBLE_EQ(s->mean_inter_arrival, 9.0 / 4);
    auto empty = Statistics::describe(*ObservationCollection::empty());
    EXPECT_TRUE(empty->top.is_null() && !empty->first && !empty->min_inter_arrival);
    auto mixed = Statistics::describe(*built({{0, 1LL}, {1, 1.0}, {2, "1"}}));
    EXPECT_EQ(mixed->unique, 2);  // 1 == 1.0, but not "1"
    auto extreme = Statistics::describe(*built({{std::numeric_limits<long long>::min(), 0LL},
                                                {std::numeric_limits<long long>::max(), 0LL}}));
    // The gap between the lowest and highest tick is 2^64 - 1, which fits an unsigned 64-bit
    // number but would overflow a signed one.
    EXPECT_EQ(extreme->max_inter_arrival.value(), std::numeric_limits<std::uint64_t>::max());
}

TEST(Interpolators, FillFromNeighbours) {
    const double nan = std::nan("");
    auto s = Series::of(built({{0, 1.0}, {2, nan}, {3, 4.0}, {5, nan}, {7, 6.0}, {8, nan}}));
    const auto values = [&](const std::shared_ptr<Interpolator> &i) {
        return s->fillna(*i, nan)->collect()->text();
    };
    // Tick 2 lies two thirds of the way from 1 to 4, which gives 3. Tick 8 has no later neighbour,
    // so the line from tick 3 to tick 7 is carried on: 6 + 2 / 4 = 6.5.
    EXPECT_EQ(values(interpolators::linear()), "[(0,1.0),(2,3.0),(3,4.0),(5,5.0),(7,6.0),(8,6.5)]");
    EXPECT_EQ(values(interpolators::prev(Value(-1.0))),
              "[(0,1.0),(2,1.0),(3,4.0),(5,4.0),(7,6.0),(8,6.0)]");
    // Nothing follows tick 8, so it takes the default of -1. In the case above, each gap has an
    // earlier value and the default stays unused.
    EXPECT_EQ(values(interpolators::next(Value(-1.0))),
              "[(0,1.0),(2,4.0),(3,4.0),(5,6.0),(7,6.0),(8,-1.0)]");
    // Tick 5 is equally far from 3 and 7, and the earlier one wins; tick 2 is nearer to 3.
    EXPECT_EQ(values(interpolators::nearest()),
              "[(0,1.0),(2,4.0),(3,4.0),(5,4.0),(7,6.0),(8,6.0)]");
    EXPECT_EQ(values(interpolators::fill(Value(0LL))),
              "[(0,1.0),(2,0),(3,4.0),(5,0),(7,6.0),(8,0)]");
    // Double fills keep a double column; any other value makes it generic.
    EXPECT_TRUE(s->fillna(*interpolators::prev(Value(-1.0)), nan)->collect()->values().is_double());
    EXPECT_FALSE(s->fillna(*interpolators::fill(Value(0LL)), nan)->collect()->values().is_double());
    // cubic through (0,1) (3,4) (7,6) and ... needs two on each side: only tick 5 has them
    const auto cubic = s->fillna(*interpolators::cubic(-9.0), nan)->collect();
    EXPECT_EQ(cubic->value(0).as_double(), 1.0);
    EXPECT_EQ(cubic->value(1).as_double(), -9.0);
    EXPECT_EQ(cubic->value(5).as_double(), -9.0);
    // Text has no line to draw, so linear filling fails, while carrying the previous value works
    // for any kind. The missing value is null here, not NaN.
    auto texts = Series::of(built({{0, "a"}, {1, Value()}}));
    EXPECT_THROW(texts->fillna(*interpolators::linear(), Value()), EngineException);
    EXPECT_EQ(texts->fillna(*interpolators::prev(Value()), Value())->collect()->text(),
              "[(0,a),(1,a)]");
}

TEST(Pair, PairsCountTowardTheOneNestingLimit) {
    // The list counts as one level and each pass wraps it in one more pair, ending exactly at the
    // limit.
    Value nested = Value(List{1.0});
    for (std::size_t level = 1; level < kMaxNesting; ++level)
        nested = Value(std::static_pointer_cast<Object>(std::make_shared<Pair>(nested, 0)));
    EXPECT_EQ(nesting_of(nested), kMaxNesting);
    // The deepest allowed pair still prints: one parenthesis per pair, then the list.
    EXPECT_EQ(nested.as_handle()->text().find_first_not_of('('), kMaxNesting - 1);
    EXPECT_THROW(Pair(nested, 0), EngineException);
    EXPECT_THROW(Pair(0, nested), EngineException);
    // A list may go past the limit and `nesting_of` still reports its depth; it is the pair that
    // refuses to hold such a value, on either side.
    EXPECT_EQ(nesting_of(Value(List{nested})), kMaxNesting + 1);
    EXPECT_EQ(Pair(Value(), 1.5).nesting(), 1u);
}

TEST(NestedValues, EveryHolderCountsTowardTheOneLimit) {
    // `lists(1)` is an empty list, and each further level wraps it once, so `depth` is exactly
    // what `nesting_of` should give.
    const auto lists = [](std::size_t depth) {
        Value v{List{}};
        for (std::size_t level = 1; level < depth; ++level) v = Value(List{v});
        return v;
    };
    const auto handle = [](std::shared_ptr<Object> o) { return Value(std::move(o)); };
    const auto holding = [](const Value &v) { return built({{0, v}}); };
    // The entries differ only in how they hold the value. Segments add two levels, one for the
    // inner collection and one for the outer collection of windows around it.
    const struct {
        const char *name;
        std::size_t levels;  // put around the value held
        std::function<Value(const Value &)> hold;
    } holders[] = {
        {"observation", 1,
         [&](const Value &v) { return handle(std::make_shared<Observation>(0, v)); }},
        {"collection", 1, [&](const Value &v) { return handle(holding(v)); }},
        {"same values, another reference", 1,
         [&](const Value &v) { return handle(holding(v)->with_trs(nullptr)); }},
        {"series", 1, [&](const Value &v) { return handle(Series::of(holding(v))); }},
        {"statistics", 1,
         [&](const Value &v) { return handle(Statistics::describe(*holding(v))); }},
        {"segments", 2,
         [&](const Value &v) {
             Windows windows;
             windows.push_back(holding(v), 0, 1);
             return handle(ObservationCollection::sorted({0}, ValueColumn(std::move(windows))));
         }},
        {"interpolator", 1, [&](const Value &v) { return handle(interpolators::fill(v)); }},
    };
    for (const auto &h : holders) {
        SCOPED_TRACE(h.name);
        // Each holder is tried on both sides of the limit: a value that fills it exactly is
        // accepted, and one level more is refused while the holder is being built.
        EXPECT_EQ(nesting_of(h.hold(lists(kMaxNesting - h.levels))), kMaxNesting);
        EXPECT_THROW(h.hold(lists(kMaxNesting - h.levels + 1)), EngineException);
    }
}

TEST(Interpolators, FillAlikeWhereverTheTicksStart) {
    // Doubles near epoch nanoseconds are 256 apart: ticks must enter only as exact offsets.
    const double nan = std::nan("");
    const std::vector<double> values = {10.0, nan, 13.5, nan, nan, 7.25, 6.0, nan, nan, 2.0, nan};
    // Fills the same values on evenly spaced ticks from `first`, so that only the start and the
    // step differ between runs.
    const auto filled = [&](long long first, long long step, const Interpolator &i) {
        std::vector<std::pair<long long, Value>> items;
        for (std::size_t k = 0; k < values.size(); ++k)
            items.emplace_back(first + step * static_cast<long long>(k), values[k]);
        const auto c = Series::of(built(items))->fillna(i, nan)->collect();
        return std::vector<double>(c->values().doubles().begin(), c->values().doubles().end());
    };
    const long long lowest = std::numeric_limits<long long>::min();
    for (const auto &i :
         {interpolators::linear(), interpolators::nearest(), interpolators::cubic(-1.0)}) {
        for (long long step : {1LL, 3LL, 100LL}) {
            const auto near_zero = filled(0, step, *i);
            // The start near the maximum leaves room for 20 steps, and the eleven values need ten,
            // so making the ticks cannot overflow.
            for (long long first : {1800000000000000000LL, 1700000000000LL, lowest,
                                    std::numeric_limits<long long>::max() - 20 * step}) {
                SCOPED_TRACE("first=" + std::to_string(first) + " step=" + std::to_string(step));
                const auto shifted = filled(first, step, *i);
                ASSERT_EQ(shifted.size(), near_zero.size());
                // Compared exactly, not within a tolerance: moving the start must not change a
                // single bit of the arithmetic.
                for (std::size_t k = 0; k < shifted.size(); ++k)
                    EXPECT_EQ(shifted[k], near_zero[k]) << k;
            }
        }
    }
    // Against the line through the neighbours, on the offsets.
    const auto linear = filled(1800000000000000000LL, 100, *interpolators::linear());
    // Position 1 lies midway between 10 and 13.5. Position 3 is one step of three from 13.5
    // towards 7.25. Position 10 carries on the line from 6 at position 7 - 1 to 2 at position 9 by
    // one more step.
    EXPECT_DOUBLE_EQ(linear[1], 11.75);
    EXPECT_DOUBLE_EQ(linear[3], 13.5 + (7.25 - 13.5) / 3.0);
    EXPECT_DOUBLE_EQ(linear[10], 2.0 + (2.0 - 6.0) / 3.0);
}

// Reducers that slide along the windows of a segmentation give, in one pass, what reducing
// each window from scratch gives: missing values, infinities, constant runs, large levels,
// values near the ends of the double range, ties and gaps in ticks, windows across the blocks a
// stream hands on.
#include "tse/transforms/sliding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/reducers/general.h"
#include "tse/reducers/math.h"
#include "tse/streams/nodes.h"

namespace {

using namespace tse;
using collections::ObservationCollection;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double wave(std::size_t i) { return 3.0 * std::sin(0.7 * i) + 10.0 * std::cos(0.13 * i); }

struct Data {
    const char *name;
    std::size_t n;
    std::function<double(std::size_t)> value;
    std::function<long long(std::size_t)> tick;
};

long long plain_tick(std::size_t i) { return static_cast<long long>(i); }
// Ties (three observations per tick) and gaps (every 40th tick jumps by 1000).
long long tied_tick(std::size_t i) { return static_cast<long long>(i / 3 + 1000 * (i / 40)); }

const std::vector<Data> kData = {
    {"wave", 400, wave, plain_tick},
    {"missing values and an all-missing run", 600,
     [](std::size_t i) { return i % 7 == 3 || (i >= 200 && i < 360) ? kNaN : wave(i); },
     plain_tick},
    {"infinities", 300,
     [](std::size_t i) { return i == 50 || i == 121 ? kInf
                                : i == 120          ? -kInf
                                                    : wave(i); },
     plain_tick},
    {"large level with constant runs", 500,
     [](std::size_t i) { return i >= 150 && i < 330 ? 1e9 + 0.5 : 1e9 + wave(i); }, plain_tick},
    {"a ramp far from zero", 500, [](std::size_t i) { return 1e6 + 1e3 * i + wave(i); },
     plain_tick},
    {"missing values at 1e-150", 600,
     [](std::size_t i) { return i % 7 == 3 ? kNaN : 1e-150 * wave(i); }, plain_tick},
    {"infinities at 1e160", 300,
     [](std::size_t i) { return i == 50 ? -kInf : 1e160 * (100.0 + wave(i)); }, plain_tick},
    {"ties and gaps in ticks", 400, wave, tied_tick},
    {"across stream blocks", 70000, wave, plain_tick},
};

ObservationCollection::Ptr series_of(const Data &d) {
    std::vector<long long> ticks(d.n);
    std::vector<double> values(d.n);
    for (std::size_t i = 0; i < d.n; ++i) ticks[i] = d.tick(i), values[i] = d.value(i);
    return ObservationCollection::sorted(std::move(ticks),
                                         collections::ValueColumn(std::move(values)));
}

// Everything a segmentation of `series` gives, as one segment series.
ObservationCollection::Ptr segments(const ObservationCollection::Ptr &series, bool by_time,
                                    long long window, long long step) {
    auto source = streams::collection_source(series);
    auto node = by_time ? streams::segment_by_time_node(source, window, step)
                        : streams::segment_node(source, window, step);
    streams::Batch all;
    for (bool ended = false; !ended;) {
        all.append(node->pull());
        ended = node->ended();
    }
    return all.collection(0, all.size());
}

struct Reducer {
    const char *name;
    std::shared_ptr<collections::UnaryReducer> reducer;
    bool scaled;  // a sum: compared relative to the window's magnitude
};

// Fused and from-scratch values agree: NaN with NaN, the same infinity, else within 1e-12 of
// the window's scale (its largest |x|, times the count for a sum) or of the value itself.
void expect_close(double fused, double plain, double scale, const std::string &where) {
    if (std::isnan(plain) || std::isinf(plain)) {
        EXPECT_TRUE(std::isnan(plain) ? std::isnan(fused) : fused == plain)
            << where << ": " << fused << " vs " << plain;
        return;
    }
    EXPECT_NEAR(fused, plain, 1e-12 * std::max(scale, std::fabs(plain)) + 1e-300) << where;
}

// A window's largest finite |x|, times its size for a sum.
double scale_of(const ObservationCollection &window, bool sum) {
    double largest = 0.0;
    for (double v : window.values().doubles())
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    return sum ? largest * static_cast<double>(window.size()) : largest;
}

struct Cut {
    bool by_time;
    long long window, step;
};

// Every window of every cut of `series`, reduced in one pass by each sliding reducer, gives
// what the same reducer makes of the window alone.
void expect_fused_as_from_scratch(const ObservationCollection::Ptr &series, const std::string &name,
                                  const std::vector<Cut> &cuts) {
    const std::vector<Reducer> reducers = {
        {"sum", reducers::math::sum(), true},
        {"average", reducers::math::average(), false},
        {"min", reducers::math::min(), false},
        {"max", reducers::math::max(), false},
        {"standardDeviation", reducers::math::standard_deviation(), false},
        {"count", reducers::general::count(), false},
    };
    for (const Cut &cut : cuts) {
        const auto segmented = segments(series, cut.by_time, cut.window, cut.step);
        ASSERT_GT(segmented->size(), 0u) << name;
        // The segments must still be windows, or the fused pass is not what is tested.
        ASSERT_NE(segmented->values().windows(), nullptr) << name;
        for (const Reducer &r : reducers) {
            const std::string where = name + ", " + r.name +
                                      (cut.by_time ? " by time " : " by count ") +
                                      std::to_string(cut.window) + "/" + std::to_string(cut.step);
            const auto fused = transforms::each_segment(r.reducer)->apply(*segmented);
            ASSERT_EQ(fused->ticks(), segmented->ticks()) << where;
            for (std::size_t i = 0; i < segmented->size(); ++i) {
                const auto window = std::dynamic_pointer_cast<ObservationCollection>(
                    segmented->value(i).as_handle());
                const Value plain = r.reducer->reduce(*window);
                const Value got = fused->value(i);
                if (plain.kind() == ValueKind::Long) {
                    EXPECT_EQ(got, plain) << where << " window " << i;
                    continue;
                }
                expect_close(got.as_double(), plain.as_double(), scale_of(*window, r.scaled),
                             where + " window " + std::to_string(i));
            }
        }
    }
}

TEST(SlidingReducers, GiveWhatEachWindowReducedFromScratchGives) {
    const std::vector<Cut> cuts = {{false, 1, 1}, {false, 3, 1}, {false, 100, 1},  {false, 7, 3},
                                   {false, 5, 5}, {false, 4, 9}, {false, 250, 1},  {true, 10, 1},
                                   {true, 30, 7}, {true, 5, 20}, {true, 2000, 500}};
    for (const Data &d : kData) expect_fused_as_from_scratch(series_of(d), d.name, cuts);
}

// Values that running sums would carry on in their rounding, or overflow on, long after they
// have left the window: every later window must still be what it is alone.
TEST(SlidingReducers, ForgetLargeAndOverflowingValuesOnceTheyLeave) {
    using Draw = std::function<double()>;  // uniform in [-1, 1)
    struct Sequence {
        const char *name;
        std::function<std::vector<double>(const Draw &)> values;
    };
    const double big = std::numeric_limits<double>::max();
    const std::vector<Sequence> sequences = {
        {"runs of +-1e12 among noise of 1e-3",
         [](const Draw &u) {
             std::vector<double> x;
             while (x.size() < 400) {
                 for (int k = static_cast<int>(6 + 6 * u()); k >= 0; --k) x.push_back(1e-3 * u());
                 const double sign = u() < 0 ? -1.0 : 1.0;
                 for (int k = static_cast<int>(3 + 3 * u()); k >= 0; --k)
                     x.push_back(sign * 1e12 + 1e-3 * u());
             }
             return x;
         }},
        {"a run at 1e100, then noise of 1e-3 with gaps",
         [](const Draw &u) {
             std::vector<double> x(300);
             for (std::size_t i = 0; i < x.size(); ++i)
                 x[i] = i % 17 == 5 ? kNaN : i < 60 ? 1e100 * (1 + u()) : 1e-3 * u();
             return x;
         }},
        {"alternating signs, from 1e15 down to 1e-3",
         [](const Draw &u) {
             std::vector<double> x(300);
             for (std::size_t i = 0; i < x.size(); ++i)
                 x[i] = (i % 2 ? -1.0 : 1.0) * (i < 100 ? 1e15 : 1e-3) * (1.5 + u());
             return x;
         }},
        {"steps of 1e15 around noise of 1e-3",
         [](const Draw &u) {
             std::vector<double> x;
             while (x.size() < 400) {
                 const double level = std::round(2 * u()) * 1e15;
                 for (int k = static_cast<int>(20 + 20 * u()); k >= 0; --k)
                     x.push_back(level + 1e-3 * u());
             }
             return x;
         }},
        {"magnitudes falling from 1e30 to 1e-30",
         [](const Draw &u) {
             std::vector<double> x(300);
             for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::pow(10.0, 30.0 - 0.2 * i) * u();
             return x;
         }},
        {"magnitudes rising from 1e-300 to 1e296 and falling back",
         [](const Draw &u) {
             std::vector<double> x(300);
             for (std::size_t i = 0; i < x.size(); ++i)
                 x[i] = std::pow(10.0, i < 150 ? -300.0 + 4.0 * i : 896.0 - 4.0 * i) * u();
             return x;
         }},
        {"runs at 1e200 and at 1e-200",
         [](const Draw &u) {
             std::vector<double> x(300);
             for (std::size_t i = 0; i < x.size(); ++i)
                 x[i] = (i / 37 % 2 ? 1e-200 : 1e200) * (1.5 + u());
             return x;
         }},
        {"sums that overflow, then ordinary values",
         [big](const Draw &u) {
             std::vector<double> x = {1.5e308, 1.5e308};
             for (std::size_t i = 2; i < 300; ++i)
                 x.push_back(i % 50 < 3 ? (u() < 0 ? -big : big) : 1.0 + u());
             return x;
         }},
    };
    const std::vector<Cut> cuts = {{false, 2, 1},  {false, 3, 1},   {false, 4, 1}, {false, 7, 2},
                                   {false, 32, 1}, {false, 100, 1}, {true, 10, 1}};
    for (const Sequence &sequence : sequences) {
        for (unsigned seed = 0; seed < 10; ++seed) {
            std::mt19937_64 bits(seed);
            const Draw u = [&bits] { return static_cast<double>(bits() >> 11) * 0x1p-52 - 1.0; };
            const std::vector<double> x = sequence.values(u);
            const Data d{sequence.name, x.size(), [&x](std::size_t i) { return x[i]; }, plain_tick};
            expect_fused_as_from_scratch(
                series_of(d), std::string(sequence.name) + ", seed " + std::to_string(seed), cuts);
        }
    }
    // The reproducer, windows of three: the sums overflow first, then hold 1.5e308 and 3 (NumPy's
    // answers). The first average is inf or 1e308, as the plain average computes it, never NaN.
    const std::vector<double> x = {1.5e308, 1.5e308, 1, 1, 1, 1};
    const Data d{"overflow", x.size(), [&x](std::size_t i) { return x[i]; }, plain_tick};
    const auto windows = segments(series_of(d), false, 3, 1);
    const auto sums = transforms::each_segment(reducers::math::sum())->apply(*windows);
    const auto averages = transforms::each_segment(reducers::math::average())->apply(*windows);
    const std::vector<double> expected_sums = {kInf, 1.5e308, 3, 3};
    ASSERT_EQ(sums->size(), expected_sums.size());
    for (std::size_t i = 0; i < expected_sums.size(); ++i) {
        EXPECT_DOUBLE_EQ(sums->value(i).as_double(), expected_sums[i]) << "window " << i;
        if (i > 0) {
            EXPECT_DOUBLE_EQ(averages->value(i).as_double(), expected_sums[i] / 3)
                << "window " << i;
        }
    }
    EXPECT_GE(averages->value(0).as_double(), 1e308);
}

// Where plain sums hold a window's values, its sum and average are what plain sums give,
// whatever windows came before: a scale kept from larger ones would push what is left of values
// that cancel out of the double range.
TEST(SlidingReducers, SumsThatHoldAWindowAreItsPlainSumsWhateverCameBefore) {
    const double big = 0x1p300, mid = 0x1p150;
    const std::vector<std::vector<double>> sequences = {
        {big, -big, 1e-300},
        {big, big, big, mid, -mid, 1e-240, 1, 1},
    };
    for (const auto &x : sequences) {
        const Data d{"cancelling", x.size(), [&x](std::size_t i) { return x[i]; }, plain_tick};
        const auto windows = segments(series_of(d), false, 3, 1);
        for (const auto &reducer : {reducers::math::sum(), reducers::math::average()}) {
            const auto fused = transforms::each_segment(reducer)->apply(*windows);
            for (std::size_t i = 0; i < windows->size(); ++i) {
                const auto window =
                    std::dynamic_pointer_cast<ObservationCollection>(windows->value(i).as_handle());
                EXPECT_EQ(fused->value(i).as_double(), reducer->reduce(*window).as_double())
                    << "window " << i << " of a sequence of " << x.size();
            }
        }
    }
}

// Windows holding infinities of either sign, or both, keep to the running sums: the plain
// reducer behind a sliding one is never called on a column of doubles, yet its answers come.
TEST(SlidingReducers, WindowsHoldingInfinitiesAreNotReducedFromScratch) {
    std::vector<double> x(600);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = i % 150 == 7 ? kInf : i % 150 == 100 ? -kInf : i % 11 == 5 ? kNaN : wave(i);
    const Data d{"infinities", x.size(), [&x](std::size_t i) { return x[i]; }, plain_tick};
    const auto series = series_of(d);
    struct Kind {
        const char *name;
        transforms::Slide slide;
        std::shared_ptr<collections::UnaryReducer> plain;
    };
    const std::vector<Kind> kinds = {
        {"sum", transforms::Slide::Sum, reducers::math::sum()},
        {"average", transforms::Slide::Average, reducers::math::average()},
        {"standardDeviation", transforms::Slide::StandardDeviation,
         reducers::math::standard_deviation()},
    };
    const std::vector<Cut> cuts = {{false, 50, 1}, {false, 50, 50}, {false, 120, 1}};
    for (const Kind &k : kinds) {
        int calls = 0;
        const auto counted = std::make_shared<reducers::FunctionReducer>(
            [&calls, &k](const ObservationCollection &c) { return ++calls, k.plain->reduce(c); });
        const auto sliding = std::make_shared<transforms::SlidingReducer>(k.slide, counted);
        for (const Cut &cut : cuts) {
            const std::string where = std::string(k.name) + " " + std::to_string(cut.window) + "/" +
                                      std::to_string(cut.step);
            const auto windows = segments(series, cut.by_time, cut.window, cut.step);
            const auto fused = transforms::each_segment(sliding)->apply(*windows);
            EXPECT_EQ(calls, 0) << where;
            for (std::size_t i = 0; i < windows->size(); ++i) {
                const auto window =
                    std::dynamic_pointer_cast<ObservationCollection>(windows->value(i).as_handle());
                expect_close(fused->value(i).as_double(), k.plain->reduce(*window).as_double(),
                             scale_of(*window, k.slide == transforms::Slide::Sum),
                             where + " window " + std::to_string(i));
            }
        }
    }
}

// Segments of other values than doubles are reduced one by one, as any other segment series.
TEST(SlidingReducers, ReduceSegmentsOfLongsAndRefuseSegmentsOfText) {
    const auto longs = ObservationCollection::sorted(
        {0, 1, 2, 3, 4}, collections::ValueColumn(std::vector<long long>{4, 1, 5, 9, 2}, {}));
    const auto sums =
        transforms::each_segment(reducers::math::sum())->apply(*segments(longs, false, 2, 1));
    const std::vector<double> expected = {5, 6, 14, 11};
    ASSERT_EQ(sums->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sums->value(i).as_double(), expected[i]);

    const auto text = ObservationCollection::sorted(
        {0, 1, 2},
        collections::ValueColumn(std::vector<Value>{Value("a"), Value("b"), Value("c")}));
    EXPECT_THROW(
        transforms::each_segment(reducers::math::average())->apply(*segments(text, false, 2, 1)),
        EngineException);
    // A count needs no numbers.
    const auto counts =
        transforms::each_segment(reducers::general::count())->apply(*segments(text, false, 2, 1));
    EXPECT_EQ(counts->value(1), Value(2LL));
}

}  // namespace

// Window bounds next to the ends of the long range (t - left, t + right, b + width, first +
// j * step): every stage cuts what a 128-bit reference cuts, for one series and per key.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tse/collections/multiseries.h"
#include "tse/collections/pair.h"
#include "tse/streams/nodes.h"

using namespace tse;
using namespace tse::streams;
using collections::ObservationCollection;

namespace {

// The two ends of the tick range. Any sum that steps past either one overflows in 64 bits, so the
// cases place their ticks and deltas here.
constexpr long long kMax = LLONG_MAX, kMin = LLONG_MIN;

struct AtLeastFive final : Predicate {
    bool operator()(const Value &v) override { return v.as_double() >= 5.0; }
};

// One output: its tick and the ticks of the observations its window holds.
using Cut = std::pair<long long, std::vector<long long>>;

enum class Stage { ByTime, ByAnchor, IntervalJoin, Resample };

// The ticks must be ascending, because the reference takes the first and last as the range to
// walk. There must be at least two, since the per-key test gives its second key the odd positions
// and reads that series' first tick. Resample uses only a and leaves b at 0.
struct Case {
    const char *name;
    Stage stage;
    std::vector<long long> ticks;
    std::vector<double> values;  // anchors are the values >= 5
    long long a, b;              // width and step, left and right, or the period
};

// The source comes as a factory because the interval join needs two inputs: each call builds a
// fresh node, and the same series then supplies both the anchors and the windowed ticks.
Node::Ptr staged(const Case &c, const std::function<Node::Ptr()> &source) {
    switch (c.stage) {
        case Stage::ByTime:
            return segment_by_time_node(source(), c.a, c.b);
        case Stage::ByAnchor:
            return segment_by_anchor_node(source(), std::make_shared<AtLeastFive>(), c.a, c.b);
        case Stage::IntervalJoin:
            return interval_join_node(source(), source(), std::make_shared<AtLeastFive>(), c.a,
                                      c.b);
        default:
            return resample_node(source(), c.a, collections::interpolators::linear());
    }
}

// What a stage over `ticks` (with `values`) must give, computed in 128 bits.
std::vector<Cut> reference(const Case &c, const std::vector<long long> &ticks,
                           const std::vector<double> &values) {
    std::vector<Cut> out;
    // Both ends are inclusive and wide, so each tick is widened for the comparison and a bound
    // outside the 64-bit range still compares correctly.
    auto inside = [&](WideTick low, WideTick high) {  // [low, high]
        std::vector<long long> in;
        for (long long t : ticks)
            if (t >= low && t <= high) in.push_back(t);
        return in;
    };
    if (c.stage == Stage::ByTime || c.stage == Stage::Resample) {
        const long long step = c.stage == Stage::ByTime ? c.b : c.a;
        // The counter has to be wide. Resampling {kMax - 4, kMax} by 2 gives kMax - 4, kMax - 2
        // and kMax, and the step that ends the loop lands on kMax + 2.
        for (WideTick b = ticks.front(); b <= ticks.back(); b += step) {
            if (c.stage == Stage::Resample) {
                // A resampled item carries a plain value and no collection, so only its tick is
                // compared.
                out.push_back({static_cast<long long>(b), {}});
                continue;
            }
            // A window covers width ticks from its start, hence the - 1, and one that holds
            // nothing gives no output. With ticks {kMin, kMin + 1, kMin + 5}, width 2 and step 3,
            // the first window holds two ticks, the second is empty and dropped, and kMin + 5
            // falls in no window.
            auto in = inside(b, b + c.a - 1);
            if (!in.empty()) out.push_back({static_cast<long long>(b), std::move(in)});
        }
        return out;
    }
    // Each tick is widened before the delta is applied. With anchors {kMin, 0, kMax} and both
    // deltas kMax, the anchor 0 reaches down to -kMax, which is kMin + 1, so its window holds 0
    // and kMax but not kMin.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        if (values[i] >= 5.0)
            out.push_back({ticks[i], inside(WideTick(ticks[i]) - c.a, WideTick(ticks[i]) + c.b)});
    return out;
}

// key -> the cuts a stage gives until its end.
std::map<std::string, std::vector<Cut>> drained(const Node::Ptr &node) {
    std::map<std::string, std::vector<Cut>> out;
    for (;;) {
        for (const Item &item : node->pull().items()) {
            Cut cut{item.tick, {}};
            std::shared_ptr<const Object> held;
            // A value that is no handle leaves this null; both casts below then give null and the
            // cut keeps an empty tick list.
            if (item.value.kind() == ValueKind::Handle) held = item.value.as_handle();
            if (auto pair = std::dynamic_pointer_cast<const collections::Pair>(held))
                held = pair->right().as_handle();
            if (auto segment = std::dynamic_pointer_cast<const ObservationCollection>(held))
                cut.second.assign(segment->ticks().begin(), segment->ticks().end());
            // Items without a string key are gathered under "", the name the single-series test
            // expects.
            const auto *key = std::get_if<std::string>(&item.key);
            out[key ? *key : ""].push_back(std::move(cut));
        }
        // The end is tested after the pulled items are stored, so items that arrive with the last
        // pull still count.
        if (node->ended()) return out;
    }
}

ObservationCollection::Ptr collection(const std::vector<long long> &ticks,
                                      const std::vector<double> &values) {
    return ObservationCollection::sorted(ticks, collections::ValueColumn(values));
}

// In the whole-range case, width and step kMax put window starts at kMin, -1 and kMax - 1. They
// hold {kMin}, {-1, 0} and {kMax}, and the last window's end lies far beyond the 64-bit range.
const std::vector<Case> kCases = {
    {"huge window, step 1", Stage::ByTime, {0, 3}, {0, 1}, kMax, 1},
    {"huge step after the first window", Stage::ByTime, {1, 2, 5}, {0, 1, 2}, 3, kMax},
    {"huge window and step over the whole range",
     Stage::ByTime,
     {kMin, -1, 0, kMax},
     {0, 1, 2, 3},
     kMax,
     kMax},
    {"windows ending past the greatest tick",
     Stage::ByTime,
     {kMax - 3, kMax - 1, kMax},
     {0, 1, 2},
     2,
     1},
    {"windows from the least tick", Stage::ByTime, {kMin, kMin + 1, kMin + 5}, {0, 1, 2}, 2, 3},
    {"huge left delta", Stage::ByAnchor, {-3, -1, 0, 2}, {1, 2, 5, 1}, kMax, 1},
    {"huge right delta", Stage::ByAnchor, {0, 4, 9}, {5, 1, 1}, 0, kMax},
    {"huge deltas at both ends",
     Stage::ByAnchor,
     {kMin, kMin + 1, kMax - 1, kMax},
     {1, 7, 6, 1},
     kMax,
     kMax},
    {"every tick an anchor", Stage::ByAnchor, {kMin, 0, kMax}, {5, 5, 5}, kMax, kMax},
    {"interval join with huge deltas",
     Stage::IntervalJoin,
     {kMin, -2, 0, kMax},
     {5, 1, 6, 5},
     kMax,
     kMax},
    {"interval join near the greatest tick",
     Stage::IntervalJoin,
     {kMax - 2, kMax - 1, kMax},
     {6, 1, 5},
     1,
     1},
    {"resample up to the greatest tick", Stage::Resample, {kMax - 6, kMax - 1}, {1, 2}, 3, 0},
    {"resample onto the greatest tick", Stage::Resample, {kMax - 4, kMax}, {1, 2}, 2, 0},
};

TEST(WindowBounds, StagesCutWhatA128BitReferenceCutsForOneSeries) {
    for (const Case &c : kCases) {
        const auto got =
            drained(staged(c, [&] { return collection_source(collection(c.ticks, c.values)); }));
        const std::map<std::string, std::vector<Cut>> expected = {
            {"", reference(c, c.ticks, c.values)}};
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(WindowBounds, StagesCutWhatA128BitReferenceCutsPerKey) {
    for (const Case &c : kCases) {
        // Key "b" holds every other observation of key "a": each key has its own windows.
        std::vector<long long> odd_ticks;
        std::vector<double> odd_values;
        for (std::size_t i = 1; i < c.ticks.size(); i += 2)
            odd_ticks.push_back(c.ticks[i]), odd_values.push_back(c.values[i]);
        // The map is built anew on each call because it is moved into the multiseries, and the
        // interval join calls this twice.
        auto source = [&] {
            std::map<Key, collections::Series::Ptr> series = {
                {Key(std::string("a")), collections::Series::of(collection(c.ticks, c.values))},
                {Key(std::string("b")),
                 collections::Series::of(collection(odd_ticks, odd_values))}};
            return multiseries_source(collections::MultiSeries::from_map(std::move(series)));
        };
        std::map<std::string, std::vector<Cut>> expected;
        for (auto [key, ticks, values] :
             {std::tuple{"a", c.ticks, c.values}, std::tuple{"b", odd_ticks, odd_values}}) {
            auto cuts = reference(c, ticks, values);
            // A key without output never appears in what was drained, so it must be absent here
            // too. In "huge right delta" key "b" has only tick 4 with value 1, which is no anchor.
            if (!cuts.empty()) expected[key] = std::move(cuts);
        }
        EXPECT_EQ(drained(staged(c, source)), expected) << c.name;
    }
}

}  // namespace

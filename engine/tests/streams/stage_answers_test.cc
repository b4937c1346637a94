// engine/tests/streams/stage_answers_test.cc
// What each stage answers on small series whose answers are worked out by hand, one series
// and keyed alike.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tse/collections/interpolator.h"
#include "tse/collections/pair.h"
#include "tse/streams/nodes.h"

using namespace tse;
using namespace tse::streams;
using collections::Observation;

namespace {

using Series = std::vector<std::pair<long long, Value>>;

// Hands over the whole series at its first poll and ends at the second. A stage therefore sees all
// its input at once, and how the input is cut plays no part in these answers.
class SeriesReader final : public PullReader {
  public:
    // With a key, each element is a pair of key and observation; without one, it is the bare
    // observation.
    SeriesReader(const Series &series, std::optional<std::string> key) {
        for (const auto &[t, v] : series) {
            Value o(std::static_pointer_cast<Object>(std::make_shared<Observation>(t, v)));
            elements_.push_back(key ? Value(std::static_pointer_cast<Object>(
                                          std::make_shared<collections::Pair>(Value(*key), o)))
                                    : o);
        }
    }
    std::optional<List> poll() override {
        if (done_) return std::nullopt;
        done_ = true;
        return elements_;
    }
    Value parse(const Value &element) override { return element; }

  private:
    List elements_;
    bool done_ = false;
};

// The keyed flag is taken from the presence of the key, so it agrees with the shape of the
// elements the reader makes.
Node::Ptr source(const Series &series, std::optional<std::string> key) {
    return pull_source(std::make_shared<SeriesReader>(series, key), key.has_value());
}

// Goes through the same Observation::text as `drained`, so expected and actual answers are written
// alike.
std::vector<std::string> texts(const Series &series) {
    std::vector<std::string> out;
    for (const auto &[t, v] : series) out.push_back(Observation(t, v).text());
    return out;
}

// Everything the stage gives until its end, as "(t,v)" texts (one key at most).
std::vector<std::string> drained(const Node::Ptr &node) {
    std::vector<std::string> out;
    while (true) {
        // Items are taken before `ended` is asked, because the pull that reaches the end may still
        // carry some.
        for (const Item &item : node->pull().items())
            out.push_back(Observation(item.tick, item.value).text());
        if (node->ended()) return out;
    }
}

// Keeps both sides as they come, so a missing side stays visible as a null in the answer.
struct Pairing final : Function {
    Value operator()(const List &a) override { return Value(List{a.at(0), a.at(1)}); }
};

Value pair(Value l, Value r) { return Value(List{std::move(l), std::move(r)}); }

// Ticks 1, 3 and 6 are on both sides, 0 is on the left alone, and 2 and 8 are on the right alone.
// Every join kind below thus gives a different answer.
const Series kLeft = {{0, 1.0}, {1, 2.0}, {3, 4.0}, {6, 7.0}};
const Series kRight = {{1, 10.0}, {2, 20.0}, {3, 30.0}, {6, 60.0}, {8, 80.0}};

TEST(StageAnswers, JoinsKeepTheTicksTheirKindNamesWithNullForAMissingSide) {
    const Value null;
    // Left and Right keep the matched ticks as well as their own side's unmatched ones. LeftOuter
    // and RightOuter keep the unmatched ones alone: tick 0 for the left, ticks 2 and 8 for the
    // right.
    const std::pair<JoinKind, Series> cases[] = {
        {JoinKind::Inner, {{1, pair(2.0, 10.0)}, {3, pair(4.0, 30.0)}, {6, pair(7.0, 60.0)}}},
        {JoinKind::Left,
         {{0, pair(1.0, null)}, {1, pair(2.0, 10.0)}, {3, pair(4.0, 30.0)}, {6, pair(7.0, 60.0)}}},
        {JoinKind::Right,
         {{1, pair(2.0, 10.0)},
          {2, pair(null, 20.0)},
          {3, pair(4.0, 30.0)},
          {6, pair(7.0, 60.0)},
          {8, pair(null, 80.0)}}},
        {JoinKind::LeftOuter, {{0, pair(1.0, null)}}},
        {JoinKind::RightOuter, {{2, pair(null, 20.0)}, {8, pair(null, 80.0)}}},
        {JoinKind::Full,
         {{0, pair(1.0, null)},
          {1, pair(2.0, 10.0)},
          {2, pair(null, 20.0)},
          {3, pair(4.0, 30.0)},
          {6, pair(7.0, 60.0)},
          {8, pair(null, 80.0)}}},
    };
    for (const std::optional<std::string> &key :
         {std::optional<std::string>(), std::optional<std::string>("k")}) {
        for (const auto &[kind, expected] : cases) {
            // Neither side gets an interpolator, so nothing is made up for a tick that one side
            // lacks.
            const auto joined = join_node(source(kLeft, key), source(kRight, key), kind,
                                          std::make_shared<Pairing>(), nullptr, nullptr);
            EXPECT_EQ(drained(joined), texts(expected))
                << static_cast<int>(kind) << (key ? " keyed" : "");
        }
    }
}

TEST(StageAnswers, FillsAndResamplesMatchTheirHandWorkedAnswers) {
    const Value null;
    const auto linear = collections::interpolators::linear();
    // A lone null at 2 and two in a row at 5 and 6, each gap with values on both sides. Linear
    // filling puts 3 at tick 2, halfway from 1 to 5, and 6 and 7 on the way from 5 at tick 4 to 9
    // at tick 8.
    const Series gappy = {{0, 1.0}, {2, null}, {4, 5.0}, {5, null}, {6, null}, {8, 9.0}};
    struct Case {
        std::string name;
        std::function<Node::Ptr(Node::Ptr)> stage;
        Series input, expected;
    };
    // In the resample case, 3 lies halfway between (2,3) and (4,5), giving 4. Tick 6 lies two
    // thirds of the way from (4,5) to (7,11), giving 9. The next grid tick, 9, is past the last
    // input at 8, so no answer is expected there.
    const Case cases[] = {
        {"fillna linear",
         [&](Node::Ptr in) { return fillna_node(in, linear, null); },
         gappy,
         {{0, 1.0}, {2, 3.0}, {4, 5.0}, {5, 6.0}, {6, 7.0}, {8, 9.0}}},
        {"fillna previous",
         [&](Node::Ptr in) {
             // The -1 given to `prev` appears in no answer, because every null here has an earlier
             // value to repeat.
             return fillna_node(in, collections::interpolators::prev(Value(-1.0)), null);
         },
         gappy,
         {{0, 1.0}, {2, 1.0}, {4, 5.0}, {5, 5.0}, {6, 5.0}, {8, 9.0}}},
        // The grid 0, 3, 6: exact at 0, interpolated at 3 and 6; off-grid ticks dropped.
        {"resample every 3",
         [&](Node::Ptr in) { return resample_node(in, 3, linear); },
         {{0, 1.0}, {2, 3.0}, {4, 5.0}, {7, 11.0}, {8, 13.0}},
         {{0, 1.0}, {3, 4.0}, {6, 9.0}}},
    };
    for (const std::optional<std::string> &key :
         {std::optional<std::string>(), std::optional<std::string>("k")}) {
        // `source` is called anew for each case, since a reader gives its series once.
        for (const auto &c : cases)
            EXPECT_EQ(drained(c.stage(source(c.input, key))), texts(c.expected))
                << c.name << (key ? " keyed" : "");
    }
}

}  // namespace

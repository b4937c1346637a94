// engine/tests/mining/answer_bound_test.cc
// Inputs whose answers are astronomically large: the miners stop at their stated bound with an
// engine error, on a small stack and in bounded memory, and Ctrl-C still stops them first.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/mining/miners.h"

namespace tse::mining {
namespace {

using collections::ValueColumn;

// A sequence of observations at ticks 0, 1, ... holding items first, first + 1, ... in turn,
// `width` items each.
ObservationCollection::Ptr wide_observations(long long observations, long long width) {
    std::vector<Value> values;
    std::vector<long long> ticks;
    for (long long o = 0; o < observations; ++o) {
        List items;
        for (long long i = 0; i < width; ++i) items.emplace_back(o * width + i);
        values.emplace_back(std::move(items));
        ticks.push_back(o);
    }
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(values)));
}

// Two sequences that share one observation holding items 0 .. width - 1: every one of the
// 2^width item sets is frequent.
Sequences sharing_one_wide_observation(long long width) {
    const auto c = wide_observations(1, width);
    return {c, c};
}

// Two sequences of one item repeated `length` times: a frequent pattern of every length.
Sequences sharing_one_repeated_item(long long length) {
    std::vector<long long> ticks;
    for (long long t = 0; t < length; ++t) ticks.push_back(t);
    const auto c = ObservationCollection::sorted(
        std::move(ticks), ValueColumn(std::vector<Value>(length, Value(std::string("a")))));
    return {c, c};
}

template <class Mine>
std::string error_of(Mine mine) {
    try {
        mine();
    } catch (const EngineException &e) {
        return e.message();
    }
    return "no error";
}

TEST(AnswerBound, StopsTheMinersWithAnErrorNamingOnlyTheSettingsThatCanShrinkTheAnswer) {
    const Sequences wide = sharing_one_wide_observation(3000);
    // The same items split over two observations one tick apart, and a third sequence.
    const auto halves = wide_observations(2, 1500);
    const Sequences split = {halves, halves}, with_another = {wide[0], wide[0], halves};
    const std::string shrinks = " shrinks it";
    const struct {
        const char *name;
        std::function<void(unsigned)> mine;
        std::string remedy;
    } cases[] = {
        // Every sequence is already asked for, and no window joins observations.
        {"item sets, one observation", [&](unsigned t) { mine_frequent_itemsets(wide, 1.0, 5, t); },
         "no setting can shrink it further, only a smaller input"},
        // Every lift is 1: a higher minLift keeps none.
        {"discriminatory item sets",
         [&](unsigned t) { mine_discriminatory_itemsets(wide, wide, 1.0, 0, 0.0, t); },
         "a higher minLift" + shrinks},
        {"item sets, joined windows", [&](unsigned t) { mine_frequent_itemsets(split, 1.0, 1, t); },
         "a shorter maxDuration" + shrinks},
        {"item sets, windows apart", [&](unsigned t) { mine_frequent_itemsets(split, 1.0, 0, t); },
         "no setting can shrink it further, only a smaller input"},
        // Two of three sequences reach 0.6: a higher minSupport can ask for all three.
        {"item sets, support below all",
         [&](unsigned t) { mine_frequent_itemsets(with_another, 0.6, 1, t); },
         "a higher minSupport or a shorter maxDuration" + shrinks},
        // Two of two sequences are needed for more than 0.5: no higher minSupport asks for more.
        {"item sets, support above all but one",
         [&](unsigned t) { mine_frequent_itemsets(wide, 0.51, 0, t); },
         "no setting can shrink it further, only a smaller input"},
        {"sequences", [&](unsigned t) { mine_frequent_sequences(wide, 1.0, LLONG_MAX, t); },
         "a shorter maxLength" + shrinks},
        {"sequences, support below all",
         [&](unsigned t) { mine_frequent_sequences(with_another, 0.5, 2, t); },
         "a higher minSupport or a shorter maxLength" + shrinks},
        {"discriminatory sequences",
         [&](unsigned t) { mine_discriminatory_sequences(wide, wide, 1.0, 2, 0.0, t); },
         "a higher minLift or a shorter maxLength" + shrinks},
    };
    const std::string bound =
        "mining: the answer would hold more than 500000 patterns or 5000000 items over all "
        "patterns, the most a miner answers; ";
    for (const auto &c : cases)
        for (unsigned threads : {1u, 0u})
            EXPECT_EQ(error_of([&] { c.mine(threads); }), bound + c.remedy)
                << c.name << " on " << threads << " threads";
    // Below the bound such inputs mine: 2^10 - 1 sets, and patterns of 1 to 40 items.
    const Sequences narrow = sharing_one_wide_observation(10);
    EXPECT_EQ(mine_frequent_itemsets(narrow, 1.0, 0)->patterns().size(), 1023u);
    EXPECT_EQ(mine_frequent_sequences(narrow, 1.0, LLONG_MAX)->patterns().size(), 1023u);
    EXPECT_EQ(mine_frequent_sequences(sharing_one_repeated_item(100), 1.0, 40)->patterns().size(),
              40u);
}

// Throws on its given poll: stands for a Ctrl-C arriving during the work.
struct InterruptAt final : CancellationHook {
    struct Interrupted {};
    explicit InterruptAt(int poll) : left(poll) {}
    void poll() override {
        if (--left == 0) throw Interrupted{};
    }
    int left;
};

TEST(AnswerBound, CtrlCStopsTheMinersBeforeIt) {
    // On one thread the polls come in a fixed order: the 20th is long before the bound.
    InterruptAt hook(20);
    CancellationScope scope(&hook, std::chrono::milliseconds(0));
    EXPECT_THROW(mine_frequent_itemsets(sharing_one_wide_observation(3000), 1.0, 0, 1),
                 InterruptAt::Interrupted);
    hook.left = 20;
    EXPECT_THROW(mine_frequent_sequences(sharing_one_repeated_item(12000), 1.0, LLONG_MAX, 1),
                 InterruptAt::Interrupted);
}

}  // namespace
}  // namespace tse::mining

// engine/tests/mining/answer_bound_test.cc
// Inputs whose answers are astronomically large: the miners stop at their stated bound with an
// engine error, on a small stack and in bounded memory, and Ctrl-C still stops them first.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/mining/miners.h"

namespace tse::mining {
namespace {

using collections::ValueColumn;

// Two sequences that share one observation holding items 0 .. width - 1: every one of the
// 2^width item sets is frequent.
Sequences sharing_one_wide_observation(long long width) {
    List items;
    for (long long i = 0; i < width; ++i) items.push_back(Value(i));
    std::vector<Value> values;
    values.emplace_back(std::move(items));
    const auto c = ObservationCollection::sorted({0}, ValueColumn(std::move(values)));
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

TEST(AnswerBound, StopsTheMinersWithAnErrorNamingTheBoundAndTheSettings) {
    const Sequences wide = sharing_one_wide_observation(3000);
    const std::string bound =
        "mining: the answer would hold more than 10000000 patterns or 50000000 items over all "
        "patterns, the most a miner answers; ";
    const std::string sets = bound + "a higher minSupport or a shorter maxDuration shrinks it";
    const std::string sequences = bound + "a higher minSupport or a shorter maxLength shrinks it";
    for (unsigned threads : {1u, 0u}) {
        EXPECT_EQ(error_of([&] { mine_frequent_itemsets(wide, 1.0, 0, threads); }), sets);
        EXPECT_EQ(error_of([&] { mine_discriminatory_itemsets(wide, wide, 1.0, 5, 0.0, threads); }),
                  sets);
        EXPECT_EQ(error_of([&] { mine_frequent_sequences(wide, 1.0, LLONG_MAX, threads); }),
                  sequences);
        EXPECT_EQ(error_of([&] {
                      mine_discriminatory_sequences(wide, wide, 1.0, LLONG_MAX, 0.0, threads);
                  }),
                  sequences);
    }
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

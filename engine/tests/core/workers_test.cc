// engine/tests/core/workers_test.cc
#include "tse/core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tse/core/cancel.h"

namespace {

using std::chrono::milliseconds;

TEST(SplitEvenly, CoversTheRangeInNearlyEqualContiguousParts) {
    struct Case {
        std::size_t count, parts;
        std::vector<std::size_t> sizes;
    };
    for (const Case &c :
         std::vector<Case>{{10, 3, {4, 3, 3}}, {2, 4, {1, 1, 0, 0}}, {0, 2, {0, 0}}, {5, 0, {5}}}) {
        SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.parts));
        const auto ranges = tse::split_evenly(c.count, c.parts);
        ASSERT_EQ(ranges.size(), c.sizes.size());
        std::size_t at = 0;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            EXPECT_EQ(ranges[k].begin, at);
            EXPECT_EQ(ranges[k].end - ranges[k].begin, c.sizes[k]);
            at = ranges[k].end;
        }
        EXPECT_EQ(at, c.count);
    }
}

// A reduction whose floating-point answer depends on how the terms are grouped: combined by
// fixed ranges, it must not depend on the thread count.
double harmonic_sum(unsigned threads) {
    const auto ranges = tse::split_evenly(100000, 16);
    const auto partial = tse::Workers(threads).map<double>(ranges.size(), [&](std::size_t k) {
        double s = 0.0;
        for (std::size_t i = ranges[k].begin; i < ranges[k].end; ++i) s += 1.0 / (1.0 + i);
        return s;
    });
    return std::accumulate(partial.begin(), partial.end(), 0.0);
}

TEST(Workers, RunEveryTaskOnceWithTheSameAnswerForAnyThreadCount) {
    const double one = harmonic_sum(1);
    for (unsigned threads : {2u, 3u, 8u, 0u}) {
        SCOPED_TRACE("threads=" + std::to_string(threads));
        EXPECT_EQ(harmonic_sum(threads), one);
        std::vector<std::atomic<int>> runs(257);
        tse::Workers(threads).for_each(runs.size(), [&](std::size_t i) { ++runs[i]; });
        for (const auto &r : runs) EXPECT_EQ(r, 1);
    }
    int calls = 0;
    tse::Workers(4).for_each(0, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// Blocks until the run is stopped: its task ends only when cancellation reaches it.
void wait_for_stop() {
    while (true) {
        tse::check_cancelled();
        std::this_thread::yield();
    }
}

TEST(Workers, ATaskErrorStopsTheOthersAndTheLowestIndexedErrorIsRethrown) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE("threads=" + std::to_string(threads));
        try {
            tse::Workers(threads).for_each(6, [&](std::size_t i) {
                if (i == 2) throw std::runtime_error("task 2");
                if (i == 5) throw std::runtime_error("task 5");
                if (threads > 1) wait_for_stop();
            });
            FAIL() << "no error";
        } catch (const std::runtime_error &e) {
            // With one thread task 2 stops the run before task 5 starts.
            EXPECT_STREQ(e.what(), "task 2");
        }
    }
}

TEST(Workers, TheCallersHookReachesEveryWorkerWhateverShareItTakes) {
    struct Stop {};
    struct Hook final : tse::CancellationHook {
        int polls = 0;
        int stop_at;
        explicit Hook(int n) : stop_at(n) {}
        void poll() override {
            if (++polls == stop_at) throw Stop{};
        }
    };
    // Polled before the first task and after the last, so stopping at poll 2 stops even a
    // run whose tasks never check and all go to the helpers.
    for (unsigned threads : {1u, 2u, 16u}) {
        for (int stop_at : {1, 2}) {
            SCOPED_TRACE("threads=" + std::to_string(threads) +
                         " stop_at=" + std::to_string(stop_at));
            Hook hook(stop_at);
            tse::CancellationScope scope(&hook, milliseconds(0));
            std::atomic<int> ran{0};
            EXPECT_THROW(tse::Workers(threads).for_each(8, [&](std::size_t) { ++ran; }), Stop);
            EXPECT_EQ(hook.polls, stop_at);
            EXPECT_EQ(ran, stop_at == 1 ? 0 : 8);
        }
        // Tasks that would run for ever end once the caller's hook throws.
        Hook hook(3);
        tse::CancellationScope scope(&hook, milliseconds(0));
        EXPECT_THROW(tse::Workers(threads).for_each(8, [](std::size_t) { wait_for_stop(); }), Stop);
    }
}

}  // namespace

// engine/tests/core/cancel_test.cc
#include "tse/core/cancel.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// A type of its own, so the expected throw can only come from the hook below.
struct Stop {};

struct Counting final : tse::CancellationHook {
    int polls = 0;
    int stop_at = 0;  // 0: never
    void poll() override {
        // Counts before it compares, so the first poll is number 1 and a `stop_at` of 0 never
        // matches. The poll that throws is counted too.
        if (++polls == stop_at) throw Stop{};
    }
};

TEST(CancellationScope, AZeroIntervalPollsAtEveryCheckAndALongOneWaitsForIt) {
    Counting every, rarely;
    {
        tse::CancellationScope scope(&every, milliseconds(0));
        for (int i = 0; i < 5; ++i) tse::check_cancelled();
    }
    {
        // Five checks end well within the hour. The count of 0 shows that even the first check
        // waits for the interval.
        tse::CancellationScope scope(&rarely, hours(1));
        for (int i = 0; i < 5; ++i) tse::check_cancelled();
    }
    EXPECT_EQ(every.polls, 5);
    EXPECT_EQ(rarely.polls, 0);
}

TEST(CancellationScope, TheInnermostScopeIsCheckedAndTheOuterOneComesBack) {
    Counting outer, inner;
    // The check in the inner scope goes to `inner` alone, so the outer hook reaches its second
    // poll, and throws, only after that scope has closed.
    outer.stop_at = 2;
    tse::check_cancelled();  // no scope: nothing to poll
    {
        tse::CancellationScope a(&outer, milliseconds(0));
        tse::check_cancelled();
        {
            tse::CancellationScope b(&inner, milliseconds(0));
            EXPECT_EQ(tse::CancellationScope::current(), &b);
            tse::check_cancelled();
        }
        EXPECT_EQ(tse::CancellationScope::current(), &a);
        EXPECT_THROW(tse::check_cancelled(), Stop);
    }
    EXPECT_EQ(tse::CancellationScope::current(), nullptr);
    EXPECT_EQ(outer.polls, 2);
    EXPECT_EQ(inner.polls, 1);
}

}  // namespace

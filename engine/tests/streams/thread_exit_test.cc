// A thread that its runtime ends in a callback (as an exiting interpreter ends a thread that
// asks for its lock) unwinds through engine code: the unwind reaches the thread's start, the
// thread can be joined, and what it held is released. A handler that swallowed it would abort
// the process.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stream_inputs.h"
#include "tse/core/cancel.h"
#include "tse/core/workers.h"
#include "tse/streams/nodes.h"
#include "tse/streams/stream.h"

using namespace tse;
using namespace tse::streams;

namespace {

// Each ends the thread that calls it.
struct EndingFunction final : Function {
    Value operator()(const List &a) override {
        pthread_exit(nullptr);
        return a[0];
    }
};

struct EndingReader final : PullReader {
    std::optional<List> poll() override { pthread_exit(nullptr); }
    Value parse(const Value &element) override { return element; }
};

struct EndingHook final : CancellationHook {
    void poll() override { pthread_exit(nullptr); }
};

Node::Ptr keyed_source() {
    List elements;
    for (long long t = 0; t < 4; ++t)
        elements.push_back(tse::testing::keyed("k", t, Value(1.0 * t)));
    return pull_source(std::make_shared<tse::testing::VectorReader>(elements, 2), true);
}

TEST(ThreadExitDeathTest, UnwindsThroughEngineCodeToTheThreadsStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"a stage's callback, the node then pulled by another thread",
         [] {
             auto mapped = map_node(keyed_source(), std::make_shared<EndingFunction>());
             std::thread([&] { mapped->pull(); }).join();
             std::thread([&] { mapped->pull(); }).join();
         }},
        {"a partition dispatcher's source",
         [] {
             Stream stream(
                 partition_node(pull_source(std::make_shared<EndingReader>(), true), 2, 1), true,
                 nullptr);
             stream.peek();
         }},
        {"a partition's stage",
         [] {
             Stream stream(
                 partition_node(map_node(keyed_source(), std::make_shared<EndingFunction>()), 2, 1),
                 true, nullptr);
             stream.peek();
         }},
        {"the caller's hook in a run of workers",
         [] {
             std::thread([] {
                 EndingHook hook;
                 CancellationScope scope(&hook, std::chrono::milliseconds(0));
                 Workers(4).for_each(100, [](std::size_t) {});
             }).join();
         }},
    };
    for (const auto &[name, run] : cases) {
        EXPECT_EXIT(
            {
                run();
                std::exit(7);
            },
            ::testing::ExitedWithCode(7), "")
            << name;
    }
}

}  // namespace

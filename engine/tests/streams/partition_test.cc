// Partitions of a keyed stream run the per-key stages that lead to it on their own threads:
// the output is the unpartitioned pipeline's, key by key, and callbacks of different
// partitions run at the same time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "stream_inputs.h"
#include "tse/collections/interpolator.h"
#include "tse/streams/nodes.h"

using namespace tse;
using namespace tse::streams;
using tse::testing::Above;
using tse::testing::Lambda;

namespace {

// Sixteen keys, each with a null now and then, read `per_poll` elements at a time.
Node::Ptr keyed_source(std::size_t per_poll) {
    List elements;
    for (long long i = 0; i < 320; ++i) {
        const Value v = i % 7 == 3 ? Value() : Value(static_cast<double>(i % 11));
        elements.push_back(tse::testing::keyed("k" + std::to_string(i % 16), i / 16 * 2, v));
    }
    return pull_source(std::make_shared<tse::testing::VectorReader>(elements, per_poll), true);
}

// key -> "(t,v)" texts of everything `node` gives until its end.
std::map<std::string, std::vector<std::string>> drained(const Node::Ptr &node) {
    std::map<std::string, std::vector<std::string>> out;
    for (;;) {
        for (const Item &item : node->pull().items())
            out[std::get<std::string>(item.key)].push_back(
                collections::Observation(item.tick, item.value).text());
        if (node->ended()) return out;
        std::this_thread::yield();
    }
}

TEST(Partitions, RunThePerKeyStagesBeforeThemAndGiveTheirOutputKeyByKey) {
    auto linear = collections::interpolators::linear();
    auto doubled = std::make_shared<Lambda>(
        [](const List &a) { return a[0].is_null() ? a[0] : Value(a[0].as_double() * 2); });
    auto pipeline = [&](Node::Ptr source) {
        return filter_node(
            resample_node(fillna_node(map_node(std::move(source), doubled), linear, Value()), 3,
                          linear),
            std::make_shared<Above>(4));
    };
    for (std::size_t per_poll : {1, 7, 1000}) {
        const auto plain = drained(pipeline(keyed_source(per_poll)));
        ASSERT_EQ(plain.size(), 16u);
        for (long long partitions : {1, 2, 4}) {
            EXPECT_EQ(drained(partition_node(pipeline(keyed_source(per_poll)), partitions, 1)),
                      plain)
                << partitions << " partitions, per poll " << per_poll;
        }
    }
}

TEST(Partitions, RunTheirCallbacksAtTheSameTime) {
    // The first call on each thread waits (20 s at most) for the first call on another.
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    bool met = false;
    auto meet = std::make_shared<Lambda>([&](const List &a) {
        std::unique_lock<std::mutex> lock(mutex);
        if (threads.insert(std::this_thread::get_id()).second) {
            if (threads.size() == 2) met = true;
            arrived.notify_all();
            arrived.wait_for(lock, std::chrono::seconds(20), [&] { return met; });
        }
        return a[0];
    });
    const auto got = drained(partition_node(map_node(keyed_source(1000), meet), 2, 1));
    EXPECT_EQ(got.size(), 16u);
    EXPECT_TRUE(met);
}

}  // namespace

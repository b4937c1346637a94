/*
 * Reads topics of a mock Kafka cluster into series and checks how messages turn into ticks and
 * values. Each test makes its own `Broker`, creates and fills topics through its cluster, and
 * opens series on them with `series()`. A series reads when asked for its size or contents, so the
 * order of produce and read calls is part of what is tested. Tick functions that throw, or answer
 * with something that is no tick, show which failures stop a read and which are reported once with
 * the message left out. The last tests cover sources that are unknown, absent or silent, and bad
 * arguments.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "connector_support.h"
#include "kafka_mock.h"
#include "tse/connectors/connectors.h"
#include "tse/core/cancel.h"

using namespace tse;
using namespace tse::connectors;
using namespace tse::connectors::testing;
using tse::testing::KafkaMockCluster;

namespace {

// A mock cluster with its address taken apart, since `kafka_series` wants host and port
// separately. The cluster lives as long as this object, so it must outlast the series opened on
// it.
struct Broker {
    KafkaMockCluster cluster;
    std::string host, port_text;
    long long port;
    Broker() {
        const std::string b = cluster.bootstrap();
        // Splits at the last colon, so that a host which has colons itself stays whole.
        const auto colon = b.rfind(':');
        host = b.substr(0, colon);
        port = std::stoll(b.substr(colon + 1));
    }
    collections::Series::Ptr series(const std::string &topic, long long cache = 1000,
                                    std::shared_ptr<Function> to_tick = nullptr) {
        return kafka_series(host, port, topic, cache, std::move(to_tick));
    }
};

// Milliseconds since the epoch on the system clock, the unit of Kafka's message timestamps, so the
// two can be compared directly.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST(KafkaSource, MessagesBecomeObservationsInTickOrder) {
    Broker b;
    b.cluster.create_topic("t", 1);
    // "hello" and the empty payload share tick 1000 and must keep their order in the topic. An
    // empty payload is a message like the others and becomes an empty text.
    b.cluster.produce("t", {"1.5", "{\"a\":1}", "[1,2]", "hello", "42", ""},
                      {5000, 3000, 4000, 1000, 2000, 1000});
    Record record;
    record.set("a", Value(1));
    EXPECT_EQ(pairs(*b.series("t")->collect()), (Pairs{{1000, Value("hello")},
                                                       {1000, Value("")},
                                                       {2000, Value(42)},
                                                       {3000, Value(std::move(record))},
                                                       {4000, Value(List{Value(1), Value(2)})},
                                                       {5000, Value(1.5)}}));
}

TEST(KafkaSource, WithoutATimestampTheProducersClockGivesTheTick) {
    Broker b;
    b.cluster.create_topic("t", 1);
    // The two clock readings enclose the produce call. The bounds are inclusive because all three
    // can fall in the same millisecond.
    const long long before = now_ms();
    b.cluster.produce("t", {"7"});
    const long long after = now_ms();
    const auto c = b.series("t")->collect();
    ASSERT_EQ(c->size(), 1u);
    EXPECT_GE(c->tick(0), before);
    EXPECT_LE(c->tick(0), after);
}

TEST(KafkaSource, TheSeriesGrowsWithTheTopicAndKeepsTheLatestArrivals) {
    Broker b;
    b.cluster.create_topic("t", 3);
    // Partition 0 holds payload 0 at tick 100, partition 1 payload 1 at 200 and partition 2
    // payload 2 at 300.
    for (int p = 0; p < 3; ++p) b.cluster.produce("t", {std::to_string(p)}, {100LL * (p + 1)}, p);
    auto all = b.series("t");
    auto bounded = b.series("t", 2);
    // Both sizes are asked for before the next produce. That makes the series read the first three
    // messages now, so 10 and 11 are certain to be the last to arrive.
    EXPECT_EQ(all->size(), 3u);
    EXPECT_EQ(bounded->size(), 2u);
    // Ticks 50 and 60 lie before everything read so far. The unbounded series has to sort them to
    // its front, while the bounded one drops by arrival and so keeps just these two.
    b.cluster.produce("t", {"10", "11"}, {50, 60}, 1);
    EXPECT_EQ(
        pairs(*all->collect()),
        (Pairs{
            {50, Value(10)}, {60, Value(11)}, {100, Value(0)}, {200, Value(1)}, {300, Value(2)}}));
    // The two last to arrive, whatever their ticks.
    EXPECT_EQ(pairs(*bounded->collect()), (Pairs{{50, Value(10)}, {60, Value(11)}}));
}

TEST(KafkaSource, ATickFunctionGivesTheTicksAndAFailureLosesNothing) {
    Broker b;
    b.cluster.create_topic("t", 1);
    std::vector<std::string> payloads;
    for (int i = 0; i < 10; ++i) payloads.push_back(std::to_string(9 - i));
    b.cluster.produce("t", payloads);
    auto f = std::make_shared<TickFunction>([](const Value &v) { return Value(v.as_long() * 10); });
    // The fourth call, for payload "6", throws. Later calls have higher numbers, so the next read
    // goes through and must give all ten messages, sorted from 0 to 90.
    f->fail_at = 4;
    auto s = b.series("t", 1000, f);
    EXPECT_THROW(s->collect(), std::runtime_error);
    const auto c = s->collect();
    ASSERT_EQ(c->size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(c->tick(i), static_cast<long long>(i) * 10);
        EXPECT_EQ(c->value(i), Value(static_cast<long long>(i)));
    }
}

TEST(KafkaSource, ABadTickIsNamedOnceAndItsMessageLeftOut) {
    Broker b;
    b.cluster.create_topic("t", 1);
    b.cluster.produce("t", {"1", "2", "3", "4"});
    struct Case {
        std::function<Value(const Value &)> tick;
        std::string says;
    };
    // In the second function both branches of the conditional become double, so the other messages
    // give 1.0, 2.0 and 4.0. Those are accepted as ticks, and 2.5 is refused because it is not
    // whole.
    for (const Case &c : std::vector<Case>{
             {[](const Value &v) { return v.as_long() == 3 ? Value() : v; }, "gave null"},
             {[](const Value &v) { return Value(v.as_long() == 3 ? 2.5 : v.as_long()); },
              "gave double"}}) {
        SCOPED_TRACE(c.says);
        auto s = b.series("t", 1000, std::make_shared<TickFunction>(c.tick));
        expect_failure([&] { s->collect(); }, ErrorKind::IllegalArgument,
                       {c.says + " for the message at offset 2 of partition 0", "left out"});
        EXPECT_EQ(pairs(*s->collect()), (Pairs{{1, Value(1)}, {2, Value(2)}, {4, Value(4)}}));
    }
    // Refuses even payloads: 2 and 4 sit at offsets 1 and 3, so the first is named and the other
    // counted. Payload 6, produced later at offset 5, gets a failure of its own that does not
    // repeat the earlier two.
    auto s = b.series("t", 1000, std::make_shared<TickFunction>([](const Value &v) {
                          return v.as_long() % 2 == 0 ? Value() : v;
                      }));
    expect_failure([&] { s->collect(); }, ErrorKind::IllegalArgument,
                   {"offset 1 of partition 0", "as are 1 other"});
    b.cluster.produce("t", {"5", "6"});
    expect_failure([&] { s->collect(); }, ErrorKind::IllegalArgument, {"offset 5 of partition 0"});
    EXPECT_EQ(pairs(*s->collect()), (Pairs{{1, Value(1)}, {3, Value(3)}, {5, Value(5)}}));
}

TEST(KafkaSource, MessagesTheTickFunctionFailsOnAreNamedOnceEvenByTheReadAfterAStop) {
    Broker b;
    b.cluster.create_topic("t", 1);
    b.cluster.produce("t", {"1", "2", "3", "4", "5"});
    const auto identity = [](const Value &v) { return v; };
    struct Case {
        bool raised;
        std::string text, says;
    };
    // The first case stands for a function that raised, the second for an answer too large for a
    // tick: 18446744073709551616 is 2 to the power 64.
    for (const Case &c :
         std::vector<Case>{{true, "TickError: none",
                            "failed for the message at offset 2 of partition 0 (TickError: none)"},
                           {false, "18446744073709551616",
                            "gave 18446744073709551616 for the message at offset 2 of partition 0, "
                            "not a 64-bit"}}) {
        SCOPED_TRACE(c.says);
        auto f = std::make_shared<TickFunction>(identity);
        // The third call is for payload 3, at offset 2. The leading 0 in `noted` has no effect, as
        // `call_each_noting` puts in the index of the failing call itself.
        f->note_at = 3;
        f->noted = {0, c.raised, c.text};
        auto s = b.series("t", 1000, f);
        expect_failure([&] { s->collect(); }, ErrorKind::IllegalArgument, {c.says, "left out"});
        EXPECT_EQ(pairs(*s->collect()),
                  (Pairs{{1, Value(1)}, {2, Value(2)}, {4, Value(4)}, {5, Value(5)}}));
    }
    // A bad answer for "2", then the function stops (as at Ctrl-C) at "4".
    auto f = std::make_shared<TickFunction>(
        [](const Value &v) { return v.as_long() == 2 ? Value() : v; });
    // The read stops with the function's own exception, so the refusal of payload 2 can't be
    // reported then and must be kept for the next read. Payload 4 is tried again under a higher
    // call number and succeeds.
    f->fail_at = 4;
    auto s = b.series("t", 1000, f);
    EXPECT_THROW(s->collect(), std::runtime_error);
    expect_failure([&] { s->collect(); }, ErrorKind::IllegalArgument,
                   {"gave null for the message at offset 1 of partition 0", "left out"});
    EXPECT_EQ(pairs(*s->collect()),
              (Pairs{{1, Value(1)}, {3, Value(3)}, {4, Value(4)}, {5, Value(5)}}));
}

TEST(KafkaSource, ARereadOfAnUnchangedTopicWaitsForNoFetch) {
    Broker b;
    b.cluster.create_topic("t", 4);
    for (int p = 0; p < 4; ++p) b.cluster.produce("t", {std::to_string(p)}, {p + 1LL}, p);
    auto s = b.series("t");
    // Brings in all four messages while fetches are still quick, so the reads below have nothing
    // new to get.
    EXPECT_EQ(s->size(), 4u);
    // Every fetch from now on is answered after 20 s; a re-read must not wait behind one
    // for the end offsets (the source's 10 s bound would fail it first).
    b.cluster.delay_fetches(100, 20000);
    EXPECT_EQ(s->size(), 4u);
    EXPECT_EQ(s->size(), 4u);
}

TEST(KafkaSource, ANonUtf8PayloadIsReportedAfterTheRestIsKept) {
    Broker b;
    // Five ways to break UTF-8: a byte that never occurs, an overlong form, a surrogate, a
    // sequence cut short, and a code point above U+10FFFF.
    const std::vector<std::string> bad{"\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x82",
                                       "\xf4\x90\x80\x80"};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string topic = "t" + std::to_string(i);
        b.cluster.create_topic(topic, 1);
        // The neighbours are valid texts of two-byte and four-byte characters, which must come
        // through unchanged. A new topic for each case keeps the bad message at offset 1.
        b.cluster.produce(topic, {"caf\xc3\xa9", bad[i], "\xf0\x9f\x98\x80"}, {1, 2, 3});
        auto s = b.series(topic);
        expect_failure([&] { s->collect(); }, ErrorKind::Format,
                       {"offset 1 of partition 0", "not UTF-8"});
        EXPECT_EQ(pairs(*s->collect()),
                  (Pairs{{1, Value("caf\xc3\xa9")}, {3, Value("\xf0\x9f\x98\x80")}}));
    }
}

TEST(KafkaSource, UnknownTopicsAndAbsentBrokersFailNamingTheSource) {
    Broker b;
    b.cluster.make_unknown("nowhere");
    expect_failure([&] { b.series("nowhere"); }, ErrorKind::IO,
                   {"unknown topic", "nowhere", b.host + ":" + std::to_string(b.port)});
    const int port = free_port();
    expect_failure([&] { kafka_series("127.0.0.1", port, "t", 10); }, ErrorKind::IO,
                   {"127.0.0.1:" + std::to_string(port), "topic 't'"});
}

TEST(KafkaSource, AWaitForASilentBrokerCanBeCancelled) {
    // A listener that never answers: connections are accepted by the kernel, nothing more.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the kernel picks a free one at `bind`, and `getsockname` then tells
    // which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    // Throws a type that is not the engine's own, so the test can tell a cancelled wait from a
    // connection that failed or timed out.
    struct Stop final : CancellationHook {
        int polls = 0;
        void poll() override {
            if (++polls == 3) throw std::logic_error("cancelled");
        }
    } stop;
    {
        // With a zero interval each check polls the hook, so the third check ends the wait. The
        // count of exactly 3 below also shows that nothing polls again once the exception is on
        // its way.
        CancellationScope scope(&stop, std::chrono::milliseconds(0));
        EXPECT_THROW(kafka_series("127.0.0.1", ntohs(address.sin_port), "t", 10), std::logic_error);
    }
    ::close(fd);
    EXPECT_EQ(stop.polls, 3);
}

TEST(KafkaSource, ArgumentsAreCheckedFirst) {
    struct Case {
        std::string host;
        long long port;
        std::string topic;
        long long cache;
        std::string says;
    };
    // 0 and 65536 are the nearest values outside the valid ports 1 to 65535. IllegalArgument
    // instead of IO shows that no connection to "h" was tried.
    for (const Case &c : std::vector<Case>{{"", 9092, "t", 1, "host is empty"},
                                           {"h", 0, "t", 1, "port 0"},
                                           {"h", 65536, "t", 1, "port 65536"},
                                           {"h", 9092, "", 1, "topic is empty"},
                                           {"h", 9092, "t", 0, "cache size 0"}}) {
        expect_failure([&] { kafka_series(c.host, c.port, c.topic, c.cache); },
                       ErrorKind::IllegalArgument, {c.says});
    }
}

/*
 * Reads queues of one local AMQP server into series and checks the ticks, values, order and
 * failures that come out. A publisher fills a queue, `quevo_series` opens it, and each `collect()`
 * or `size()` takes in what has arrived since the read before. Bad messages surface as one failure
 * of a read, after which the next read gives the good ones. The blocks of the first test share the
 * server and so run in a fixed order: those that crash and restart it come last. The second test
 * needs no server, as it covers a closed port and arguments refused before any connection.
 */
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "amqp_server.h"
#include "connector_support.h"
#include "tse/connectors/connectors.h"

using namespace tse;
using namespace tse::connectors;
using namespace tse::connectors::testing;

// One server for every case that needs one: it takes seconds to start.
TEST(AmqpSource, ReadsTheQueuesOfALocalServer) {
    AmqpTestServer server;
    ASSERT_TRUE(server.started()) << "the test AMQP server did not start (see its log above)";
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    AmqpPublisher publisher(server.port());
    {
        SCOPED_TRACE("payloads, own timestamps and growth between reads");
        publisher.declare("q");
        // The timestamps are out of order on purpose, and the last two messages share 1000:
        // "hello" must stay ahead of the one published after it, so equal ticks keep their order
        // of arrival.
        publisher.publish("q", {"1.5", "{\"a\":1}", "[1,2]", "hello", "caf\xc3\xa9"},
                          {5000, 3000, 4000, 1000, 1000});
        auto s = quevo_series(host, "q", 1000);
        Record record;
        record.set("a", Value(1));
        EXPECT_EQ(pairs(*s->collect()), (Pairs{{1000, Value("hello")},
                                               {1000, Value("caf\xc3\xa9")},
                                               {3000, Value(std::move(record))},
                                               {4000, Value(List{Value(1), Value(2)})},
                                               {5000, Value(1.5)}}));
        // Published after the first read, so `size()` has to read on by itself to reach 6. Tick
        // 2000 falls behind the two messages at 1000 and ahead of 3000, hence index 2.
        publisher.publish("q", {"7"}, {2000});
        EXPECT_EQ(s->size(), 6u);
        EXPECT_EQ(s->collect()->value(2), Value(7));
    }
    {
        SCOPED_TRACE("a read that fails part-way loses nothing; a bounded cache keeps the last");
        publisher.declare("r");
        std::vector<std::string> payloads;
        // Payloads run from 9 down to 0, so the ticks arrive as 90, 80, ... 0 and the loop below
        // passes only if the series sorts them.
        for (int i = 0; i < 10; ++i) payloads.push_back(std::to_string(9 - i));
        publisher.publish("r", payloads);
        auto f = std::make_shared<TickFunction>([](const Value &v) { return v.as_long() * 10; });
        // The fourth call, for payload "6", throws. The call counter moves on past 4, so the
        // second `collect()` is not stopped again and must still find all ten messages.
        f->fail_at = 4;
        auto s = quevo_series(host, "r", 1000, f);
        EXPECT_THROW(s->collect(), std::runtime_error);
        const auto c = s->collect();
        ASSERT_EQ(c->size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(c->tick(i), static_cast<long long>(i) * 10);
        // These give ticks 10, 20 and 30, which the series already holds. Equal ticks do not
        // replace each other, so the size grows from 10 to 13.
        publisher.publish("r", {"1", "2", "3"});
        EXPECT_EQ(s->size(), 13u);
        // Opened on the 13 messages already there, with room for two. After three more arrive only
        // the last two may remain, with payload 6 at the end.
        auto bounded = quevo_series(host, "r", 2);
        publisher.publish("r", {"4", "5", "6"});
        EXPECT_EQ(pairs(*bounded->collect()).size(), 2u);
        EXPECT_EQ(bounded->collect()->value(1), Value(6));
    }
    {
        SCOPED_TRACE("a payload that is not UTF-8 is named by its delivery tag");
        publisher.declare("u");
        // The byte 0xff can't occur in UTF-8. Delivery tags count from 1, so this second message
        // has tag 2.
        publisher.publish("u", {"1", "\xff", "2"}, {1, 2, 3});
        auto s = quevo_series(host, "u", 1000);
        expect_failure([&] { s->collect(); }, ErrorKind::Format, {"delivery tag 2", "not UTF-8"});
        // The failure is raised once: the same series then gives the two good messages, without
        // reading the queue from its start.
        EXPECT_EQ(pairs(*s->collect()), (Pairs{{1, Value(1)}, {3, Value(2)}}));
    }
    {
        SCOPED_TRACE("messages left out in different batches are named by one failure");
        // 1,002 messages cross the source's acknowledgement batch of 1,000.
        std::vector<std::string> payloads(1002, "1");
        // Indexes 1 and 1001 are delivery tags 2 and 1002, one in the first batch of 1,000 and one
        // in the second. The failure names the first and only counts the other. Of the 1,002
        // messages 1,000 remain.
        payloads[1] = payloads[1001] = "\xff";
        publisher.declare("w");
        publisher.publish("w", payloads);
        auto s = quevo_series(host, "w", 2000);
        expect_failure([&] { s->collect(); }, ErrorKind::Format,
                       {"delivery tag 2", "not UTF-8", "as are 1 other"});
        EXPECT_EQ(s->collect()->size(), 1000u);
    }
    {
        SCOPED_TRACE("a bad tick or a timestamp beyond the ticks is named once and left out");
        publisher.declare("n");
        publisher.publish("n", {"1", "2", "3"});
        // Null for payload 2 leaves that message without a tick. The others get ten times their
        // payload, which tells these ticks apart from the values.
        auto f = std::make_shared<TickFunction>(
            [](const Value &v) { return v.as_long() == 2 ? Value() : Value(v.as_long() * 10); });
        auto ticked = quevo_series(host, "n", 1000, f);
        expect_failure([&] { ticked->collect(); }, ErrorKind::IllegalArgument,
                       {"gave null for the message with delivery tag 2", "left out"});
        // A message arriving after the failure is read as usual, and the one left out is not
        // reported again: ticks 10, 30 and 40 remain.
        publisher.publish("n", {"4"});
        EXPECT_EQ(pairs(*ticked->collect()),
                  (Pairs{{10, Value(1)}, {30, Value(3)}, {40, Value(4)}}));
        // An AMQP timestamp is an unsigned 64-bit number while a tick is signed. 1 << 63 is
        // 9223372036854775808, one more than the largest tick, and ~0 is the largest timestamp
        // there is. Tag 2 is therefore named and tag 3 counted as the other.
        const unsigned long long beyond = 1ULL << 63;
        publisher.declare("s");
        publisher.publish("s", {"1", "2", "3"}, {1, beyond, ~0ULL});
        auto stamped = quevo_series(host, "s", 1000);
        expect_failure([&] { stamped->collect(); }, ErrorKind::Format,
                       {"delivery tag 2 has the timestamp 9223372036854775808", "as are 1 other"});
        EXPECT_EQ(pairs(*stamped->collect()), (Pairs{{1, Value(1)}}));
        // With a tick function the message's own timestamp plays no part.
        publisher.declare("t");
        publisher.publish("t", {"1", "2"}, {beyond, ~0ULL});
        // The payload itself is the tick, so the same two timestamps that failed above must cause
        // no failure here.
        auto own = std::make_shared<TickFunction>([](const Value &v) { return v; });
        EXPECT_EQ(pairs(*quevo_series(host, "t", 1000, own)->collect()),
                  (Pairs{{1, Value(1)}, {2, Value(2)}}));
    }
    {
        SCOPED_TRACE("an unknown queue and a refused login");
        // The failure comes from opening the series, before any `collect()`.
        expect_failure([&] { quevo_series(host, "nowhere", 10); }, ErrorKind::IO,
                       {"unknown queue", "nowhere", host});
        ::setenv("TESSAN_AMQP_PASSWORD", "not-the-password", 1);
        // Written out instead of using `expect_failure`, because the text must also be checked for
        // something it may not contain: the password.
        try {
            quevo_series(host, "q", 10);
            ADD_FAILURE() << "a wrong password was accepted";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::IO);
            EXPECT_NE(std::string(e.what()).find("login"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
        }
        ::unsetenv("TESSAN_AMQP_PASSWORD");
    }
    // Last, as they end the server: acknowledgements on their way are lost with it, and every
    // message it kept comes again after the restart, marked redelivered. Gives the series that
    // read the durable queue's messages (payloads 0, 1, ...; `ids` their ids) with the server
    // crashed part-way, and the number of messages ready once it is started again. The tick
    // function gives null for the payload `refused`, counting in `refusals` the times it does.
    const auto crashed_mid_read = [&](const std::string &queue, const std::vector<std::string> &ids,
                                      long long refused = -1,
                                      std::shared_ptr<int> refusals = std::make_shared<int>()) {
        const int n = static_cast<int>(ids.size());
        std::vector<std::string> payloads;
        for (int i = 0; i < n; ++i) payloads.push_back(std::to_string(i));
        // A publisher of its own for each call: the connection of one made earlier ends when the
        // server crashes.
        AmqpPublisher stored(server.port());
        stored.declare(queue, /*durable=*/true);
        stored.publish_stored(queue, payloads, ids);
        // The server answers a durable declaration before the outcome is in its log on disk:
        // a crash before that would lose the queue with its messages.
        EXPECT_TRUE(server.sync()) << "the test AMQP server did not write its log";
        // The series reads on after this returns: the function owns what it uses.
        const auto crashed = std::make_shared<bool>(false);
        auto f = std::make_shared<TickFunction>(
            [&server, n, crashed, refused, refusals](const Value &v) {
                // Crashes once, at the middle payload: 1500 of 3000. The flag matters because that
                // payload can come again after the restart, and a second crash would then end the
                // read that is meant to succeed.
                if (v.as_long() == n / 2 && !*crashed) *crashed = server.crash();
                if (v.as_long() != refused) return v;
                ++*refusals;
                return Value();
            });
        // The cache has room for ten times the messages, so one missing from the result was lost
        // or dropped and not pushed out by the bound.
        auto s = quevo_series(host, queue, 10 * n, f);
        expect_failure([&] { s->collect(); }, ErrorKind::IO, {host});
        EXPECT_TRUE(*crashed);
        EXPECT_TRUE(server.start());
        // Counted before the series reads again, while the messages the server kept are still
        // waiting in the queue.
        return std::make_pair(s, AmqpPublisher(server.port()).ready(queue));
    };
    {
        SCOPED_TRACE("a server crash mid-read neither loses nor repeats messages with ids");
        constexpr int n = 3000;
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) ids.push_back("m" + std::to_string(i));
        const auto s = crashed_mid_read("c", ids).first;
        // The read after the restart names the repeats it dropped: those kept before the crash.
        expect_failure([&] { s->collect(); }, ErrorKind::IO, {"redelivered messages are dropped"});
        // Ids are unique here, so the third read must hold each payload from 0 to 2999 exactly
        // once, in order, although some were delivered twice.
        Pairs expected;
        for (int i = 0; i < n; ++i) expected.emplace_back(i, Value(i));
        EXPECT_EQ(pairs(*s->collect()), expected);
    }
    {
        SCOPED_TRACE("messages that share an id: every redelivered one dropped is counted");
        constexpr int n = 5000;
        const auto [s, redelivered] = crashed_mid_read("d", std::vector<std::string>(n, "same"));
        // With nothing redelivered the checks below would prove nothing about the count.
        ASSERT_GT(redelivered, 0);
        // The leading ": " pins the start of the number: without it an expected 500 would also be
        // found in 2500.
        expect_failure([&] { s->collect(); }, ErrorKind::IO,
                       {": " + std::to_string(redelivered) + " redelivered messages are dropped"});
        // With one id for all, a redelivered message can't be told from one already kept. What the
        // server did not send again must be in the series: if 3000 of 5000 come again, at least
        // 2000 are held.
        EXPECT_GE(static_cast<long long>(s->size()) + redelivered, n);
    }
    {
        SCOPED_TRACE("a message left out before a crash is named once after it");
        // Too few to fill a batch: none is acknowledged before the crash, all come again.
        constexpr int n = 20;
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) ids.push_back("e" + std::to_string(i));
        const auto refusals = std::make_shared<int>(0);
        const auto [s, redelivered] = crashed_mid_read("e", ids, /*refused=*/5, refusals);
        ASSERT_EQ(redelivered, n);
        // The crash comes at payload 10, after payload 5 was refused, so that refusal has to
        // outlive the failed read. Payload 5 is the sixth message, hence tag 6, and the other 19
        // of the 20 are the repeats. The bad tick decides the kind of the failure, and the repeats
        // are only added to its text.
        try {
            s->collect();
            ADD_FAILURE() << "the message left out is not named";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::IllegalArgument) << e.what();
            const std::string text = e.what();
            EXPECT_NE(text.find("gave null for the message with delivery tag 6, not an integer; "
                                "it is left out; 19 redelivered messages are dropped"),
                      std::string::npos)
                << text;
        }
        // Its copy is known by its id: it is not refused, and counted, a second time.
        EXPECT_EQ(*refusals, 1);
        Pairs expected;
        for (int i = 0; i < n; ++i)
            if (i != 5) expected.emplace_back(i, Value(i));
        EXPECT_EQ(pairs(*s->collect()), expected);
    }
}

TEST(AmqpSource, AnAbsentServerAndBadArgumentsFailClearly) {
    // The port was free a moment ago, so nothing listens on it and the connection is refused.
    const std::string host = "127.0.0.1:" + std::to_string(free_port());
    expect_failure([&] { quevo_series(host, "q", 10); }, ErrorKind::IO,
                   {host, "queue 'q'", "cannot connect"});
    struct Case {
        std::string host, queue;
        long long cache;
        std::string says;
    };
    // The kind must be IllegalArgument and not IO, which shows that the checks come before any
    // attempt to connect to "h". A host may carry a port after a colon, so "h:x" and ":5672" fail
    // on one half each, while plain "h" passes on to the later checks.
    for (const Case &c : std::vector<Case>{{"", "q", 1, "host is empty"},
                                           {"h", "", 1, "queue name is empty"},
                                           {"h", "q", 0, "cache size 0"},
                                           {"h:x", "q", 1, "port 'x'"},
                                           {"h:0", "q", 1, "port 0"},
                                           {":5672", "q", 1, "host is empty"}}) {
        expect_failure([&] { quevo_series(c.host, c.queue, c.cache); }, ErrorKind::IllegalArgument,
                       {c.says});
    }
}

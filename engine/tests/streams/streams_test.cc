// Streams: every stage gives the same output however its input is cut into pulls, partitions
// keep each key's order, and the text-file source answers damaged files with engine errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../fuzz.h"
#include "stream_inputs.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/streams/nodes.h"
#include "tse/streams/stream.h"

using namespace tse;
using namespace tse::streams;
using collections::Observation;
using tse::testing::Above;
using tse::testing::keyed;
using tse::testing::Lambda;
using tse::testing::observation;
using tse::testing::VectorReader;

namespace {

// key -> "(t,v)" texts of everything the stage gives until the end.
std::map<std::string, std::vector<std::string>> drained(const Node::Ptr &node) {
    // Grouping by key leaves out the order between keys and keeps the order within each, which is
    // what the tests compare.
    std::map<std::string, std::vector<std::string>> out;
    while (true) {
        for (const Item &item : node->pull().items()) {
            // Items without a text key, such as those of a single series, are gathered under the
            // empty text.
            const std::string key = std::holds_alternative<std::string>(item.key)
                                        ? std::get<std::string>(item.key)
                                        : "";
            out[key].push_back(Observation(item.tick, item.value).text());
        }
        // Asked after the items are taken, because the pull that reaches the end may still carry
        // some.
        if (node->ended()) return out;
    }
}

// Chosen for its edge cases: two observations at tick 2, a lone null at 1, two nulls in a row at 5
// and 6, uneven gaps, and values at both ends so that each null has a neighbour to be filled from.
const std::vector<std::pair<long long, Value>> kSeries = {
    {0, 1.0}, {1, Value()}, {2, 4.0},  {2, 5.0},      {5, Value()}, {6, Value()},
    {7, 9.0}, {10, 2.0},    {11, 6.0}, {15, Value()}, {16, 3.0},    {20, 8.0}};

// The right side of a join moves every other tick on by one, so that the sides differ.
long long tick_at(std::size_t i, bool right) { return kSeries[i].first + (right && i % 2 ? 1 : 0); }

// The right side's ticks become 0, 2, 2, 3, 5, 7, 7, 11, 11, 16, 16, 21. They still never fall, so
// the series stays in order, while some ticks match the left side and others do not.
Node::Ptr single_source(std::size_t per_poll, bool right = false) {
    List elements;
    for (std::size_t i = 0; i < kSeries.size(); ++i)
        elements.push_back(observation(tick_at(i, right), kSeries[i].second));
    return pull_source(std::make_shared<VectorReader>(elements, per_poll), false);
}

// Key "a" carries kSeries, and between its elements come "b" and "c" with doubled ticks and the
// index as value. Neighbouring elements thus belong to different keys, and small polls cut the
// keys apart at different places.
Node::Ptr keyed_source(std::size_t per_poll, bool right = false) {
    List elements;
    for (std::size_t i = 0; i < kSeries.size(); ++i) {
        elements.push_back(keyed("a", tick_at(i, right), kSeries[i].second));
        // Every third element, from the first on, goes to "c" and the rest to "b". These ticks are
        // the same on both sides of a join; `right` moves those of "a" alone.
        elements.push_back(
            keyed(i % 3 ? "b" : "c", kSeries[i].first * 2, Value(static_cast<double>(i))));
    }
    return pull_source(std::make_shared<VectorReader>(elements, per_poll), true);
}

// Each stage is run once with all its input in a single poll, and that answer is the measure for
// the same input cut into polls of 1, 2 and 5. What a stage carries from one pull to the next must
// therefore not show in its output.
TEST(StreamStages, GiveTheSameOutputHoweverTheInputIsCutIntoPulls) {
    auto pairing = std::make_shared<Lambda>([](const List &a) { return Value(List{a[0], a[1]}); });
    auto linear = collections::interpolators::linear();
    const std::vector<std::pair<const char *, std::function<Node::Ptr(Node::Ptr, Node::Ptr)>>>
        stages = {
            {"map",
             [&](Node::Ptr in, Node::Ptr) {
                 // Nulls reach the callback, which answers them with a text, so the output mixes
                 // texts with doubles.
                 return map_node(in, std::make_shared<Lambda>([](const List &a) {
                                     return a[0].is_null() ? Value("none")
                                                           : Value(a[0].as_double() * 2);
                                 }));
             }},
            {"filter",
             [](Node::Ptr in, Node::Ptr) { return filter_node(in, std::make_shared<Above>(4.5)); }},
            {"fillna", [&](Node::Ptr in, Node::Ptr) { return fillna_node(in, linear, Value()); }},
            {"resample", [&](Node::Ptr in, Node::Ptr) { return resample_node(in, 3, linear); }},
            {"segment", [](Node::Ptr in, Node::Ptr) { return segment_node(in, 3, 2); }},
            {"segmentByTime",
             [](Node::Ptr in, Node::Ptr) { return segment_by_time_node(in, 4, 3); }},
            {"segmentByTime with gaps between windows",
             [](Node::Ptr in, Node::Ptr) { return segment_by_time_node(in, 2, 5); }},
            {"segmentByAnchor",
             [](Node::Ptr in, Node::Ptr) {
                 // In the single series the values above 4.5 are 5, 9, 6 and 8, at ticks 2, 7, 11
                 // and 20, so anchors fall both close together and far apart.
                 return segment_by_anchor_node(in, std::make_shared<Above>(4.5), 2, 3);
             }},
            {"fullJoin",
             [&](Node::Ptr l, Node::Ptr r) {
                 // The interpolator stands in the first of the two places here and in the second
                 // for the next join, so that both places are used.
                 return join_node(l, r, JoinKind::Full, pairing, linear, nullptr);
             }},
            {"leftOuterJoin",
             [&](Node::Ptr l, Node::Ptr r) {
                 return join_node(l, r, JoinKind::LeftOuter, pairing, nullptr, linear);
             }},
            {"intervalJoin",
             [](Node::Ptr l, Node::Ptr r) {
                 return interval_join_node(l, r, std::make_shared<Above>(4.5), 1, 2);
             }},
            {"tickMerge", [](Node::Ptr in, Node::Ptr) { return tick_merge_node(in); }},
        };
    for (const auto &[name, make] : stages) {
        for (bool is_keyed : {false, true}) {
            // Makes a new source at each call, because draining a stage uses its source up. Stages
            // with one input are handed the right-hand source too and ignore it.
            auto source = [&](std::size_t per_poll, bool right) {
                return is_keyed ? keyed_source(per_poll, right) : single_source(per_poll, right);
            };
            // 1000 is more than the 12 or 24 elements there are, so one poll gives them all.
            const auto whole = drained(make(source(1000, false), source(1000, true)));
            // Without this, a stage that gave nothing at all would agree with itself for every
            // cut.
            EXPECT_FALSE(whole.empty()) << name;
            for (std::size_t per_poll : {1, 2, 5})
                EXPECT_EQ(drained(make(source(per_poll, false), source(per_poll, true))), whole)
                    << name << (is_keyed ? " keyed" : "") << " per poll " << per_poll;
        }
    }
}

// A series source hands its columns on in blocks (in place when every value is a double):
// stages over it, and over two taps of it, see what a reader of the same observations gives.
TEST(StreamStages, SeriesSourcesGiveWhatAReaderOfTheSameObservationsGives) {
    // The first round replaces nulls by -1 so that every value is a double; the second keeps the
    // nulls, so the column holds mixed values.
    for (bool all_doubles : {true, false}) {
        std::vector<long long> ticks;
        List values;
        for (const auto &[t, v] : kSeries) {
            ticks.push_back(t);
            values.push_back(all_doubles && v.is_null() ? Value(-1.0) : v);
        }
        List elements;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            elements.push_back(observation(ticks[i], values[i]));
        // A new collection for each call, held by nothing in the test once the source has it.
        auto series = [&] {
            return collection_source(collections::ObservationCollection::sorted(
                ticks, collections::ValueColumn(values)));
        };
        // One observation per poll, the finest cut there is, serves as the measure for a source
        // that hands on whole blocks.
        auto reader = [&] {
            return pull_source(std::make_shared<VectorReader>(elements, 1), false);
        };
        // Overlapping windows, windows with gaps between them, and windows of 30 over a series
        // that spans just 20 ticks. The first pair spells out its type, and the other braces take
        // theirs from it.
        for (auto [window, step] : {std::pair{4LL, 3LL}, {2, 5}, {30, 1}}) {
            const auto expected = drained(segment_by_time_node(reader(), window, step));
            // Segments cut from a series read in place outlive the series and the stream.
            const auto from_series = drained(segment_by_time_node(series(), window, step));
            EXPECT_EQ(from_series, expected)
                << window << "/" << step << (all_doubles ? "" : " with nulls");
            Stream shared(series(), false, nullptr);
            // Both taps are made before either is read, since a tap made after the source has
            // ended sees nothing. Draining `one` runs the source to its end while `other` has not
            // begun, so the stream has to keep everything for the second.
            auto one = segment_by_time_node(shared.tap(), window, step);
            auto other = segment_by_time_node(shared.tap(), window, step);
            EXPECT_EQ(drained(one), expected);
            EXPECT_EQ(drained(other), expected);
        }
        EXPECT_EQ(drained(series()), drained(reader()));
    }
}

// Compares key by key with the unpartitioned source. The order in which different keys arrive is
// left open, because `got` gathers each key apart.
TEST(StreamStages, PartitionsKeepEachKeysObservationsInOrder) {
    const auto plain = drained(keyed_source(3));
    for (long long partitions : {1, 2, 4}) {
        Stream stream(partition_node(keyed_source(3), partitions, 1), true, nullptr);
        std::map<std::string, std::vector<std::string>> got;
        try {
            // The loop has no exit of its own: the stream reports its end by throwing EndOfStream,
            // caught below.
            for (;;) {
                auto batch =
                    std::dynamic_pointer_cast<collections::MultiSeries>(stream.poll(1).as_handle());
                for (const auto &[key, series] : batch->entries()) {
                    const auto c = series->collect();
                    for (std::size_t i = 0; i < c->size(); ++i)
                        got[std::get<std::string>(key)].push_back(c->observation(i)->text());
                }
            }
        } catch (const EngineException &e) {
            // The end of the stream is the one error expected here; any other kind fails the test
            // with its message.
            ASSERT_EQ(e.kind(), ErrorKind::EndOfStream) << e.what();
        }
        EXPECT_EQ(got, plain) << partitions << " partitions";
    }
}

// Joins a stream with itself through two taps. If either tap missed an observation, its tick would
// drop out of the inner join.
TEST(StreamTaps, EachStageBuiltOnAStreamSeesEveryObservation) {
    auto pairing = std::make_shared<Lambda>([](const List &a) { return Value(List{a[0], a[1]}); });
    for (std::size_t per_poll : {1, 3, 1000}) {
        Stream stream(single_source(per_poll), false, nullptr);
        auto left = stream.tap(), right = stream.tap();
        auto forgotten = stream.tap();  // dropped at once: holds nothing back
        // The handle is let go before anything is read, so the stream must get on with a tap that
        // nobody will ever pull.
        forgotten.reset();
        auto joined = drained(join_node(left, right, JoinKind::Inner, pairing, nullptr, nullptr));
        std::vector<std::string> expected;
        // Each observation pairs with itself, nulls included. The two at tick 2 give [4,4] and
        // [5,5] in turn, not the four pairs of a cross product.
        for (const auto &[t, v] : kSeries)
            expected.push_back(Observation(t, Value(List{v, v})).text());
        EXPECT_EQ(joined[""], expected) << "per poll " << per_poll;
        // A tap made once the source has ended has nothing left to see.
        EXPECT_TRUE(drained(stream.tap()).empty());
    }
}

// The check belongs to the building of the node: nothing is pulled here, so a refusal that came
// with the first pull would fail the test.
TEST(StreamStages, RefuseBadSizesWhenBuilt) {
    auto in = single_source(1);
    const std::vector<std::function<void()>> builds = {
        [&] { segment_node(in, 0, 1); },
        [&] { segment_by_time_node(in, 3, 0); },
        [&] { resample_node(in, 0, collections::interpolators::linear()); },
        [&] { partition_node(in, 0, 10); },
        [&] { partition_node(in, 2, 0); },
        [&] { interval_join_node(in, in, std::make_shared<Above>(0), -1, 0); },
        [&] { retime_node(in, nullptr, nullptr); },
    };
    for (const auto &build : builds) EXPECT_THROW(build(), EngineException);
}

// Callbacks that refuse every item and count the items they are handed.
struct RefusingMap final : Function {
    // The counter is held by reference and must outlive the node that owns this callback. The
    // tests declare it before the node for that reason.
    explicit RefusingMap(std::size_t &handed) : handed(handed) {}
    Value operator()(const List &) override { fail(ErrorKind::IllegalArgument, "refused"); }
    // Overridden to count and nothing else; the work stays with the base class, so the count shows
    // how many items the stage passes in one call.
    void call_each(const std::vector<List> &arguments, std::vector<Value> &out) override {
        handed += arguments.size();
        Function::call_each(arguments, out);
    }
    std::size_t &handed;
};

struct RefusingFilter final : Predicate {
    explicit RefusingFilter(std::size_t &handed) : handed(handed) {}
    bool operator()(const Value &) override { fail(ErrorKind::IllegalArgument, "refused"); }
    // Counts in the same way as RefusingMap, for the call that tests many values at once.
    void test_each(const std::vector<Value> &values, std::vector<char> &out) override {
        handed += values.size();
        Predicate::test_each(values, out);
    }
    std::size_t &handed;
};

// Gives all its elements at the first poll and refuses to parse any of them.
struct RefusingReader final : PullReader {
    RefusingReader(List elements, std::size_t &handed)
        : elements(std::move(elements)), handed(handed) {}
    std::optional<List> poll() override {
        if (polled) return std::nullopt;
        polled = true;
        // The elements are moved out, which `polled` makes right: no later poll reads them again.
        return std::move(elements);
    }
    Value parse(const Value &) override { fail(ErrorKind::IllegalArgument, "refused"); }
    // Counts what the source passes to be parsed in one call, then leaves the parsing to the base
    // class, as the two callbacks above do.
    void parse_each(const List &given, List &out) override {
        handed += given.size();
        PullReader::parse_each(given, out);
    }
    List elements;
    std::size_t &handed;
    bool polled = false;
};

// Counts items handed to the callback instead of measuring time. A stage that handed on its whole
// backlog after each refusal would count far more for 100000 items than for 1000.
TEST(StreamStages, ARefusedItemCostsTheSameWhateverBacklogStandsBehindIt) {
    using Build = std::function<Node::Ptr(List, std::size_t &)>;
    const auto source = [](List elements) {
        // Taken before the call, because `elements` is moved from within the same argument list
        // and could be empty by the time its size was read.
        const std::size_t n = elements.size();
        return pull_source(std::make_shared<VectorReader>(std::move(elements), n), false);
    };
    const std::vector<std::pair<const char *, Build>> stages = {
        {"map",
         [&](List e, std::size_t &handed) {
             return map_node(source(std::move(e)), std::make_shared<RefusingMap>(handed));
         }},
        {"filter",
         [&](List e, std::size_t &handed) {
             return filter_node(source(std::move(e)), std::make_shared<RefusingFilter>(handed));
         }},
        {"reader's parse",
         [](List e, std::size_t &handed) {
             return pull_source(std::make_shared<RefusingReader>(std::move(e), handed), false);
         }},
    };
    // Long values: the stages take them one by one, not as a block of doubles.
    const auto backlog = [](std::size_t n) {
        List elements;
        for (std::size_t i = 0; i < n; ++i)
            elements.push_back(observation(static_cast<long long>(i), Value(1LL)));
        return elements;
    };
    for (const auto &[stage, build] : stages) {
        SCOPED_TRACE(stage);
        // The items handed on by the two pulls that refuse the first two items.
        std::vector<std::size_t> handed_by_size;
        // Two sizes a hundredfold apart, both read in a single poll, so that all items but the
        // first stand behind the refused one.
        for (const std::size_t n : {1000, 100000}) {
            std::size_t handed = 0;
            const Node::Ptr node = build(backlog(n), handed);
            EXPECT_THROW(node->pull(), EngineException);
            // The second pull matters as much as the first: it has to go on from what the first
            // refusal left behind.
            EXPECT_THROW(node->pull(), EngineException);
            handed_by_size.push_back(handed);
        }
        // The two counts are compared with each other, not with a fixed number, so a stage may
        // choose how many items it hands on at a time as long as the backlog does not decide it.
        EXPECT_EQ(handed_by_size[0], handed_by_size[1]);
        // Each pull reports one refused item, until the source ends.
        std::size_t handed = 0, refusals = 0;
        const Node::Ptr node = build(backlog(300), handed);
        while (!node->ended()) {
            try {
                // Every item is refused, so a pull that does not throw can have nothing to give.
                EXPECT_TRUE(node->pull().empty());
            } catch (const EngineException &) {
                ++refusals;
            }
        }
        // One refusal for each of the 300 items: none is lost behind an earlier one and none is
        // reported twice.
        EXPECT_EQ(refusals, 300u);
    }
}

// "key,tick,value" into (key, observation); anything else is an engine error.
struct CsvParser final : Function {
    Value operator()(const List &a) override {
        const std::string &line = a[0].as_str();
        // A null answer means that the line holds no observation, and the line is skipped without
        // an error.
        if (line.empty() || line[0] == '#') return Value();
        // In a line without a comma, first + 1 wraps round to 0, and the second search finds
        // nothing either, so the check below catches both cases.
        const auto first = line.find(','), second = line.find(',', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            fail(ErrorKind::Format, "no two commas in '", line, "'");
        std::size_t used = 0;
        long long tick = 0;
        double value = 0;
        // stoll and stod throw standard exceptions for text that is no number and for numbers out
        // of range. Both become a Format error here, so callers meet engine errors alone.
        try {
            tick = std::stoll(line.substr(first + 1, second - first - 1), &used);
            value = std::stod(line.substr(second + 1));
        } catch (const std::exception &) {
            fail(ErrorKind::Format, "bad number in '", line, "'");
        }
        // The key "list" asks for a bad answer on purpose: its key is a double, which is neither a
        // long nor a text. Tests use it to see how the source reports an answer it cannot take.
        if (line.substr(0, first) == "list")
            return Value(List{Value(1.5), observation(tick, value)});
        return Value(List{Value(line.substr(0, first)), observation(tick, value)});
    }
};

// A file of this process's own under the test folder: test programs of other builds and other
// tests may run at the same time.
std::string own_temp_path(const std::string &name) {
    return ::testing::TempDir() + "stream_" + std::to_string(::getpid()) + "_" + name;
}

// Writes `text` to a file, streams it through CsvParser and returns the number of observations.
// Errors other than the end of the stream go on to the caller.
std::size_t read_file_stream(const std::string &text, const std::string &name = "lines.txt") {
    const std::string path = own_temp_path(name);
    {
        // Binary mode keeps "\r\n" and stray bytes as given. The block closes the file, so its
        // content is written out before the source reads it.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    Stream stream(text_file_source(path, std::make_shared<CsvParser>()), true, nullptr);
    std::size_t n = 0;
    try {
        for (;;) {
            auto batch =
                std::dynamic_pointer_cast<collections::MultiSeries>(stream.poll(1).as_handle());
            for (const auto &entry : batch->entries()) n += entry.second->size();
        }
    } catch (const EngineException &e) {
        if (e.kind() != ErrorKind::EndOfStream) throw;
    }
    return n;
}

// CsvParser's answers, with the key left out where it repeats the keyed answer before it, and
// the values of odd ticks given boxed.
struct RepeatingParser final : LineParser {
    void parse_lines(const std::vector<std::string_view> &lines, ParsedLines &out) override {
        // Starts empty at each call, so the first keyed answer of every block of lines names its
        // key, whatever the block before it ended with.
        std::optional<Value> previous;
        for (std::string_view line : lines) {
            Value answer = csv(List{Value(std::string(line))});
            // Skipped lines, whose answer is null, and answers without a text key go out
            // unchanged. They also break the run: after "# note" the next line of the same key
            // names it again.
            if (answer.kind() != ValueKind::List || answer.as_list()[0].kind() != ValueKind::Str) {
                out.other(answer);
                previous.reset();
                continue;
            }
            const Value &key = answer.as_list()[0];
            const auto &o = dynamic_cast<const Observation &>(*answer.as_list()[1].as_handle());
            // A null pointer stands for the key of the answer before. For "a,1,1" and "a,3,3" the
            // first gives "a" and the second null. `given` points into `answer`, so it holds for
            // this round of the loop alone.
            const Value *given = previous && *previous == key ? nullptr : &key;
            // Even ticks go out as plain doubles and odd ones as values, so both ways of answering
            // take turns within a run of one key.
            if (o.tick() % 2 == 0) {
                out.keyed_double(given, o.tick(), o.value().as_double());
            } else {
                out.keyed(given, o.tick(), o.value());
            }
            previous = key;
        }
    }
    CsvParser csv;
};

// Everything a text file stream gives until its end, with the messages of the pulls that fail.
std::pair<std::map<std::string, std::vector<std::string>>, std::vector<std::string>>
read_with_errors(const Node::Ptr &source) {
    std::map<std::string, std::vector<std::string>> got;
    std::vector<std::string> errors;
    for (;;) {
        // An error is noted and the next pull goes on from there, so one damaged line does not
        // hide the lines after it.
        try {
            for (const Item &item : source->pull().items())
                got[std::get<std::string>(item.key)].push_back(
                    Observation(item.tick, item.value).text());
            if (source->ended()) break;
        } catch (const EngineException &e) {
            errors.push_back(e.what());
            // Bounds the loop should a source fail at every pull. The expectation just records the
            // failure, and the break below is what leaves the loop; a fatal assertion cannot be
            // used in a function that returns a value.
            EXPECT_LT(errors.size(), 100u);
            if (errors.size() >= 100) break;
        }
    }
    return {got, errors};
}

// Reads the same lines through both parsers and compares observations and error messages alike.
// Leaving out a repeated key must change neither.
TEST(TextFileSource, RepeatedKeysGiveWhatTheKeysThemselvesGive) {
    // Late lines inside a run and at its start, skipped lines, bad answers and key changes.
    const std::string text =
        "a,1,1\na,3,3\na,2,2\na,4,4\n# note\na,5,5\nlist,6,6\na,6,6\nb,1,1\nb,0,0\r\nb,2,2\n"
        "a,5,5\na,7,7\nb,3,3";
    const auto read = [](const std::string &lines, bool repeating) {
        const std::string path = own_temp_path("repeats.txt");
        {
            std::ofstream out(path, std::ios::binary);
            out << lines;
        }
        // Both parsers read the same path, so messages that name the file can be compared as they
        // are.
        return read_with_errors(repeating
                                    ? text_file_source(path, std::make_shared<RepeatingParser>())
                                    : text_file_source(path, std::make_shared<CsvParser>()));
    };
    const auto expected = read(text, false);
    // For "a" the late ticks 2 and 5 are refused, which leaves 1, 3, 4, 5, 6 and 7. For "b" the
    // late 0 is refused, which leaves 1, 2 and 3.
    EXPECT_EQ(expected.first.at("a").size(), 6u);
    EXPECT_EQ(expected.first.at("b").size(), 3u);
    EXPECT_EQ(read(text, true), expected);
    // Altered texts have no known answer, so the plain parser's result is the measure for the
    // repeating one.
    tse::testing::fuzz(
        text, [&](const std::string &lines) { EXPECT_EQ(read(lines, true), read(lines, false)); });
}

TEST(TextFileSource, ReadsLinesWithEitherEndingAndFuzzesToEngineErrors) {
    // Four observations among a comment line, an empty line, both kinds of line ending and a last
    // line with no ending.
    const std::string valid = "a,1,1.5\r\n# note\nb,2,2\na,3,-4e2\n\nb,5,7";
    EXPECT_EQ(read_file_stream(valid), 4u);
    EXPECT_THROW(read_file_stream("list,1,1"), EngineException);  // a key must be a long or a text
    EXPECT_THROW(read_file_stream("a,5,1\na,4,1"), EngineException);  // out of order
    tse::testing::fuzz(valid, [](const std::string &text) { read_file_stream(text); });
    // Built outside the try block: a missing file is not expected to fail here but at the first
    // poll, with an IO error.
    Stream missing(text_file_source("/nonexistent/lines.txt", std::make_shared<CsvParser>()), true,
                   nullptr);
    try {
        missing.poll(1);
        ADD_FAILURE() << "a missing file must fail";
    } catch (const EngineException &e) {
        EXPECT_EQ(e.kind(), ErrorKind::IO);
    }
}

TEST(TextFileSource, ReadsLinesAcrossBlocksAndNumbersThemInErrors) {
    // Some 1.6 MB: lines straddle the blocks the file is read in.
    std::string text;
    // Three keys take turns while the tick rises with every line, so each key's ticks are in order
    // and line t + 1 carries tick t.
    for (int t = 0; t < 120000; ++t)
        text += "key" + std::to_string(t % 3) + "," + std::to_string(t) + "," + std::to_string(t) +
                "\r\n";
    EXPECT_EQ(read_file_stream(text, "blocks.txt"), 120000u);
    EXPECT_EQ(read_file_stream(text + "k,120000,1", "blocks.txt"),
              120001u);                                 // no line end at the end
    text.replace(text.find(",99999,") - 4, 4, "list");  // line 100000
    try {
        read_file_stream(text, "blocks.txt");
        ADD_FAILURE() << "a bad answer must fail";
    } catch (const EngineException &e) {
        // The closing bracket is part of the search, so a longer number that merely begins with
        // 100000 does not pass.
        EXPECT_NE(std::string(e.what()).find("line 100000)"), std::string::npos) << e.what();
    }
}

TEST(TextFileSource, ALineThatIsNotUtf8IsReportedAndSkipped) {
    const std::string path = ::testing::TempDir() + "stream_not_text.txt";
    {
        std::ofstream out(path, std::ios::binary);
        // a stray byte, a surrogate (not text either), then a text that is a bad answer
        out << "a,1,1\nb,2,\xff\xfe\na,3,3\nb,4,\xed\xa0\x80\nb,6,6\nb,\xc3\xa9,7";
    }
    const auto [got, errors] =
        read_with_errors(text_file_source(path, std::make_shared<CsvParser>()));
    EXPECT_EQ(got.at("a").size(), 2u);
    EXPECT_EQ(got.at("b").size(), 1u);
    // Fatal, because the checks below index into `errors`.
    ASSERT_EQ(errors.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        // The two damaged lines are 2 and 4; errors are expected in the order of the file.
        const std::string where = "not UTF-8 text (" + path + " line " + std::to_string(2 + 2 * i);
        EXPECT_NE(errors[i].find(where), std::string::npos) << errors[i];
    }
    // The last line is valid UTF-8, so it does reach the parser, which refuses it because its tick
    // is no number. The message quotes the line unchanged.
    EXPECT_NE(errors[2].find("bad number in 'b,\xc3\xa9,7'"), std::string::npos) << errors[2];
}

}  // namespace

// The texts and files the collections read: data-frame records, object files and date-time
// patterns. Each round-trips exactly and answers damaged input with an engine error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "../fuzz.h"
#include "tse/collections/dataframe_json.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/core/rng.h"
#include "tse/core/time.h"
#include "tse/core/value_text.h"

using namespace tse;
using namespace tse::collections;

namespace {

// Builds sample values and texts, sends them through the data-frame, object-file and date-time
// readers, and compares the results with exact expected values. The helpers in the unnamed
// namespaces supply frames, series and nested values, and the tests share no changing state, so
// they can run in any order. Refusals are checked by catching EngineException and searching its
// message for a fragment, so rewording an engine message can fail a test here. Several tests also
// hand a valid text to the fuzz helper as a starting point. In this frame the second row is later
// than the third, which makes the reader's sorting visible.
const char *kFrame =
    R"([{"t":1614556800000,"x":0.30000000000000004,"s":"a","n":[1,{"k":null}],"b":true},)"
    R"({"t":1614556807250,"x":null,"s":null,"n":"z","b":false},)"
    R"({"t":1614556803000,"x":1e-300,"s":"c","n":2,"b":true}])";

// Naming several value columns makes each observation a record keyed by column name. The null last
// argument means no time reference, so ticks stay the epoch milliseconds of column 't'.
Series::Ptr read_frame(const std::string &text) {
    return read_data_frame_json(
        text, FrameColumn{"t", "datetime64[ns]"},
        std::vector<FrameColumn>{{"x", "float64"}, {"s", "object"}, {"n", "object"}, {"b", "bool"}},
        nullptr);
}

// Three series under mixed key types: doubles under "a", a record and a boolean under the integer
// 3, and nothing under "empty". The doubles cover what a decimal text loses most easily: the sign
// of zero, the smallest subnormal, NaN and an infinity.
MultiSeries::Ptr sample_multi() {
    CollectionBuilder a, b;
    const double values[] = {0.1, -0.0, 1e308, 5e-324, std::nan(""), -INFINITY};
    // The ticks run 0, 1, 2, 0, 1, 2, so they are added out of order and each occurs twice.
    for (int i = 0; i < 6; ++i) a.add(i % 3, values[i]);
    Record record;
    // The quote and the newline must be escaped in the file, because each observation there takes
    // one line. The two bytes of é must survive as well.
    record.set("k", Value(List{Value(1LL), Value("é\"\n")}));
    record.set(7LL, Value());
    b.add(-5, Value(std::move(record)));
    b.add(std::numeric_limits<long long>::max(), Value(true));
    return MultiSeries::from_map({{Record::Key{std::string("a")}, Series::of(a.result())},
                                  {Record::Key{3LL}, Series::of(b.result())},
                                  {Record::Key{std::string("empty")}, Series::of(nullptr)}});
}

// Comparing bytes tells -0.0 from 0.0, which == would call equal. Two NaNs count as the same
// whatever their payload bits.
bool same_bits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y);
}

}  // namespace

TEST(DataFrameJson, ReadsTicksAndTypedCells) {
    auto c = read_frame(kFrame)->collect();
    ASSERT_EQ(c->size(), 3u);
    EXPECT_EQ(c->tick(2), 1614556807250LL);  // sorted by the time column
    // A JSON null becomes nan in the float64 column but None in an object column. The time column
    // gives the tick and does not appear in the record.
    EXPECT_EQ(c->text(),
              "[(1614556800000,{'x': 0.30000000000000004, 's': a, 'n': [1, {'k': None}], "
              "'b': True}),(1614556803000,{'x': 1e-300, 's': c, 'n': 2, 'b': True}),"
              "(1614556807250,{'x': nan, 's': None, 'n': z, 'b': False})]");
    // With a period of 2000 ms starting at the first row, the offsets 0, 3000 and 7250 ms fall in
    // ticks 0, 1 and 3. A single value column gives bare values instead of records, and its null
    // still yields an observation, nan at tick 3.
    auto trs = TRS::of(Duration(2000), ZonedDateTime(1614556800000000LL, 0));
    auto ticked = read_data_frame_json(kFrame, FrameColumn{"t", "datetime64[ns]"},
                                       FrameColumn{"x", "float64"}, trs)
                      ->collect();
    EXPECT_EQ(ticked->text(), "[(0,0.30000000000000004),(1,1e-300),(3,nan)]");
}

// Rows are counted from 0 in the messages. Cells are not converted to fit their column: 1.5 is
// refused as a time and the string "1" as a float64. The first mismatch is the text as a whole, an
// object where an array is needed.
TEST(DataFrameJson, ErrorsNameTheirPlace) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {R"({"t":1})", "JSON array of records"},
        {R"([{"t":1,"x":1.0,"s":"a","n":1,"b":true},[1]])",
         "row 1: a record must be a JSON object"},
        {R"([{"t":1,"x":1.0,"s":"a","n":1}])", "row 0 has no column 'b'"},
        {R"([{"t":1.5,"x":1.0,"s":"a","n":1,"b":true}])", "row 0, column 't'"},
        {R"([{"t":1,"x":"1","s":"a","n":1,"b":true}])", "row 0, column 'x'"},
        {R"([{"t":1,"x":1.0,"s":"a","n":1,"b":tru}])", "malformed JSON at byte"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.text);
        try {
            read_frame(k.text);
            ADD_FAILURE() << "no error";
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(k.message), std::string::npos) << e.message();
        }
    }
    // The array has no rows, so the refusal has to come from the column type alone and not from
    // reading a cell.
    EXPECT_THROW(
        read_data_frame_json("[]", std::nullopt, FrameColumn{"x", "timedelta64[ns]"}, nullptr),
        EngineException);
}

// The result is dropped because a damaged text may still be a valid frame; no particular value is
// expected from it.
TEST(DataFrameJson, FuzzedRecordsGiveEngineErrors) {
    tse::testing::fuzz(kFrame, [](const std::string &text) { read_frame(text); });
}

TEST(DataFrameJson, GivenColumnsKeepTheirBitsAndMeetTheTextColumns) {
    const double doubles[] = {0.1 + 0.2, -0.0,      5e-324,
                              INFINITY,  -INFINITY, std::numeric_limits<double>::max()};
    GivenColumns given;
    given.emplace("x", ValueColumn(std::vector<double>(std::begin(doubles), std::end(doubles))));
    // The times fall from 5 to 0, so sorting by them reverses the rows.
    given.emplace("t", ValueColumn(std::vector<long long>{5, 4, 3, 2, 1, 0}, {}));
    // Without a JSON text both columns come from the given ones.
    const auto single = read_data_frame(std::nullopt, FrameColumn{"t", "int64"},
                                        FrameColumn{"x", "float64"}, nullptr, given)
                            ->collect();
    ASSERT_EQ(single->size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(single->tick(i), static_cast<long long>(i));
        // After sorting, tick i holds the cell from row 5 - i: tick 0 has the largest double and
        // tick 5 has 0.1 + 0.2. Comparing bits also catches a lost sign on -0.0.
        EXPECT_TRUE(same_bits(single->value(i).as_double(), doubles[5 - i])) << i;
    }
    // Here 's' comes from the text and 'x' from the given columns, joined by row position: row 1
    // pairs the null with -0.0. This needs as many rows in the text as there are given cells, six
    // of each.
    const auto records =
        read_data_frame(R"([{"s":"a"},{"s":null},{"s":"c"},{"s":1},{"s":[]},{"s":"f"}])",
                        std::nullopt, std::vector<FrameColumn>{{"s", "object"}, {"x", "float64"}},
                        nullptr, given)
            ->collect();
    EXPECT_EQ(records->value(2).as_record().find("s")->as_str(), "c");
    EXPECT_TRUE(same_bits(records->value(1).as_record().find("x")->as_double(), -0.0));
    // Two ways the sources can fail to meet: a text with one row against six given cells, and a
    // requested column that is not given when there is no text to look in.
    const struct {
        std::optional<std::string_view> json;
        const char *message;
    } bad[] = {{R"([{"s":1}])", "column 'x' has 6 cells for 1 rows"},
               {std::nullopt, "no text holds column 's'"}};
    for (const auto &b : bad) {
        try {
            read_data_frame(b.json, std::nullopt,
                            std::vector<FrameColumn>{{"s", "object"}, {"x", "float64"}}, nullptr,
                            given);
            ADD_FAILURE() << "no error";
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(b.message), std::string::npos) << e.message();
        }
    }
}

TEST(DataFrameJson, ReadsTheLargestDoubleAsPandasRoundsIt) {
    const double largest = std::numeric_limits<double>::max();
    // The first four texts lie beyond the largest double in size, by up to 2e308, and are still
    // read as that double with their own sign. The last is the largest double itself. An object
    // file, by contrast, refuses a number beyond the range, as the 1e400 case further down shows.
    for (const char *text : {"2e+308", "1.797693135e+308", "1.79769313486232e+308",
                             "-1.79769313486232e308", "1.7976931348623157e308"}) {
        const auto c = read_data_frame_json(std::string("[{\"x\":") + text + "}]", std::nullopt,
                                            FrameColumn{"x", "float64"}, nullptr)
                           ->collect();
        EXPECT_EQ(c->value(0).as_double(), text[0] == '-' ? -largest : largest) << text;
    }
    // At the other end, a shortened form of the smallest subnormal must come back as 5e-324, while
    // 1e-400 is too small for any double and becomes zero.
    const auto tiny = read_data_frame_json(R"([{"x":4.94065645841247e-324},{"x":1e-400}])",
                                           std::nullopt, FrameColumn{"x", "float64"}, nullptr)
                          ->collect();
    EXPECT_EQ(tiny->value(0).as_double(), 5e-324);
    EXPECT_EQ(tiny->value(1).as_double(), 0.0);
}

TEST(ObjectFile, RoundTripsEveryValueBitForBit) {
    auto original = sample_multi();
    const std::string text = object_file_text(*original);
    auto back = read_object_file_text(text);
    ASSERT_EQ(back->keys(), original->keys());
    for (const auto &key : original->keys()) {
        auto a = original->get(key)->collect(), b = back->get(key)->collect();
        // This must stop the test on a mismatch, since the loop below indexes both collections by
        // the size of the first.
        ASSERT_EQ(a->ticks(), b->ticks());
        for (std::size_t i = 0; i < a->size(); ++i) {
            // Plain equality would fail on NaN and would miss a lost sign of zero, so doubles are
            // compared by their bits.
            if (a->value(i).kind() == ValueKind::Double) {
                EXPECT_TRUE(same_bits(a->value(i).as_double(), b->value(i).as_double()));
            } else {
                EXPECT_EQ(a->value(i), b->value(i));
            }
        }
    }
    // Writing what was read gives the same text again, so the order of keys and the form of
    // numbers do not change between passes.
    EXPECT_EQ(object_file_text(*back), text);
}

TEST(ObjectFile, RefusesOtherFormatsAndFuzzedLines) {
    EXPECT_THROW(read_object_file_text(R"({"format":"tse.vosterin","version":1})"),
                 EngineException);
    EXPECT_THROW(read_object_file_text(R"({"format":"tse.multiseries-objects","version":2})"),
                 EngineException);
    EXPECT_THROW(read_object_file_text(""), EngineException);
    try {
        read_object_file_text(
            "{\"format\":\"tse.multiseries-objects\",\"version\":1}\n{\"k\":1}\n{\"k\":[],\"t\":1,"
            "\"v\":1}\n");
        ADD_FAILURE() << "no error";
    } catch (const EngineException &e) {
        EXPECT_NE(e.message().find("line 3"), std::string::npos) << e.message();
    }
    tse::testing::fuzz(object_file_text(*sample_multi()),
                       [](const std::string &text) { read_object_file_text(text); });
}

// The text's own offset is subtracted to reach the instant, and a text without one is taken as
// UTC. For example, 23:00:07.25 on 28 February at -01 is 00:00:07.25 on 1 March in UTC.
TEST(DateTime, PatternsParseInstantsAndOffsets) {
    auto f = DateTimeFormatter::of_pattern("yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]");
    const struct {
        const char *text;
        long long micros;
    } cases[] = {
        {"1970-01-01T00:00:00.000000", 0},
        {"2021-03-01T00:00:07.250000", 1614556807250000LL},
        {"2021-03-01T01:00:07.250000+01:00", 1614556807250000LL},
        {"2021-03-01T01:00:07.250000+0100", 1614556807250000LL},
        {"2021-02-28T23:00:07.250000-01", 1614556807250000LL},
        {"2021-03-01T00:00:07.250000Z", 1614556807250000LL},
        {"1969-12-31T23:59:59.999999", -1},
        {"2000-02-29T00:00:00.000000", 951782400000000LL},
    };
    for (const auto &k : cases) EXPECT_EQ(f->parse(k.text).epoch_micros(), k.micros) << k.text;
    // In turn: 29 February in a common year, hour 24, a space where the pattern has the letter T,
    // an offset of 25 hours, and text left over after the pattern ends.
    for (const char *bad :
         {"2021-02-29T00:00:00.000000", "2021-03-01T24:00:00.000000", "2021-03-01 00:00:00.000000",
          "2021-03-01T00:00:00.000000+25:00", "2021-03-01T00:00:00.000000 trailing"}) {
        EXPECT_THROW(f->parse(bad), EngineException) << bad;
    }
    // These are refused when the pattern is built, before any text is seen: an unclosed quote, an
    // unclosed section, the letters hh, and a run of four X.
    for (const char *bad : {"yyyy-MM-dd'T", "yyyy[MM", "hh:mm", "XXXX"})
        EXPECT_THROW(DateTimeFormatter::of_pattern(bad), EngineException) << bad;
    // A doubled quote stands for one quote character, so the literal part here is the letter h
    // followed by a quote. The expected value is one day and five hours after the epoch.
    EXPECT_EQ(DateTimeFormatter::of_pattern("dd/MM/yyyy HH'h'''")
                  ->parse("02/01/1970 05h'")
                  .epoch_micros(),
              (86400LL + 5 * 3600) * 1000000);
}

// The reference starts at 500 ms with a period of 1000 ms, so tick 0 covers 500 to 1499. For 499
// the difference is -1 ms, which must floor to tick -1; division that truncates would give 0 and
// merge it with the tick after it. A zero period is refused.
TEST(DateTime, TimeReferenceTicksFloorTowardsMinusInfinity) {
    auto trs = TRS::of(Duration(1000), ZonedDateTime(500000, 0));
    EXPECT_EQ(trs->tick_of_epoch_millis(500), 0);
    EXPECT_EQ(trs->tick_of_epoch_millis(1499), 0);
    EXPECT_EQ(trs->tick_of_epoch_millis(1500), 1);
    EXPECT_EQ(trs->tick_of_epoch_millis(499), -1);
    EXPECT_THROW(TRS::of(Duration(0), ZonedDateTime(0, 0)), EngineException);
}

// Both offset sections read offsets with or without a colon, as the pair +0006+0000 shows.
// Repeating a field is fine while the values agree, even in different forms such as +01:30 and
// +0130. In 12:30:45 the section [:mm] would read 45 against the minute 30, so it is skipped and
// [:ss] reads the same characters as seconds. Patterns without a date count from 1 January 1970.
TEST(DateTime, AFieldGivenTwiceMustGiveOneValue) {
    const char *both_offsets = "yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]";
    const long long instant = 1614556807250000LL;  // 2021-03-01T00:00:07.25Z
    const struct {
        const char *pattern, *text;
        std::optional<long long> micros;  // none: refused
        const char *why;
    } cases[] = {
        {both_offsets, "2021-03-01T01:30:07.250000+01:30+0200", std::nullopt,
         "the offset +02:00 differs from +01:30 given before"},
        {both_offsets, "2021-03-01T00:06:07.250000+0006+0000", std::nullopt,
         "the offset +00:00 differs from +00:06 given before"},
        {both_offsets, "2021-02-28T23:00:07.250000-01:00+01", std::nullopt,
         "the offset +01:00 differs from -01:00 given before"},
        {both_offsets, "2021-03-01T01:30:07.250000+01:30+0130", instant, ""},
        {both_offsets, "2021-03-01T00:00:07.250000Z+0000", instant, ""},
        {"yyyy-MM-dd yyyy", "2021-03-01 2022", std::nullopt,
         "the year 2022 differs from 2021 given before"},
        {"yyyy-MM-dd yyyy", "2021-03-01 2021", 1614556800000000LL, ""},
        {"SSS'.'SSSSSS", "250.250001", std::nullopt,
         "the fraction of a second 250001 us differs from 250000 us given before"},
        // An optional section that would give a field another value gives way to what follows.
        {"HH:mm[:mm][:ss]", "12:30:45", (12 * 3600 + 30 * 60 + 45) * 1000000LL, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        const auto f = DateTimeFormatter::of_pattern(c.pattern);
        if (c.micros) {
            EXPECT_EQ(f->parse(c.text).epoch_micros(), *c.micros);
            continue;
        }
        try {
            f->parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(c.why), std::string::npos) << e.message();
        }
    }
}

namespace {

// An offset of `seconds` in one of the forms the pattern's sections read.
std::string offset_form(int seconds, std::uint64_t form) {
    // Only a zero offset can be written as Z; form 0 with any other offset falls through to the
    // form without a colon.
    if (seconds == 0 && form == 0) return "Z";
    // The sign is written separately, because an offset such as -00:15 has zero hours and would
    // otherwise lose it.
    const int minutes = std::abs(seconds) / 60;
    char out[16];
    const char sign = seconds < 0 ? '-' : '+';
    // Form 3 writes hours alone, so an offset with odd minutes takes the colon form instead. For
    // 5400 seconds, forms 1 and 3 give +01:30 and forms 0 and 2 give +0130; for 3600 seconds, form
    // 3 gives +01.
    if (form == 1 || (form == 3 && minutes % 60 != 0))
        std::snprintf(out, sizeof out, "%c%02d:%02d", sign, minutes / 60, minutes % 60);
    else if (form == 2 || form == 0)
        std::snprintf(out, sizeof out, "%c%02d%02d", sign, minutes / 60, minutes % 60);
    else
        std::snprintf(out, sizeof out, "%c%02d", sign, minutes / 60);
    return out;
}

}  // namespace

TEST(DateTime, FuzzedPatternsAndTextsGiveEngineErrors) {
    const char *pattern = "yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]";
    tse::testing::fuzz(pattern, [](const std::string &p) { DateTimeFormatter::of_pattern(p); });
    auto f = DateTimeFormatter::of_pattern(pattern);
    for (const char *text :
         {"2021-03-01T01:00:07.250000+01:00", "2021-03-01T01:30:07.250000+01:30+0200",
          "2021-03-01T00:00:07.250000Z+0000"})
        tse::testing::fuzz(text, [&](const std::string &t) { f->parse(t); });
    // Patterns that give other fields twice.
    for (const auto &[given_twice, text] : {std::pair{"yyyy-MM-dd yyyy", "2021-03-01 2021"},
                                            {"SSS'.'SSSSSS", "250.250000"},
                                            {"HH:mm[:mm][:ss]", "12:30:45"}}) {
        const auto g = DateTimeFormatter::of_pattern(given_twice);
        tse::testing::fuzz(text, [&](const std::string &t) { g->parse(t); });
    }
    // Two offsets in any of their forms: one instant when they agree, refused when not.
    tse::Rng rng(5);
    // The generator starts from a fixed seed, so a failing text comes up again on the next run.
    for (int i = 0; i < 2000; ++i) {
        const auto offset = [&] {
            // Quarter-hour steps from -72 to 72, which include zero and both ends.
            return (static_cast<int>(rng.below(2 * 72 + 1)) - 72) * 15 * 60;  // +-18:00
        };
        // Half of the rounds copy the first offset. Two independent draws out of 145 would seldom
        // agree, and the accepting branch would hardly be tested.
        const int first = offset(), second = rng.below(2) == 0 ? first : offset();
        const std::string text = "2021-03-01T12:00:00.000000" + offset_form(first, rng.below(4)) +
                                 offset_form(second, rng.below(4));
        SCOPED_TRACE(text);
        if (first == second) {
            const ZonedDateTime at = f->parse(text);
            EXPECT_EQ(at.offset_seconds(), first);
            // 1614600000 is noon UTC on that day, and the local noon in the text lies earlier by
            // the offset: at +01:00 the instant is 1614596400 seconds.
            EXPECT_EQ(at.epoch_micros(), (1614600000LL - first) * 1000000);
        } else {
            EXPECT_THROW(f->parse(text), EngineException);
        }
    }
}

namespace {

// Depth 2 with "[", "1" and "]" gives [[1]]. With an empty inner text the innermost pair is an
// empty list, which still counts as a level.
std::string nested_text(std::size_t depth, const char *open, const char *inner, const char *close) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) out += open;
    out += inner;
    for (std::size_t i = 0; i < depth; ++i) out += close;
    return out;
}

// Each round wraps the value in one more list, so the depth equals the number of lists and depth 0
// is the bare 1.5. The NaN beside each level means that comparing two such values needs an
// equality that matches NaN with NaN.
Value nested_lists(std::size_t depth) {
    Value v(1.5);
    for (std::size_t i = 0; i < depth; ++i) v = Value(List{v, Value(NAN)});
    return v;
}

// Each level has its own integer key, the outermost the highest: depth 2 gives {1: {0: leaf}}.
Value nested_records(std::size_t depth) {
    Value v(std::string("leaf"));
    for (std::size_t i = 0; i < depth; ++i) {
        Record r;
        r.set(static_cast<long long>(i), v);
        v = Value(std::move(r));
    }
    return v;
}

// A call that succeeds returns "no error", which contains none of the expected fragments, so the
// caller's search fails as it should. Exceptions of other types pass through and fail the test.
std::string error_of(const std::function<void()> &call) {
    try {
        call();
    } catch (const EngineException &e) {
        return e.message();
    }
    return "no error";
}

const char *kObjectHeader = "{\"format\":\"tse.multiseries-objects\",\"version\":1}\n";

MultiSeries::Ptr one_value(const Value &v) {
    CollectionBuilder b;
    b.add(1, v);
    return MultiSeries::from_map({{Record::Key{1LL}, Series::of(b.result())}});
}

}  // namespace

TEST(NestedValues, ReadersAndWritersRefuseDepthBeyondOneLimit) {
    // Values as deep as the limit print; in a series, where their observation is one level
    // more, values one level less travel through files.
    const std::size_t deepest_held = kMaxNesting - kObservationLevel;
    for (const Value &deepest : {nested_lists(deepest_held), nested_records(deepest_held)}) {
        // Confirms that the helpers build exactly the depth the round trip is meant to test.
        EXPECT_EQ(nesting_of(deepest), deepest_held);
        const auto back = read_object_file_text(object_file_text(*one_value(deepest)));
        EXPECT_EQ(back->get(Record::Key{1LL})->collect()->value(0), deepest);
    }
    for (const Value &deepest : {nested_lists(kMaxNesting), nested_records(kMaxNesting)})
        EXPECT_FALSE(value_text(deepest).empty());
    const auto limit = "limit of " + std::to_string(kMaxNesting) + " levels";
    // There are two limits, and the messages tell them apart: one for brackets in a JSON text, one
    // for lists and records in a value. The JSON limit is the higher, since a value one level too
    // deep is still reported under the value limit.
    const auto json_limit = "limit of " + std::to_string(kMaxJsonNesting) + " levels";
    // Deep enough to pass both limits, so the message shows which one a reader meets first. Object
    // files and model texts report the JSON limit; the data-frame reader reports the value limit
    // with the row and column.
    const std::string deep_lines = nested_text(100000, "[", "1", "]");
    const struct {
        const char *name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"writing a deeper list",
         [] { object_file_text(*one_value(nested_lists(kMaxNesting + 1))); }, limit},
        {"printing a deeper record", [] { value_text(nested_records(kMaxNesting + 1)); }, limit},
        {"an object file line",
         [&] {
             read_object_file_text(kObjectHeader + ("{\"k\":1,\"t\":1,\"v\":" + deep_lines + "}"));
         },
         "line 2: the JSON nests deeper than the " + json_limit},
        {"an object file value under the JSON limit",
         [] {
             read_object_file_text(
                 kObjectHeader +
                 ("{\"k\":1,\"t\":1,\"v\":" + nested_text(kMaxNesting + 1, "[", "", "]") + "}"));
         },
         "line 2: lists and records nest deeper than the " + limit},
        {"an object file value as deep as the limit, in its observation",
         [] {
             read_object_file_text(kObjectHeader + ("{\"k\":1,\"t\":1,\"v\":" +
                                                    nested_text(kMaxNesting, "[", "", "]") + "}"));
         },
         "line 2: lists and records nest deeper than the " + limit},
        {"a data-frame cell as deep as the limit, in its observation",
         [] {
             read_data_frame_json("[{\"x\":" + nested_text(kMaxNesting, "[", "", "]") + "}]",
                                  std::nullopt, FrameColumn{"x", "object"}, nullptr);
         },
         "row 0, column 'x': lists and records nest deeper than the " + limit},
        {"a series value as deep as the limit, in its observation",
         [] { one_value(nested_lists(kMaxNesting)); }, limit},
        {"a model text", [&] { parse_json(deep_lines, "k-shape text"); },
         "k-shape text: the JSON nests deeper than the " + json_limit},
        {"a data-frame cell",
         [&] {
             read_data_frame_json("[{\"x\":" + deep_lines + "}]", std::nullopt,
                                  FrameColumn{"x", "object"}, nullptr);
         },
         "row 0, column 'x': lists and records nest deeper than the " + limit},
        {"a date-time pattern",
         [] { DateTimeFormatter::of_pattern(nested_text(100000, "[", "", "]")); },
         "optional sections nest deeper than the " + limit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The streamed call runs only when the check fails, to show the message that came instead.
        EXPECT_NE(error_of(c.call).find(c.message), std::string::npos) << error_of(c.call);
    }
    // Optional sections at exactly the limit are still accepted. The pattern holds no fields, so
    // the parsed instant is the epoch.
    EXPECT_EQ(DateTimeFormatter::of_pattern(nested_text(kMaxNesting, "[", "'x'", "]"))
                  ->parse("x")
                  .epoch_micros(),
              0);
}

// 18446744073709551615 is the largest unsigned 64-bit number and 9223372036854775808 is one above
// the signed range; both must be refused, not wrapped to a negative key. One below the signed
// range gets a different message, that a key must be an integer. Integer keys inside a record
// value follow the same rule.
TEST(ObjectFile, KeysAndTicksBeyondTheLongRangeAreRefused) {
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {R"({"k":18446744073709551615})", "line 2: the key 18446744073709551615 is out of the"},
        {R"({"k":9223372036854775808,"t":1,"v":1})", "line 2: the key 9223372036854775808"},
        {R"({"k":-9223372036854775809,"t":1,"v":1})", "line 2: a key must be an integer"},
        {R"({"k":1,"t":18446744073709551615,"v":1})", "line 2: tick out of range"},
        {R"({"k":1,"t":1,"v":{"r":[[18446744073709551615,1]]}})", "line 2: the key 1844"},
        {R"({"k":1,"t":1,"v":1e400})", "line 2: member 'v': the number 1e400 is beyond"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string message =
            error_of([&] { read_object_file_text(kObjectHeader + std::string(c.line)); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Both ends of the signed range are valid keys and stay distinct. The last line needs no
    // newline after it.
    const auto extremes = read_object_file_text(
        kObjectHeader + std::string(R"({"k":9223372036854775807,"t":1,"v":1})") + "\n" +
        R"({"k":-9223372036854775808,"t":1,"v":1})");
    EXPECT_EQ(extremes->keys().size(), 2u);
}

// The texts and files the collections read: data-frame records, object files and date-time
// patterns. Each round-trips exactly and answers damaged input with an engine error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "../fuzz.h"
#include "tse/collections/dataframe_json.h"
#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/time.h"

using namespace tse;
using namespace tse::collections;

namespace {

const char *kFrame =
    R"([{"t":1614556800000,"x":0.30000000000000004,"s":"a","n":[1,{"k":null}],"b":true},)"
    R"({"t":1614556807250,"x":null,"s":null,"n":"z","b":false},)"
    R"({"t":1614556803000,"x":1e-300,"s":"c","n":2,"b":true}])";

Series::Ptr read_frame(const std::string &text) {
    return read_data_frame_json(
        text, FrameColumn{"t", "datetime64[ns]"},
        std::vector<FrameColumn>{{"x", "float64"}, {"s", "object"}, {"n", "object"}, {"b", "bool"}},
        nullptr);
}

MultiSeries::Ptr sample_multi() {
    CollectionBuilder a, b;
    const double values[] = {0.1, -0.0, 1e308, 5e-324, std::nan(""), -INFINITY};
    for (int i = 0; i < 6; ++i) a.add(i % 3, values[i]);
    Record record;
    record.set("k", Value(List{Value(1LL), Value("é\"\n")}));
    record.set(7LL, Value());
    b.add(-5, Value(std::move(record)));
    b.add(std::numeric_limits<long long>::max(), Value(true));
    return MultiSeries::from_map({{Record::Key{std::string("a")}, Series::of(a.result())},
                                  {Record::Key{3LL}, Series::of(b.result())},
                                  {Record::Key{std::string("empty")}, Series::of(nullptr)}});
}

bool same_bits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y);
}

}  // namespace

TEST(DataFrameJson, ReadsTicksAndTypedCells) {
    auto c = read_frame(kFrame)->collect();
    ASSERT_EQ(c->size(), 3u);
    EXPECT_EQ(c->tick(2), 1614556807250LL);  // sorted by the time column
    EXPECT_EQ(c->text(),
              "[(1614556800000,{'x': 0.30000000000000004, 's': a, 'n': [1, {'k': None}], "
              "'b': True}),(1614556803000,{'x': 1e-300, 's': c, 'n': 2, 'b': True}),"
              "(1614556807250,{'x': nan, 's': None, 'n': z, 'b': False})]");
    auto trs = TRS::of(Duration(2000), ZonedDateTime(1614556800000000LL, 0));
    auto ticked = read_data_frame_json(kFrame, FrameColumn{"t", "datetime64[ns]"},
                                       FrameColumn{"x", "float64"}, trs)
                      ->collect();
    EXPECT_EQ(ticked->text(), "[(0,0.30000000000000004),(1,1e-300),(3,nan)]");
}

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
    EXPECT_THROW(
        read_data_frame_json("[]", std::nullopt, FrameColumn{"x", "timedelta64[ns]"}, nullptr),
        EngineException);
}

TEST(DataFrameJson, FuzzedRecordsGiveEngineErrors) {
    tse::testing::fuzz(kFrame, [](const std::string &text) { read_frame(text); });
}

// Expected values are what pandas' to_json(double_precision=15) writes for each input.
TEST(DataFrameJson, WrittenDoublesFollowTheTextPandasWrites) {
    struct Case {
        double in;
        const char *written;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0.3"},
        {123456.789012345678, "123456.789012345674564"},
        {2.0 / 3.0, "0.666666666666667"},
        {-2.0 / 3.0, "-0.666666666666667"},
        {0.9999999999999999, "1.0"},
        {2.9999999999999996, "3.0"},  // a tie at the 15th decimal carries into the units
        {56423943316.803085, "56423943316.803085327148438"},  // ties go up from an odd digit
        {1e-16, "1e-16"},
        {1e-15, "0.000000000000001"},
        {9.999999999999999e-16, "1e-15"},
        {1e16, "10000000000000000.0"},
        {1e15 + 0.3, "1000000000000000.25"},
        {-0.0, "0.0"},
    };
    for (const Case &c : cases) {
        const auto got = json_written_doubles(reinterpret_cast<const char *>(&c.in), 1, 8);
        ASSERT_TRUE(got) << c.written;
        const double expected = std::strtod(c.written, nullptr);
        EXPECT_EQ(std::memcmp(&(*got)[0], &expected, sizeof expected), 0) << c.written;
    }
    // Written as null, read as NaN; texts that overflow or read back subnormal are left to the
    // reader.
    const double missing[] = {std::nan(""), std::numeric_limits<double>::infinity()};
    const auto nans = json_written_doubles(reinterpret_cast<const char *>(missing), 2, 8);
    ASSERT_TRUE(nans);
    EXPECT_TRUE(std::isnan((*nans)[0]) && std::isnan((*nans)[1]));
    for (double uncertain : {std::numeric_limits<double>::max(), 5e-324}) {
        EXPECT_FALSE(json_written_doubles(reinterpret_cast<const char *>(&uncertain), 1, 8));
    }
    // A stride walks every other element.
    const double strided[] = {0.5, 99.0, 0.1 + 0.2, 99.0};
    const auto every_other = json_written_doubles(reinterpret_cast<const char *>(strided), 2, 16);
    ASSERT_TRUE(every_other);
    EXPECT_EQ(*every_other, (std::vector<double>{0.5, 0.3}));
}

TEST(ObjectFile, RoundTripsEveryValueBitForBit) {
    auto original = sample_multi();
    const std::string text = object_file_text(*original);
    auto back = read_object_file_text(text);
    ASSERT_EQ(back->keys(), original->keys());
    for (const auto &key : original->keys()) {
        auto a = original->get(key)->collect(), b = back->get(key)->collect();
        ASSERT_EQ(a->ticks(), b->ticks());
        for (std::size_t i = 0; i < a->size(); ++i) {
            if (a->value(i).kind() == ValueKind::Double) {
                EXPECT_TRUE(same_bits(a->value(i).as_double(), b->value(i).as_double()));
            } else {
                EXPECT_EQ(a->value(i), b->value(i));
            }
        }
    }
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
    for (const char *bad :
         {"2021-02-29T00:00:00.000000", "2021-03-01T24:00:00.000000", "2021-03-01 00:00:00.000000",
          "2021-03-01T00:00:00.000000+25:00", "2021-03-01T00:00:00.000000 trailing"}) {
        EXPECT_THROW(f->parse(bad), EngineException) << bad;
    }
    for (const char *bad : {"yyyy-MM-dd'T", "yyyy[MM", "hh:mm", "XXXX"})
        EXPECT_THROW(DateTimeFormatter::of_pattern(bad), EngineException) << bad;
    EXPECT_EQ(DateTimeFormatter::of_pattern("dd/MM/yyyy HH'h'''")
                  ->parse("02/01/1970 05h'")
                  .epoch_micros(),
              (86400LL + 5 * 3600) * 1000000);
}

TEST(DateTime, TimeReferenceTicksFloorTowardsMinusInfinity) {
    auto trs = TRS::of(Duration(1000), ZonedDateTime(500000, 0));
    EXPECT_EQ(trs->tick_of_epoch_millis(500), 0);
    EXPECT_EQ(trs->tick_of_epoch_millis(1499), 0);
    EXPECT_EQ(trs->tick_of_epoch_millis(1500), 1);
    EXPECT_EQ(trs->tick_of_epoch_millis(499), -1);
    EXPECT_THROW(TRS::of(Duration(0), ZonedDateTime(0, 0)), EngineException);
}

TEST(DateTime, FuzzedPatternsAndTextsGiveEngineErrors) {
    tse::testing::fuzz("yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]",
                       [](const std::string &p) { DateTimeFormatter::of_pattern(p); });
    auto f = DateTimeFormatter::of_pattern("yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]");
    tse::testing::fuzz("2021-03-01T01:00:07.250000+01:00",
                       [&](const std::string &t) { f->parse(t); });
}

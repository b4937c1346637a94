// engine/tests/core/bulk_text_test.cc
#include "tse/core/bulk_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fuzz.h"
#include "tse/core/error.h"

namespace {

using tse::BulkItem;
using tse::EngineException;
using tse::ErrorKind;

// `numbers` and `kinds` run in parallel, one entry for each item. The test compares only the
// length of `numbers` with the result, so a new case must give `kinds` the same length or the loop
// reads past its end.
struct BulkCase {
    const char *text;
    std::vector<double> numbers;  // NaN for None/nan
    std::vector<BulkItem::Kind> kinds;
};

TEST(BulkList, ParsesPythonPrintedLists) {
    using K = BulkItem::Kind;
    const double nan = std::nan("");
    const double inf = INFINITY;
    std::vector<BulkCase> cases = {
        {"[]", {}, {}},
        {" [ ] ", {}, {}},
        {"[0, 1, 2]", {0, 1, 2}, {K::Int, K::Int, K::Int}},
        {"[-3,+4]", {-3, 4}, {K::Int, K::Int}},
        {"[1.5, 1e-05, -0.0, 1e+16]",
         {1.5, 1e-05, -0.0, 1e16},
         {K::Float, K::Float, K::Float, K::Float}},
        {"[nan, inf, -inf, None]", {nan, inf, -inf, nan}, {K::Float, K::Float, K::Float, K::None}},
        {"[True, False]", {1, 0}, {K::Bool, K::Bool}},
        {"[np.float64(2.5), np.int64(7), np.float64(nan)]",
         {2.5, 7, nan},
         {K::Float, K::Int, K::Float}},
        {"[99999999999999999999]", {1e20}, {K::Int}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto items = tse::parse_bulk_list(c.text, "test");
        ASSERT_EQ(items.size(), c.numbers.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].kind, c.kinds[i]);
            // NaN is unequal to itself and needs its own check. None also carries NaN as its
            // number, so only the kind tells the two apart.
            if (std::isnan(c.numbers[i])) {
                EXPECT_TRUE(std::isnan(items[i].number));
            } else {
                EXPECT_EQ(items[i].number, c.numbers[i]);
                // -0.0 equals 0.0, so only the sign bit shows that the minus survived.
                EXPECT_EQ(std::signbit(items[i].number), std::signbit(c.numbers[i]));
            }
        }
    }
    // Twenty nines exceed the largest 64-bit integer, about 9.2e18. The item stays an Int with its
    // number rounded to 1e20, and this flag warns that it has no exact long.
    EXPECT_FALSE(tse::parse_bulk_list("[99999999999999999999]", "t")[0].fits_long);
}

TEST(BulkList, RejectsMalformedTextsWithTheirPosition) {
    // The last text is a 1 with 400 zeros, beyond the largest double of about 1.8e308. Unlike the
    // twenty nines above, it has no finite number to fall back on and is refused.
    std::vector<std::string> texts = {"",        "[",      "]",
                                      "[1,]",    "[,1]",   "[1 2]",
                                      "[1,,2]",  "[1] x",  "(1, 2)",
                                      "[1.2.3]", "[1e]",   "[--1]",
                                      "['a']",   "[none]", "[np.float64(1]",
                                      "[1-2]",   "[0x10]", "[1" + std::string(400, '0') + "]"};
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        try {
            tse::parse_bulk_list(text, "values");
            ADD_FAILURE() << "accepted";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Format);
            // The second argument of the parser is the label that opens its message.
            EXPECT_NE(e.message().find("values: "), std::string::npos);
            EXPECT_NE(e.message().find("position"), std::string::npos);
        }
    }
}

TEST(Fuzz, BulkListParser) {
    tse::testing::fuzz("[0, 1.5, -2e-05, nan, None, True, np.float64(3.25), -inf]",
                       [](const std::string &text) { tse::parse_bulk_list(text, "fuzz"); });
}

}  // namespace

// engine/tests/core/format_test.cc
#include "tse/core/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "tse/core/error.h"

namespace {

// Compares the bytes, because `==` would take 0.0 and -0.0 for the same value and never match a
// NaN.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FormatDouble, RoundTripsBitForBit) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t raw = bits(rng);
        double value;
        // Random bit patterns reach all magnitudes, subnormals included, where random numbers from
        // a range would mostly be of similar size.
        std::memcpy(&value, &raw, sizeof value);
        // Every NaN is written as "nan", so its particular bits can't come back.
        if (std::isnan(value)) continue;
        SCOPED_TRACE(raw);
        EXPECT_TRUE(same_bits(tse::parse_double(tse::format_double(value)), value));
    }
    // Edges that random patterns would hardly hit: both zeros, subnormals down to the smallest,
    // and the largest finite double.
    for (double value : {0.0, -0.0, 0.1, 1e-320, std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::denorm_min()}) {
        EXPECT_TRUE(same_bits(tse::parse_double(tse::format_double(value)), value));
    }
}

TEST(FormatDouble, WritesShortestAndNonFiniteTexts) {
    EXPECT_EQ(tse::format_double(0.1), "0.1");
    EXPECT_EQ(tse::format_double(-2.5), "-2.5");
    EXPECT_EQ(tse::format_double(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(tse::format_double(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(tse::format_double(std::nan("")), "nan");
}

TEST(ParseDouble, AcceptsPythonAndJavaSpellings) {
    EXPECT_EQ(tse::parse_double(" 1.5 "), 1.5);
    EXPECT_EQ(tse::parse_double("+3"), 3.0);
    EXPECT_EQ(tse::parse_double("1e3"), 1000.0);
    EXPECT_TRUE(std::isnan(tse::parse_double("NaN")));
    EXPECT_EQ(tse::parse_double("-Infinity"), -std::numeric_limits<double>::infinity());
}

TEST(ParseDouble, RejectsMalformedTextsNamingThem) {
    // Surrounding blanks are accepted elsewhere, but blanks alone are not a number.
    for (const char *text : {"", " ", "abc", "1.5x", "1..2", "--1", "+-1", "0x10", "1,5"}) {
        SCOPED_TRACE(text);
        try {
            tse::parse_double(text);
            ADD_FAILURE() << "accepted";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::Format);
            // The quotes are part of what is searched for, so even the empty text has to show up,
            // as ''.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos);
        }
    }
}

TEST(EngineException, MessageCarriesKindAndValues) {
    try {
        tse::fail(tse::ErrorKind::IllegalArgument, "Op.run: m=", 2, " must be >= ", 3);
    } catch (const tse::EngineException &e) {
        // `what()` puts the kind in front, while `message()` gives the joined parts alone.
        EXPECT_EQ(std::string(e.what()), "IllegalArgument: Op.run: m=2 must be >= 3");
        EXPECT_EQ(e.message(), "Op.run: m=2 must be >= 3");
    }
}

}  // namespace

// engine/tests/numeric/wide_sum_test.cc
// Sums of products beyond the double range, against answers worked out by hand.
#include "tse/numeric/wide_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tse::numeric;

// Tests a sum whose terms may lie far outside the double range and which rounds to a double at the
// end. Factors become Wide values, their products go into a WideSum, and the total is read either
// directly or divided by a count. The cases cover cancellation, overflow, subnormal results and
// non-finite terms.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A term as the product of its factors, each taken with its own exponent.
Wide product(const std::vector<double> &factors) {
    // Starts from one and widens each factor before multiplying, so 1e300 * 1e300 is not formed as
    // a double, where it would be infinite.
    Wide p = wide(1.0);
    for (double f : factors) p = p * wide(f);
    return p;
}

TEST(WideSum, SumsProductsAsDoublesWithAnUnboundedExponentWould) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> terms;  // each the factors of one product
        double sum;
    };
    // Order matters, as precision is still finite: 1 added after the huge products cancel
    // survives, but added between them it is lost and the sum is 0. In the subnormal row, 2^-1060
    // - 2^-1070 is 1023 * 2^-1070. The next row is 0.75 of the least subnormal and rounds up to
    // it.
    const std::vector<Case> cases = {
        {"ordinary", {{2.0, 3.0}, {0.5}, {-1.0, 0.25}}, 6.25},
        {"huge products cancel", {{1e300, 1e300}, {-1e300, 1e300}, {1.0}}, 1.0},
        {"a term lost beside a huge one", {{1e300, 1e300}, {1.0}, {-1e300, 1e300}}, 0.0},
        {"a huge value times tiny ones",
         {{0x1p900, 0x1p-900, 0x1p-990}, {3.0, 0x1p-990}},
         0x1p-988},
        {"beyond the top", {{1e300, 1e300}, {1.0}}, kInf},
        {"below the bottom", {{1e-300, 1e-300}}, 0.0},
        {"a subnormal sum",
         {{0x1p-600, 0x1p-460}, {-0x1p-600, 0x1p-470}},
         std::ldexp(1023.0, -1070)},
        {"rounded to the least subnormal", {{0x1.8p-600, 0x1p-475}}, std::ldexp(1.0, -1074)},
        {"a term below the last place", {{1.0}, {0x1p-60}, {0x1p-60}}, 1.0},
        {"an infinite term", {{1e300, 1e300}, {kInf}, {-1e300, 1e300}}, kInf},
        {"infinities of both signs", {{kInf}, {-kInf}, {1.0}}, kNan},
        {"infinity times zero", {{kInf, 0.0}, {1.0}}, kNan},
        {"a missing value", {{kNan, 2.0}, {1e300, 1e300}}, kNan},
    };
    for (const auto &c : cases) {
        WideSum s;
        for (const auto &factors : c.terms) s.add(product(factors));
        // NaN compares unequal to itself, so these cases need their own test.
        if (std::isnan(c.sum))
            EXPECT_TRUE(std::isnan(s.value())) << c.name;
        else
            EXPECT_EQ(s.value(), c.sum) << c.name;
    }
}

TEST(WideSum, AMeanDividesBeforeItScalesBack) {
    WideSum cubes;
    for (double v : {1e150, -1e150, 2.0}) cubes.add(wide(v) * wide(v) * wide(v));
    // The cubes 1e450 and -1e450 cancel and leave 8, so the mean over three values is 8/3.
    EXPECT_EQ(cubes.over(3.0), 8.0 / 3.0);
    WideSum subnormal;
    subnormal.add(wide(0x1p-600) * wide(0x1p-470));
    // Half of 2^-1070 is 2^-1071, eight times the least subnormal, so the result must be exact.
    EXPECT_EQ(subnormal.over(2.0), 0x1p-1071);
}

}  // namespace

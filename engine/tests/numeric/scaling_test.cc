// engine/tests/numeric/scaling_test.cc
// The power-of-two scaling behind statistics near the ends of the double range.
#include "tse/numeric/scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tse::numeric;

// Tests the steps that keep extreme data computable: find the largest finite magnitude, choose an
// exponent from it, evaluate the statistic on scaled data and scale the answer back. Infinite and
// missing values do not count towards the magnitude, and ordinary magnitudes get exponent 0. The
// degree passed to rescaled says how the statistic grows with its data, which decides how much of
// the exponent is put back.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(Scaling, TheLargestMagnitudeSkipsMissingAndInfiniteValues) {
    struct Case {
        std::string name;
        std::vector<double> x;
        double largest;
    };
    // The nine-element rows put the largest value early or in ninth place, so both the front and
    // the leftover end of a vector are covered.
    const std::vector<Case> cases = {
        {"empty", {}, 0.0},
        {"all missing", {kNan, kNan, kNan}, 0.0},
        {"negative in the tail", {1, 2, 3, 4, 5, 6, 7, 8, -9.5}, 9.5},
        {"in a block", {1, 2, -30, 4, 5, 6, 7, 8, 9}, 30},
        {"an infinity in a block", {1, -kInf, 3, kNan, 5, 6, 7, 8, -9}, 9},
        {"only infinities", {kInf, -kInf}, 0.0},
        {"near the top", {1e308, -1.7e308, kNan, 2, 3, 4, 5, 6, 7}, 1.7e308},
    };
    for (const auto &c : cases) EXPECT_EQ(largest_magnitude(c.x), c.largest) << c.name;
}

TEST(Scaling, OnlyMagnitudesOutsideTheReachAreScaledByAnEvenPower) {
    for (double m : {0.0, 1.0, 1e-50, 1e50, kInf, kNan}) EXPECT_EQ(scale_exponent(m), 0) << m;
    for (double m : {1e308, 1.7e308, 1e-308, 5e-324, 1e60, 1e-60}) {
        const int e = scale_exponent(m);
        // An even exponent can be halved exactly, as a statistic of degree one half needs.
        EXPECT_EQ(e % 2, 0) << m;
        // Even exponents move in factors of 4, hence the range [1, 4). For 1e60 the exponent is
        // 198, which leaves about 2.49.
        EXPECT_GE(std::ldexp(m, -e), 1.0) << m;
        EXPECT_LT(std::ldexp(m, -e), 4.0) << m;
    }
}

TEST(Scaling, AStatisticIsTakenScaledAndScaledBackByItsDegree) {
    const std::vector<double> x = {1.5e308, 1.5e308, -1.5e308};
    const auto sum = [](const std::vector<double> &v) { return v[0] + v[1] + v[2]; };
    // The first two terms already overflow to infinity, and subtracting the third cannot bring the
    // sum back, although the true answer 1.5e308 is representable.
    EXPECT_EQ(sum(x), kInf);
    EXPECT_EQ(rescaled(x, 1, sum), 1.5e308);
    const auto mean_square = [](const std::vector<double> &v) {
        return (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / 3.0;
    };
    // Scaling back by degree 2 applies the exponent twice. The true mean square is 2.25e616, so
    // infinity is the right result.
    EXPECT_EQ(rescaled(x, 2, mean_square), kInf);  // the answer itself overflows
    const std::vector<double> ordinary = {1.0, 2.0, 4.0};
    EXPECT_EQ(rescaled(ordinary, 1, sum), 7.0);
    // A half degree for two columns: the geometric mean of their scales.
    const std::vector<double> tiny = {1e-300, 1e-300, 1e-300};
    const auto product = [](const std::vector<double> &a, const std::vector<double> &b) {
        return std::sqrt(a[0] * b[0]);
    };
    // The columns have very different scales, so half of each exponent is put back. The answer is
    // sqrt(1.5e8), about 12247.
    EXPECT_DOUBLE_EQ(rescaled(x, tiny, 0.5, product), std::sqrt(1.5e308) * std::sqrt(1e-300));
}

}  // namespace

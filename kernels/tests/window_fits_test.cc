// kernels/tests/window_fits_test.cc
#include "window_fits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf = tse_kernels::window_fits;

TEST(WindowFits, MacKinnonPValuesAtThePublishedAsymptoticCriticalValues) {
    // MacKinnon's asymptotic 1%, 5% and 10% critical values of the test with a constant
    const struct {
        double stat, p, tolerance;
    } cases[] = {{-3.43035, 0.01, 1e-4},
                 {-2.86154, 0.05, 1e-4},
                 {-2.56677, 0.10, 2e-4},
                 {2.75, 1.0, 0.0},
                 {-18.9, 0.0, 0.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stat);
        EXPECT_NEAR(wf::mackinnon_p_value(c.stat), c.p, c.tolerance);
    }
    EXPECT_TRUE(std::isnan(wf::mackinnon_p_value(std::nan(""))));
}

TEST(WindowFits, ArCoefficientSolvesAnExactlyDeterminedSystem) {
    // five values, order 2: three equations x[t] = c + p1 x[t-1] + p2 x[t-2] in three unknowns
    // with the answer c = 1, p1 = 0.5, p2 = -0.25
    std::vector<double> x = {2.0, 3.0};
    for (int t = 2; t < 5; ++t) x.push_back(1.0 + 0.5 * x[t - 1] - 0.25 * x[t - 2]);
    const wf::Answer answer = wf::ar_coefficient(x.data(), x.size());
    ASSERT_FALSE(answer.deferred);
    // the rows (1, 3, 2), (1, 2, 3), (1, 1.25, 2) are independent: the answer is unique
    EXPECT_NEAR(answer.value, 0.5, 1e-13);
}

TEST(WindowFits, ArCoefficientOfTooFewRowsIsTheMinimumNormSolution) {
    // four values, order 2: two equations in three unknowns (c, p1, p2):
    // 1 c + 2 p1 + 1 p2 = 3 and 1 c + 3 p1 + 2 p2 = 5. The minimum-norm solution lies in the
    // span of the rows: (c, p1, p2) = u (1, 2, 1) + v (1, 3, 2) with 6u + 9v = 3, 9u + 14v = 5,
    // so u = -1, v = 1 and p1 = 1.
    const std::vector<double> x = {1.0, 2.0, 3.0, 5.0};
    const wf::Answer answer = wf::ar_coefficient(x.data(), x.size());
    ASSERT_FALSE(answer.deferred);
    EXPECT_NEAR(answer.value, 1.0, 1e-13);
}

TEST(WindowFits, DickeyFullerOfAFlatWindowIsNan) {
    const std::vector<double> x(16, 0.1);
    const auto result = wf::dickey_fuller(x.data(), x.size(), x.data());
    EXPECT_TRUE(std::isnan(result.stat.value));
    EXPECT_TRUE(std::isnan(result.p_value.value));
    EXPECT_TRUE(std::isnan(result.used_lag.value));
    EXPECT_FALSE(result.stat.deferred);
}

TEST(WindowFits, DickeyFullerLeavesAPerfectFitToThePerCallFunction) {
    // alternating values: every change is exactly minus twice the last level plus a constant,
    // so the residuals are rounding noise and so would be the statistic
    std::vector<double> x;
    for (int t = 0; t < 16; ++t) x.push_back(t % 2 ? -0.5 : 0.6);
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    const auto result = wf::dickey_fuller(x.data(), x.size(), sorted.data());
    EXPECT_TRUE(result.stat.deferred && result.p_value.deferred && result.used_lag.deferred);
    EXPECT_TRUE(std::isnan(result.stat.value));
}

TEST(WindowFits, DriftOfALinearChangeIsThatLine) {
    // x[t + 1] - x[t] = 1 - 0.1 x[t]: every bin's mean change is the line at its mean level
    std::vector<double> x = {0.0}, levels;
    for (int t = 1; t < 40; ++t) x.push_back(x.back() + 1.0 - 0.1 * x.back());
    const wf::Drift drift = wf::drift_fit(x.data(), x.size(), levels);
    ASSERT_TRUE(drift.fitted);
    EXPECT_NEAR(drift.centred[0], 0.0, 1e-12);
    const wf::Answer slope = wf::linear_coefficient(drift);
    ASSERT_FALSE(slope.deferred);
    EXPECT_NEAR(slope.value, -0.1, 1e-12);
    // the centred fit's constant is the line at the centre
    const double centre = std::ldexp(drift.centre, drift.level_exponent);
    EXPECT_NEAR(std::ldexp(drift.centred[2], drift.change_exponent), 1.0 - 0.1 * centre, 1e-12);
}

TEST(WindowFits, DriftFixedPointMovesWithTheLevelOfTheWindow) {
    // multiples of 2^-10 below 2^5: the window plus each level is exact in doubles
    std::vector<double> x = {0.0}, levels;
    for (int t = 1; t < 40; ++t) {
        const double level = x.back();
        x.push_back(std::round((level + 0.8 - 0.05 * level * level + 0.3 * std::sin(t)) * 1024) /
                    1024);
    }
    const wf::Answer at_zero = wf::largest_fixed_point(wf::drift_fit(x.data(), x.size(), levels));
    ASSERT_FALSE(at_zero.deferred);
    ASSERT_TRUE(std::isfinite(at_zero.value));
    for (double level : {1e6, 1e9, -1e9}) {
        SCOPED_TRACE(level);
        std::vector<double> moved = x;
        for (double &v : moved) v += level;
        const wf::Answer answer =
            wf::largest_fixed_point(wf::drift_fit(moved.data(), moved.size(), levels));
        ASSERT_FALSE(answer.deferred);
        // the answer is rounded to the level's spacing
        EXPECT_NEAR(answer.value - level, at_zero.value, 4 * std::fabs(level) * wf::kEps);
    }
}

TEST(WindowFits, DriftFailsWhenQuartilesCoincide) {
    const std::vector<double> x = {1.0, 1.0, 1.0, 1.0, 1.0, 2.0, 3.0, 1.0, 1.0};
    std::vector<double> levels;
    const wf::Drift drift = wf::drift_fit(x.data(), x.size(), levels);
    EXPECT_FALSE(drift.fitted);
    EXPECT_FALSE(drift.deferred);
    const wf::Answer root = wf::largest_fixed_point(drift);
    EXPECT_TRUE(std::isnan(root.value));
    EXPECT_FALSE(root.deferred);
}

TEST(WindowFits, LargestFixedPointOfKnownQuadratics) {
    // (a, b, c) -> largest real part of the roots
    const struct {
        double a, b, c, expected;
    } cases[] = {
        {1.0, -3.0, 2.0, 2.0},  // roots 1 and 2
        {-1.0, 0.0, 4.0, 2.0},  // roots -2 and 2
        {1.0, 2.0, 5.0, -1.0},  // roots -1 +- 2i
        {2.0, -4.0, 0.0, 2.0},  // a root at zero and 2
        {0.0, 2.0, -6.0, 3.0},  // a line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        wf::Drift drift;  // centred on zero, in the window's units
        drift.fitted = true;
        drift.centred[0] = drift.rough[0] = c.a;
        drift.centred[1] = drift.rough[1] = c.b;
        drift.centred[2] = drift.rough[2] = c.c;
        const wf::Answer root = wf::largest_fixed_point(drift);
        ASSERT_FALSE(root.deferred);
        EXPECT_NEAR(root.value, c.expected, 1e-15);
    }
}

// engine/tests/reducers/reducers_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tse/reducers/distance.h"
#include "tse/reducers/math.h"

namespace {

using namespace tse;

TEST(Convolution, FftAndDirectPathsAgree) {
    std::mt19937_64 gen(7);
    std::normal_distribution<double> normal;
    for (auto [n, m] : {std::pair{70, 65}, std::pair{200, 3}, std::pair{129, 257}}) {
        std::vector<double> a(n), b(m);
        for (double &v : a) v = normal(gen);
        for (double &v : b) v = normal(gen);
        const auto fast = reducers::math::convolve_full(a, b);
        ASSERT_EQ(fast.size(), a.size() + b.size() - 1);
        for (std::size_t k = 0; k < fast.size(); ++k) {
            double direct = 0.0;
            // k >= i has to be tested first: the indices are unsigned, so k - i would wrap around.
            for (std::size_t i = 0; i < a.size(); ++i)
                if (k >= i && k - i < b.size()) direct += a[i] * b[k - i];
            EXPECT_NEAR(fast[k], direct, 1e-9) << n << "x" << m << " at " << k;
        }
    }
}

TEST(Dtw, BandsOnlyRaiseTheCostAndAnEmptyBandHasNoPath) {
    std::vector<double> a{0, 1, 3, 2, 5, 4, 6}, b{0, 2, 2, 5, 6};
    const auto cost = [&](std::size_t i, std::size_t j) { return std::fabs(a[i] - b[j]); };
    // With every cell allowed this is the cheapest path of all, the lower limit for each band
    // below.
    const double full = reducers::distance::dtw_cost(a.size(), b.size(), cost,
                                                     [](std::size_t, std::size_t) { return true; });
    double previous = full;
    // The radii shrink, so each band lies inside the one before and offers no new path; its cost
    // can only stay or rise, apart from rounding.
    for (int r : {6, 3, 2, 1}) {
        const double banded = reducers::distance::dtw_cost(
            a.size(), b.size(), cost, [&](std::size_t i, std::size_t j) {
                // Scales j by 7 / 5 so the band follows the diagonal of the oblong table: j = 4
                // maps to 5.6, and r = 1 allows i = 5 and 6.
                return std::fabs(double(i) - double(j) * a.size() / b.size()) <= r;
            });
        EXPECT_GE(banded, previous - 1e-12) << r;
        previous = banded;
    }
    // Only cells with i == j are open, so the end cell (6, 4) cannot be reached.
    EXPECT_TRUE(std::isinf(reducers::distance::dtw_cost(
        a.size(), b.size(), cost, [](std::size_t i, std::size_t j) { return i == j; })));
}

}  // namespace

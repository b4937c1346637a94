// kernels/tests/window_spread_test.cc
#include "window_spread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "window_batch.h"

namespace ws = tse_kernels::window_spread;
using tse_kernels::window_covariance::kDirectLength;
using tse_kernels::window_covariance::LagProducts;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// The values of one registry feature for one window, and whether it was left to the per-call
// function.
std::vector<double> feature_of(const std::string &name, const std::vector<double> &x,
                               bool *deferred = nullptr) {
    const auto plan = tse_kernels::plan_window_features({name}, {});
    std::vector<double> out(tse_kernels::row_width(plan, x.size(), 1));
    const auto cells =
        tse_kernels::compute_window_features(x.data(), 1, x.size(), 1, plan, 1, out.data());
    if (deferred) *deferred = !cells.empty();
    return out;
}

double single(const std::string &name, const std::vector<double> &x) {
    return feature_of(name, x).at(0);
}

std::vector<double> ramp(std::size_t n) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i);
    return x;
}

}  // namespace

TEST(WindowSpread, NearestPercentileRoundsHalfToEven) {
    const std::vector<double> five = {0.0, 1.0, 2.0, 3.0, 4.0};
    // positions 4 * q: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(ws::nearest_percentile(five.data(), 5, 12.5), 0.0);
    EXPECT_EQ(ws::nearest_percentile(five.data(), 5, 37.5), 2.0);
    EXPECT_EQ(ws::nearest_percentile(five.data(), 5, 62.5), 2.0);
    EXPECT_EQ(ws::nearest_percentile(five.data(), 5, 87.5), 4.0);
    const auto ten = ramp(10);
    // 9 * 0.05 = 0.45 -> 0, 9 * 0.95 = 8.55 -> 9, 9 * 0.325 = 2.925 -> 3
    EXPECT_EQ(ws::nearest_percentile(ten.data(), 10, 5.0), 0.0);
    EXPECT_EQ(ws::nearest_percentile(ten.data(), 10, 95.0), 9.0);
    EXPECT_EQ(ws::nearest_percentile(ten.data(), 10, 32.5), 3.0);
}

TEST(WindowSpread, FluxRatiosOfHandWorkedWindows) {
    // the squares of 0..10 (positions 10 q): 5-95 band 0..100 (0.5 -> 0, 9.5 -> 10), 40-60
    // band 16..36, 25-75 band 4..64 (2.5 -> 2, 7.5 -> 8); median 25
    std::vector<double> squares;
    for (int i = 10; i >= 0; --i) squares.push_back(i * i);
    EXPECT_DOUBLE_EQ(single("flux_percentile_ratio_mid20", squares), (36.0 - 16.0) / (100.0 - 0.0));
    EXPECT_DOUBLE_EQ(single("flux_percentile_ratio_mid50", squares), (64.0 - 4.0) / 100.0);
    EXPECT_DOUBLE_EQ(single("percent_difference_flux_percentile", squares), 100.0 / 25.0);
    // a window flat within its 5-95 band divides zero by zero
    EXPECT_TRUE(std::isnan(single("flux_percentile_ratio_mid80", {2.0, 2.0, 2.0, 2.0})));
}

TEST(WindowSpread, AmplitudeTakesTheMediansOfAtLeastOneTwentiethAtEachEnd) {
    // 21 values: two at each end, (median(361, 400) - median(0, 1)) / 2; 20 values: one
    std::vector<double> squares;
    for (int i = 0; i < 21; ++i) squares.push_back(i * i);
    EXPECT_EQ(single("amplitude", squares), (380.5 - 0.5) / 2.0);
    squares.pop_back();
    EXPECT_EQ(single("amplitude", squares), 361.0 / 2.0);
    EXPECT_EQ(single("amplitude", {5.0, -1.0, 3.0, 2.0}), 3.0);
}

TEST(WindowSpread, MediansAroundAZeroMedian) {
    // the median of -0.0 is 0.0, so the amplitude over it is +inf
    EXPECT_EQ(single("percent_amplitude", {-0.0, 2.0, -0.0, 1.0, -0.0}), kInf);
    EXPECT_EQ(single("percent_amplitude", {1.0, 4.0, 2.0, 3.0}), 1.5 / 2.5);
    EXPECT_EQ(single("percent_amplitude", {-1.0, -2.0, -3.0, -4.0, 0.0}), -1.0);
    struct Case {
        std::vector<double> x;
        double abs_dev;
    };
    for (const Case &c : {Case{{1.0, 2.0, 3.0, 4.0, 100.0}, 1.0}, Case{{10.0, 1.0, 4.0, 2.0}, 1.5},
                          Case{{7.0, 7.0, 7.0, 7.0}, 0.0}}) {
        SCOPED_TRACE(c.x.size());
        EXPECT_EQ(single("median_abs_dev", c.x), c.abs_dev);
    }
}

TEST(WindowSpread, MedianBufferLeavesOutItsBounds) {
    // median 5, a tenth of the range 1: 4 and 6 lie on the bounds
    EXPECT_EQ(single("median_buffer_range_percentage", {10.0, 4.0, 5.0, 6.0, 0.0}), 0.2);
    EXPECT_EQ(single("median_buffer_range_percentage", {3.0, 3.0, 3.0, 3.0}), 0.0);
}

TEST(WindowSpread, PairSlopeTrendCountsFlatStepsAsFalling) {
    struct Case {
        std::vector<double> x;
        double balance;
    };
    for (const Case &c : {
             Case{{9.0, 1.0, 2.0, 3.0}, 0.0},  // one value: no step
             Case{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 3.0}, 0.5},
             Case{{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0}, -0.5},
             // nine values: the last two, one step
             Case{{0.0, 9.0, 0.0, 9.0, 0.0, 9.0, 0.0, 1.0, 0.0}, -0.5},
         }) {
        SCOPED_TRACE(c.x.size());
        EXPECT_EQ(single("pair_slope_trend", c.x), c.balance);
    }
}

TEST(WindowSpread, MomentFeaturesOfHandWorkedWindows) {
    // 1 2 3 4: deviations -1.5 -0.5 0.5 1.5, variance 1.25, running sums -1.5 -2 -1.5 0
    const std::vector<double> x = {1.0, 2.0, 3.0, 4.0};
    EXPECT_DOUBLE_EQ(single("rate_of_cumulative_sum", x), 2.0 / (4.0 * std::sqrt(1.25)));
    EXPECT_DOUBLE_EQ(single("mean_variance", x), std::sqrt(1.25) / 2.5);
    // sum z^4 = (2 * 1.5^4 + 2 * 0.5^4) / 1.25^2 = 6.56; corrections 20 / 6 and 27 / 2
    EXPECT_NEAR(single("small_kurtosis", x), 6.56 * 20.0 / 6.0 - 13.5, 1e-13);
    // a flat window: zero over zero, or any deviation over a zero spread
    const std::vector<double> flat = {3.0, 3.0, 3.0, 3.0};
    EXPECT_TRUE(std::isnan(single("rate_of_cumulative_sum", flat)));
    EXPECT_EQ(single("mean_variance", flat), 0.0);
    EXPECT_TRUE(std::isnan(single("small_kurtosis", flat)));
    EXPECT_EQ(single("mean_variance", {-1.0, 1.0, -2.0, 2.0}), kInf);
}

TEST(WindowSpread, AutocorrelationLengthOfHandWorkedWindows) {
    // 3 2 1 0 -1 -2 -3: sum of squares 28, lag products 16 (0.57) then 5 (0.18)
    EXPECT_EQ(single("autocor_length", {3.0, 2.0, 1.0, 0.0, -1.0, -2.0, -3.0}), 2.0);
    // a flat window: every ratio 0 / 0, none below
    EXPECT_EQ(single("autocor_length", {4.0, 4.0, 4.0, 4.0}), 1.0);
    // a ramp falls below 1 / e near lag 0.22 n: within the first 100 lags for 455 values
    // (directly and through the transform), beyond them for 460, which gives 1
    struct Case {
        std::size_t n;
        double lag;
    };
    for (const Case &c : {Case{100, 22.0}, Case{300, 66.0}, Case{455, 99.0}, Case{460, 1.0}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(single("autocor_length", ramp(c.n)), c.lag);
    }
}

TEST(WindowSpread, AutocorrelationLengthLeavesUndecidableWindows) {
    LagProducts products;
    bool deferred = false;
    // d = 1, t, 0, 0 with t / (1 + t^2) = 1 / e to the last bits: rounding decides
    const double c = std::exp(-1.0);
    const std::vector<double> tie = {1.0, (1.0 - std::sqrt(1.0 - 4.0 * c * c)) / (2.0 * c), 0.0,
                                     0.0};
    products.reset(tie.data(), tie.size());
    EXPECT_TRUE(std::isnan(ws::autocorrelation_length(products, tie.size(), deferred)));
    EXPECT_TRUE(deferred);
    // sums of squares beyond the double range
    deferred = false;
    const std::vector<double> huge = {1e160, -1e160, 1e160, -1e160};
    products.reset(huge.data(), huge.size());
    EXPECT_TRUE(std::isnan(ws::autocorrelation_length(products, huge.size(), deferred)));
    EXPECT_TRUE(deferred);
    // and the cell reaches the batch's list
    feature_of("autocor_length", {1e160, -1e160, 1e160, -1e160}, &deferred);
    EXPECT_TRUE(deferred);
    feature_of("autocor_length", {1.0, -1.0, 1.0, -1.0}, &deferred);
    EXPECT_FALSE(deferred);
}

TEST(WindowSpread, AutocovarianceOfAHandWorkedWindow) {
    // deviations -1.5 -0.5 0.5 1.5: lag sums 5, 1.25, -1.5, -2.25, over 4
    const auto acov = feature_of("auto_covariance", {1.0, 2.0, 3.0, 4.0});
    const std::vector<double> expected = {1.25, 0.3125, -0.375, -0.5625};
    EXPECT_EQ(acov, expected);
}

TEST(WindowSpread, TransformedLagProductsEqualTheDirectSums) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (std::size_t n : {kDirectLength + 1, std::size_t{300}, std::size_t{1024}}) {
        SCOPED_TRACE(n);
        std::vector<double> d(n);
        double level = 0.0;
        for (double &v : d) v = level += normal(rng);  // a random walk: large, slow products
        LagProducts products;
        products.reset(d.data(), n);
        const long double energy = tse_kernels::window_dependence::lagged_dot(d.data(), n, 0);
        for (std::size_t lag = 0; lag < n; ++lag) {
            const long double direct = tse_kernels::window_dependence::lagged_dot(d.data(), n, lag);
            ASSERT_LE(std::fabs(static_cast<double>(products(lag) - direct)), 1e-14 * energy)
                << lag;
        }
    }
}

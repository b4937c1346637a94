// kernels/tests/window_shape_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "log_normal_cdf.h"
#include "window_batch.h"
#include "window_select.h"

namespace {

struct Answer {
    std::vector<double> values;
    std::vector<tse_kernels::DeferredCell> deferred;
};

// Every shape feature of one window, by name.
Answer shape_of(const std::vector<double> &window, const std::vector<std::string> &names) {
    const auto plan = tse_kernels::plan_window_features(names, {});
    Answer answer;
    answer.values.resize(tse_kernels::row_width(plan, window.size(), 1));
    answer.deferred = tse_kernels::compute_window_features(window.data(), 1, window.size(), 1, plan,
                                                           1, answer.values.data());
    return answer;
}

double feature(const std::vector<double> &window, const std::string &name) {
    return shape_of(window, {name}).values[0];
}

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void expect_same(double got, double expected, double relative) {
    if (std::isnan(expected) || std::isinf(expected)) {
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(got) : got == expected) << got;
    } else {
        EXPECT_NEAR(got, expected, relative * std::fabs(expected)) << got;
    }
}

}  // namespace

TEST(WindowShape, HandWorkedWindows) {
    // mean 5, population deviation 2, median 4.5, quartiles 4 and 5.5
    const std::vector<double> classic = {2, 4, 4, 4, 5, 5, 7, 9};
    const std::vector<double> flat(6, 3.0);
    const std::vector<double> centred = {-1.0, 1.0, -1.0, 1.0};
    // ten values: the trimmed mean drops one at each end
    const std::vector<double> tails = {100, 1, 2, 3, 4, 5, 6, 7, 8, -100};
    // seventeen zeros and a run of three tens: one run of three strictly beyond two deviations
    std::vector<double> burst(20, 0.0);
    burst[17] = burst[18] = burst[19] = 10.0;
    const struct {
        const std::vector<double> *window;
        const char *name;
        double expected;
    } cases[] = {
        {&classic, "burstiness", (0.4 - 1.0) / (0.4 + 1.0)},
        {&classic, "improved_burstiness", (3.0 * 0.4 - std::sqrt(7.0)) / (0.4 + std::sqrt(7.0))},
        {&classic, "pearson_skewness", (15.0 - 4.5) / 2.0},
        {&classic, "bowley_skewness", (5.5 + 4.0 - 9.0) / 1.5},
        // the 3rd and 97th percentiles keep only the extremes in the tails: 2 + 9 - 2 * 4.5
        {&classic, "g_skew", 2.0},
        {&classic, "moments", 0.0},
        {&classic, "mean_abs_dev", 12.0 / 8.0},
        // 90th percentile of the absolute deviations {0, 0, 1, 1, 1, 2, 3, 4} is 3.3
        {&classic, "p_left", 3.3 / 2.0},
        // strictly between the 2nd (2.28) and 98th (8.72) percentiles: 4, 4, 4, 5, 5, 7
        {&classic, "mean_outlier_test", 29.0 / 6.0},
        {&classic, "std_outlier_test", std::sqrt(41.0 / 36.0) / 2.0},
        {&classic, "outlier_segment_count", 0.0},
        {&classic, "trimmed_mean", 5.0},
        // scipy.stats.anderson's statistic 0.4322701397140847 on the logistic curve
        {&classic, "anderson_darling", 0.789630797509161},
        // a flat window has no deviation
        {&flat, "burstiness", -1.0},
        {&flat, "pearson_skewness", kInf},
        {&flat, "bowley_skewness", kNan},
        {&flat, "moments", kNan},
        {&flat, "p_left", kNan},
        {&flat, "mean_outlier_test", kNan},
        {&flat, "std_outlier_test", kNan},
        {&flat, "anderson_darling", kNan},
        {&flat, "g_skew", 0.0},
        {&flat, "trimmed_mean", 3.0},
        {&flat, "mean_abs_dev", 0.0},
        // a zero mean
        {&centred, "burstiness", kNan},
        {&centred, "improved_burstiness", kNan},
        {&tails, "trimmed_mean", 4.5},
        {&burst, "outlier_segment_count", 1.0 / 18.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expect_same(feature(*c.window, c.name), c.expected, 1e-14);
    }
}

TEST(WindowShape, OutlierSegmentsOverlap) {
    // a run of four values beyond the band holds two runs of three
    std::vector<double> x(30, 0.0);
    for (std::size_t i = 10; i < 14; ++i) x[i] = 10.0;
    EXPECT_DOUBLE_EQ(feature(x, "outlier_segment_count"), 2.0 / 28.0);
    x[12] = 0.0;  // two runs of two: none
    EXPECT_EQ(feature(x, "outlier_segment_count"), 0.0);
}

TEST(WindowShape, HistogramModeOfHandWorkedWindows) {
    const struct {
        std::vector<double> window;
        double expected;
    } cases[] = {
        // widths: Freedman-Diaconis 1.5, Sturges 1.75; five bins from 2 by 1.4, the second fullest
        {{2, 4, 4, 4, 5, 5, 7, 9}, (3.4 + 4.8) / 2.0},
        // Sturges width 1: bins [1, 2), [2, 3), [3, 4] and the last one closed
        {{4, 2, 3, 1}, 3.5},
        // three bins of a third: the outer two tie, the mean of their centres
        {{0, 1, 1, 0}, 0.5},
        // a flat window takes one bin a unit wide around its value
        {{3, 3, 3, 3}, 3.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window[0]);
        const Answer answer = shape_of(c.window, {"histogram_mode"});
        EXPECT_NEAR(answer.values[0], c.expected, 1e-15);
        EXPECT_TRUE(answer.deferred.empty());
    }
}

TEST(WindowShape, HistogramsNumpyCannotBuildAreLeftToThePerCallFunction) {
    const double big = std::numeric_limits<double>::max();
    const std::vector<std::vector<double>> windows = {
        // half a unit moves no edge of so large a value: numpy fails on the empty range
        std::vector<double>(4, std::ldexp(1.0, 60)),
        // the range overflows: numpy's bin count is infinite
        {big, -big, 0.5 * big, 1.0},
        // an interquartile range far below the full range: over four million bins
        {0.0, 0.0, 0.0, 1e-9, 1e-9, 1e-9, 1.0, 0.0},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window[0]);
        const Answer answer = shape_of(window, {"burstiness", "histogram_mode"});
        EXPECT_TRUE(std::isnan(answer.values[1]));
        ASSERT_EQ(answer.deferred.size(), 1u);
        EXPECT_EQ(answer.deferred[0].feature, 1u);
    }
}

TEST(WindowShape, QuantileLevelsSitWhereNumpyPutsThem) {
    // numpy.quantile(numpy.arange(n), q): the level at (n - 1) q, rounded once
    const std::vector<double> five = {0, 1, 2, 3, 4}, seven = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(tse_kernels::window_numeric::sorted_quantile(five.data(), 5, 0.9), 3.6);
    EXPECT_EQ(tse_kernels::window_numeric::sorted_quantile(seven.data(), 7, 0.9), 5.4);
}

TEST(WindowShape, LogNormalCdfAgreesWithScipyInBothTails) {
    // scipy.special.log_ndtr
    const struct {
        double x, expected;
    } cases[] = {
        {-40.0, -804.6084420137539},    {-38.0, -726.5572160188201},
        {-30.0, -454.32124395634327},   {-5.0, -15.064998393988727},
        {-1.5, -2.7059444008238898},    {-1.0, -1.841021645009264},
        {-0.5, -1.175911761593619},     {0.0, -0.6931471805599453},
        {1.0, -0.17275377902344985},    {5.0, -2.8665161296376305e-07},
        {10.0, -7.619853024160473e-24}, {-0.3, -0.9621028181688499},
        {0.3, -0.4814101615884816},     {3.0, -0.001350809964748193},
        {-8.2, -36.657428601438674},    {8.2, -1.2019351542735735e-16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        const auto logs = tse_kernels::log_normal_tails(std::fabs(c.x));
        const double got = c.x < 0.0 ? logs.tail : logs.body;
        EXPECT_NEAR(got, c.expected, 1e-14 * std::fabs(c.expected));
    }
}

TEST(WindowShape, LogNormalCdfProductAgreesWithScipy) {
    // scipy.special.log_ndtr(x) + log_ndtr(y): products near 1, in a far tail and across sides
    const struct {
        double x, y, expected;
    } cases[] = {
        {3.0, 3.0, -0.002701619929496386}, {8.2, 5.0, -2.8665161308395655e-07},
        {-5.0, 1.0, -15.237752173012177},  {0.3, 0.3, -0.9628203231769632},
        {-8.2, -0.3, -37.619531419607526}, {2.0, -1.0, -1.8640345543382275},
    };
    const auto tail = [](double x) { return std::erfc(std::fabs(x) / std::sqrt(2.0)) / 2.0; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        const double got =
            tse_kernels::log_normal_cdf_product(tail(c.x), c.x >= 0.0, tail(c.y), c.y >= 0.0);
        EXPECT_NEAR(got, c.expected, 1e-14 * std::fabs(c.expected));
    }
}

TEST(WindowSelect, LeavesTheValuesInNumpysPartitionOrder) {
    // numpy.partition(values, (first, last)), covering the selection sort for low ranks, the
    // maximum scan for the last rank and median-of-3 quickselect with its pivot stack
    const struct {
        std::vector<double> values;
        std::size_t first, last;
        std::vector<double> expected;
    } cases[] = {
        {{5, 1, 4, 2, 3, 0, 6}, 0, 6, {0, 1, 4, 2, 3, 5, 6}},
        {{6, 18, 7, 10, 2, 11, 0, 17, 19, 16, 9, 12, 5, 15, 13, 14, 3, 4, 8, 1},
         2,
         17,
         {0, 1, 2, 5, 10, 11, 6, 8, 4, 3, 9, 7, 12, 13, 15, 14, 16, 17, 18, 19}},
        {{20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
          0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         4,
         35,
         {0,  1,  2,  3,  4,  5,  7,  6,  8,  10, 9,  11, 17, 19, 12, 13, 14, 15, 16, 18,
          20, 29, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
        {{8, 5, 6, 8, 5, 6, 7, 2, 0, 2, 2, 7, 8, 0, 4, 7, 1,
          7, 1, 4, 7, 2, 3, 2, 6, 2, 8, 4, 4, 4, 5, 4, 4},
         3,
         29,
         {0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4, 3, 4, 4, 4, 4,
          5, 6, 6, 5, 4, 5, 6, 7, 7, 7, 7, 7, 8, 8, 8, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.values.size());
        std::vector<double> v = c.values;
        tse_kernels::window_select::partition_two(v.data(), v.size(), c.first, c.last);
        EXPECT_EQ(v, c.expected);
    }
}

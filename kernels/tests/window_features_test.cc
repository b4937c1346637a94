// kernels/tests/window_features_test.cc
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "window_batch.h"

using tse_kernels::compute_window_features;
using tse_kernels::plan_window_features;
using tse_kernels::row_width;
namespace wn = tse_kernels::window_numeric;

namespace {

// Runs names through planning, sizing and computing, and hands back the flat table: one row per
// window, with each column's block of features in turn. What compute_window_features returns is
// dropped here, so tests that care about deferred cells must call it directly.
std::vector<double> table_of(const std::vector<double> &windows, std::size_t n_windows,
                             std::size_t length, std::size_t columns,
                             const std::vector<std::string> &functions,
                             const std::vector<std::string> &aggregations, unsigned threads = 1) {
    const auto plan = plan_window_features(functions, aggregations);
    // row_width already covers all columns, so only the window count is multiplied in. The buffer
    // starts at zero, which means a feature that wrote nothing would pass wherever 0 is expected;
    // the sentinel test below closes that gap.
    std::vector<double> out(n_windows * row_width(plan, length, columns));
    compute_window_features(windows.data(), n_windows, length, columns, plan, threads, out.data());
    return out;
}

}  // namespace

TEST(WindowNumeric, PairwiseSumEqualsTheExactSumOfExactlyRepresentableTerms) {
    // multiples of 1/8 below 2^40 add without rounding in any order
    std::mt19937_64 rng(5);
    // The lengths fall just below, on and just above 8 and 128, so a slip at either boundary shows
    // up.
    for (std::size_t n : {1, 7, 8, 9, 127, 128, 129, 300, 1000}) {
        SCOPED_TRACE(n);
        std::vector<double> v(n);
        long double exact = 0.0L;
        for (double &x : v) {
            // The remainder is unsigned, so it is cast to long before 50000 is taken away;
            // otherwise small draws would wrap to huge values. The terms run from -6250 to
            // 6249.875 in steps of 1/8.
            x = static_cast<double>(static_cast<long>(rng() % 100000) - 50000) / 8.0;
            exact += x;
        }
        // Exact equality is fair: even 1000 such terms stay within 6.25 million in size, so the
        // total is a double and the cast from long double loses nothing.
        EXPECT_EQ(wn::pairwise_sum(v.data(), n), static_cast<double>(exact));
    }
}

TEST(WindowNumeric, LinearQuantileOfHandWorkedCases) {
    const std::vector<double> sorted = {1.0, 2.0, 3.0, 4.0};
    // The level sits at index (n - 1) q: 3 * 0.25 = 0.75, three quarters of the way from 1 to 2,
    // hence 1.75.
    EXPECT_DOUBLE_EQ(wn::sorted_quantile(sorted.data(), 4, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(wn::sorted_quantile(sorted.data(), 4, 0.75), 3.25);
    EXPECT_DOUBLE_EQ(wn::sorted_quantile(sorted.data(), 4, 0.5), 2.5);
    // Index 3 is the last value, so there is no upper neighbour to interpolate with.
    EXPECT_DOUBLE_EQ(wn::sorted_quantile(sorted.data(), 4, 1.0), 4.0);
    EXPECT_DOUBLE_EQ(wn::sorted_quantile(sorted.data(), 4, 0.0), 1.0);
}

TEST(WindowNumeric, SelectMedianIsTheSortedMedianOfAnyOrder) {
    // a small pool, so that values tie often and -0.0 meets 0.0 in the middle
    const double pool[] = {-1.0, -0.0, 0.0, 1.0, 2.0};
    std::mt19937_64 rng(7);
    for (std::size_t n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<double> v(n);
            for (double &x : v) x = pool[rng() % 5];
            // The sorted copy is taken before select_median gets mutable access to v, so the
            // expected value does not depend on what it does to the order.
            std::vector<double> sorted = v;
            std::sort(sorted.begin(), sorted.end());
            const double got = wn::select_median(v.data(), n);
            // Equality treats -0.0 and 0.0 as the same, so the sign of a zero median needs the
            // check that follows.
            EXPECT_EQ(got, wn::sorted_median(sorted.data(), n));
            EXPECT_FALSE(got == 0.0 && std::signbit(got));  // a zero median is +0.0
        }
    }
    EXPECT_TRUE(std::isnan(wn::select_median(nullptr, 0)));
}

TEST(WindowNumeric, HaarStepRepeatsTheLastValueOfAnOddLength) {
    const double c = std::sqrt(0.5);
    const std::vector<double> x = {1.0, 2.0, 5.0};
    std::vector<double> approx, detail;
    wn::haar_step(x.data(), x.size(), approx, detail);
    ASSERT_EQ(approx.size(), 2u);
    // With c = sqrt(1/2), the pair (1, 2) gives the sum 3c and the difference 1 - 2 times c. The
    // lone 5 is paired with itself, giving 10c and a difference of exactly 0.
    EXPECT_NEAR(approx[0], 3.0 * c, 1e-15);
    EXPECT_NEAR(detail[0], -c, 1e-15);
    EXPECT_NEAR(approx[1], 10.0 * c, 1e-14);
    EXPECT_EQ(detail[1], 0.0);
}

TEST(WindowNumeric, EntropyOfValueFrequencies) {
    std::vector<double> terms;
    const std::vector<double> sorted = {1.0, 2.0, 3.0, 3.0};
    // One value has frequency 1/2 and two have 1/4 each, which comes to 1.5 ln 2. The later cases
    // are built to have the same frequencies, so they share this answer.
    const double expected = -(0.5 * std::log(0.5) + 2 * 0.25 * std::log(0.25));
    EXPECT_NEAR(wn::sorted_value_entropy(sorted.data(), sorted.size(), 0, terms), expected, 1e-15);
    const std::vector<double> flat = {2.0, 2.0, 2.0};
    // A single distinct value has frequency 1, whose logarithm is exactly 0, so no tolerance is
    // needed.
    EXPECT_EQ(wn::sorted_value_entropy(flat.data(), flat.size(), 0, terms), 0.0);
    // NaN equals nothing: each is a value of its own, seen once
    const std::vector<double> ones = {1.0, 1.0};
    // The third argument counts NaNs that are not in the sorted array. Two ones and two NaNs make
    // four values: frequencies 2/4, 1/4 and 1/4.
    EXPECT_NEAR(wn::sorted_value_entropy(ones.data(), ones.size(), 2, terms), expected, 1e-15);
    // -0.0 and 0.0 are one value
    const std::vector<double> zeros = {-0.0, 0.0, 5.0, 6.0};
    EXPECT_NEAR(wn::sorted_value_entropy(zeros.data(), zeros.size(), 0, terms), expected, 1e-15);
}

TEST(WindowFeatures, HandWorkedWindow) {
    const std::vector<double> window = {1.0, 2.0, 4.0, 3.0};
    const auto row =
        table_of(window, 1, 4, 1,
                 {"quantile_25", "quantile_75", "quantile_range", "rate_of_change", "sum_of_change",
                  "absoluate_sum_of_change", "trend_slop", "abs_energy", "mean_abs_change",
                  "mean_change", "mean_second_derivate_central", "count_above_mean",
                  "count_below_mean", "last_location_of_maximum", "first_location_of_maximum",
                  "corr_coefficient", "fft_coefficient_real"},
                 {"mean", "max", "min", "median", "sum", "std", "var", "skew", "kurt", "count"});
    // Values follow the order of the names, functions before aggregations. The slope is 4 / 5 =
    // 0.8 from centred products; the maximum at index 2 of 4 gives a last location of 3/4 and a
    // first of 2/4. The transform takes three places (10, 1 - 4 = -3, 1 - 2 + 4 - 3 = 0), so 16 +
    // 3 + 10 = 29 values. The variance here is the sample one, 5 / 3.
    const std::vector<double> expected = {
        1.75,      3.25, 1.5,       0.5,       2.0,  4.0,
        0.8,       30.0, 4.0 / 3.0, 2.0 / 3.0, -0.5, 2.0,
        2.0,       0.75, 0.5,       0.8,       10.0, -3.0,
        0.0,  // registry features, the Fourier transform last
        2.5,       4.0,  1.0,       2.5,       10.0, std::sqrt(5.0 / 3.0),
        5.0 / 3.0, 0.0,  -1.2,      4.0};
    ASSERT_EQ(row.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(row[i], expected[i], 1e-14);
    }
}

TEST(WindowFeatures, HandWorkedCountsRunsAndTransforms) {
    const double s = std::sqrt(1.25);  // population deviation of 1, 2, 4, 3
    const auto row = table_of(
        {1.0, 2.0, 4.0, 3.0}, 1, 4, 1,
        {"normalised_count_above_mean", "normalised_count_below_mean", "ratio_beyond_r_sigma",
         "large_standard_deviation", "longest_strike_below_mean", "longest_strike_above_mean",
         "count_nan", "cumsum", "differencing", "z_score", "identity"},
        {});
    // Seven single values come first, then four running sums, three differences (one fewer than
    // the window), four z-scores and the four values themselves, 22 in all. A wrong width for
    // differencing would shift everything after it.
    const std::vector<double> expected = {
        0.5, 0.5, 0.0,  0.0,      2.0,      2.0,     0.0,     1.0, 3.0, 7.0, 10.0,
        1.0, 2.0, -1.0, -1.5 / s, -0.5 / s, 1.5 / s, 0.5 / s, 1.0, 2.0, 4.0, 3.0};
    ASSERT_EQ(row.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(row[i], expected[i], 1e-14);
    }
    // With zero deviation each score is 0 / 0, so the whole row is NaN rather than zeros.
    const auto flat = table_of(std::vector<double>(4, 2.0), 1, 4, 1, {"z_score"}, {});
    for (double v : flat) EXPECT_TRUE(std::isnan(v));
}

TEST(WindowFeatures, HaarBandsDeepestApproximationFirst) {
    const double c = std::sqrt(0.5);
    const auto row = table_of({1.0, 2.0, 4.0, 3.0}, 1, 4, 1, {"wavelet_feature_haar"}, {});
    // Three bands of twelve values. The first step turns 1, 2, 4, 3 into sums 3c, 7c and details
    // -c, c; the second turns the sums into 10 c * c = 5 and -4 c * c = -2.
    ASSERT_EQ(row.size(), 36u);
    // approximation [5], detail [-2], then detail [-c, c]
    const std::vector<double> approximation = {0, 0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 5};
    // The last entry is a root mean square, so it is 2 although the band's only value is -2.
    const std::vector<double> coarse = {0, 0, 0, -2, -2, -2, -2, -2, -2, 0, 0, 2};
    // Two distinct values give entropy ln 2. Percentiles interpolate between -c and c: the 5th is
    // -c + 0.05 * 2c = -0.9c, and the 25th is -0.5c.
    const std::vector<double> fine = {std::log(2.0), 1, 1, -0.9 * c, -0.5 * c, 0.5 * c,
                                      0.9 * c,       0, 0, c,        0.5,      c};
    std::vector<double> expected = approximation;
    expected.insert(expected.end(), coarse.begin(), coarse.end());
    expected.insert(expected.end(), fine.begin(), fine.end());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(row[i], expected[i], 1e-14);
    }
}

TEST(WindowFeatures, HaarBandsOfValuesNearTheDoubleRangeSkipTheirNan) {
    // The sums overflow: approximation [nan], details [inf] and [0, 0]. Percentiles of [inf]
    // interpolate inf with itself, which numpy leaves NaN.
    const double big = std::numeric_limits<double>::max(), nan = std::nan(""), inf = HUGE_VAL;
    // First sums are inf and -inf, while equal neighbours give details of 0. The second step then
    // gives inf - inf = NaN as approximation and inf as detail.
    const auto row = table_of({big, big, -big, -big}, 1, 4, 1, {"wavelet_feature_haar"}, {});
    const std::vector<double> expected = {
        0, 0, 0, nan, nan, nan, nan, nan, nan, nan, nan, nan,  // no finite value to count
        0, 0, 0, nan, nan, nan, nan, nan, inf, nan, nan, inf,  //
        0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0};
    ASSERT_EQ(row.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // NaN never equals itself, so it needs its own check. The rest are compared exactly,
        // because a tolerance would have to be applied to inf - inf.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(row[i]));
        } else {
            EXPECT_EQ(row[i], expected[i]);
        }
    }
}

TEST(WindowFeatures, APollThatThrowsStopsTheBatch) {
    const std::size_t n_windows = 1000, length = 256;
    std::vector<double> windows(n_windows * length);
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i] = static_cast<double>(i % 97);
    const auto plan = plan_window_features({}, {"mean"});
    // (threads, poll that throws): the first poll comes before any work; later ones follow
    // the calling thread's blocks, so only one thread makes their number certain
    for (auto [threads, throwing_call] : {std::pair{1u, 1}, {1u, 3}, {3u, 1}}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, call " + std::to_string(throwing_call));
        // The means of these inputs lie between 0 and 96, so -1 marks a window that was not
        // written.
        std::vector<double> out(n_windows, -1.0);
        int calls = 0;
        tse_kernels::Interruption interruption;
        // A zero interval keeps elapsed time from deciding whether a poll happens, which makes the
        // call count repeatable.
        interruption.every = std::chrono::milliseconds(0);
        // The structured binding is copied into a named capture because C++17 lambdas cannot
        // capture bindings directly.
        interruption.poll = [&, throwing = throwing_call] {
            if (++calls == throwing) throw std::runtime_error("stop");
        };
        EXPECT_THROW(compute_window_features(windows.data(), n_windows, length, 1, plan, threads,
                                             out.data(), interruption),
                     std::runtime_error);
        EXPECT_EQ(calls, throwing_call);  // nothing polls once the batch is stopped
        // The first window has a result only if at least one poll passed before the throwing one.
        EXPECT_EQ(out.front() != -1.0, throwing_call > 1);
        // Even when the third poll throws, the batch must end before the last window.
        EXPECT_EQ(out.back(), -1.0);
    }
}

TEST(WindowFeatures, ColumnsFollowOneAnotherAndThreadsChangeNothing) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> normal;
    const std::size_t n_windows = 37, length = 9, columns = 3;
    std::vector<double> windows(n_windows * length * columns);
    for (double &x : windows) x = normal(rng);
    const std::vector<std::string> functions = {"wavelet_feature_haar", "trend_slop",
                                                "fft_coefficient_real", "quantile_25"};
    // The repeated "sum" must get a place of its own; the offsets counted from the end of the
    // block below rely on it.
    const std::vector<std::string> aggregations = {"sum", "kurt", "median", "sum"};
    const auto one = table_of(windows, n_windows, length, columns, functions, aggregations);
    const auto four = table_of(windows, n_windows, length, columns, functions, aggregations, 4);
    // Results must match bit for bit in value, not nearly, so splitting the work may not change
    // the order of any arithmetic.
    EXPECT_EQ(one, four);
    // column 2 of window 5, computed alone, is the third block of that row
    std::vector<double> alone(length);
    // Input runs by window, then time step, then column, so one column is read with a stride of
    // columns. Output instead keeps all features of a column together, which is why the offset
    // below is 2 * width.
    for (std::size_t s = 0; s < length; ++s)
        alone[s] = windows[5 * length * columns + s * columns + 2];
    const auto block = table_of(alone, 1, length, 1, functions, aggregations);
    const std::size_t width = block.size();
    ASSERT_EQ(one.size(), n_windows * columns * width);
    for (std::size_t i = 0; i < width; ++i)
        EXPECT_EQ(one[5 * columns * width + 2 * width + i], block[i]);
    // the quantile and median after the wavelet bands still see the column's own values
    std::vector<double> sorted = alone;
    std::sort(sorted.begin(), sorted.end());
    // The four aggregations end the block, putting the median second from last. quantile_25, the
    // last function, sits just before them at width - 5.
    EXPECT_DOUBLE_EQ(block[width - 2], sorted[4]);  // median of 9 values
    EXPECT_DOUBLE_EQ(block[width - 5], sorted[2]);  // 25% of 9 values: index 2 exactly
}

// Every row of the table is found by its own name and its writer fills exactly the width the
// row gives: no value of the row is left unwritten, none spills into the next feature's.
TEST(WindowFeatures, EveryRowIsPlannedByItsNameAndWritesItsWidth) {
    const std::uint64_t sentinel_bits = 0x7ff4deadbeef0001ULL;  // a NaN no computation gives
    double sentinel;
    // The bits are copied in and later compared as bytes, because == is false for any NaN. A NaN
    // that a feature writes legitimately has other bits and so counts as written.
    std::memcpy(&sentinel, &sentinel_bits, sizeof sentinel);
    auto untouched = [&](double v) { return std::memcmp(&v, &sentinel, sizeof v) == 0; };
    std::mt19937_64 rng(3);
    std::normal_distribution<double> normal;
    for (const auto &row : tse_kernels::kWindowFeatures) {
        SCOPED_TRACE(row.name);
        const bool pandas = row.family == tse_kernels::Family::Pandas;
        // Pandas rows are accepted only through the aggregation list and the others only through
        // the function list, so the family picks the argument.
        const auto plan =
            pandas ? plan_window_features({}, {row.name}) : plan_window_features({row.name}, {});
        ASSERT_EQ(plan.size(), 1u);
        EXPECT_EQ(plan[0].family, row.family);
        EXPECT_EQ(plan[0].member, row.member);
        // Four is the shortest length accepted; the others add odd lengths and a larger power of
        // two, where widths that depend on length differ.
        for (std::size_t length : {4, 5, 16, 33}) {
            SCOPED_TRACE(length);
            // Flat windows can lead to undefined results such as 0 / 0, and those cases must still
            // fill their whole width.
            for (bool flat : {false, true}) {
                std::vector<double> window(length, 1.5);
                if (!flat)
                    for (double &v : window) v = normal(rng);
                const std::size_t width = row_width(plan, length, 1);
                // The extra slot at the end is a guard that must keep the sentinel; it is left out
                // of the count of unwritten values.
                std::vector<double> out(width + 1, sentinel);
                compute_window_features(window.data(), 1, length, 1, plan, 1, out.data());
                EXPECT_EQ(std::count_if(out.begin(), out.end() - 1, untouched), 0);
                EXPECT_TRUE(untouched(out.back()));
            }
        }
    }
}

TEST(WindowFeatures, FlatWindowsGiveZeroMomentsAndSlopes) {
    // 0.1 has no exact double, so the mean of six may differ from it by rounding. That residue
    // must not be divided by itself into a sizeable moment or slope, and a NaN would fail the
    // comparison too.
    const auto row = table_of(std::vector<double>(6, 0.1), 1, 6, 1,
                              {"trend_slop", "corr_coefficient"}, {"skew", "kurt", "std"});
    for (double v : row) EXPECT_NEAR(v, 0.0, 1e-15);
}

TEST(WindowFeatures, RefusesUnknownNamesShortWindowsAndNonFiniteValues) {
    // Both names exist, but each in the other list: "var" is an aggregation and "trend_slop" a
    // function. A name is not looked up across lists.
    EXPECT_THROW(plan_window_features({"var"}, {}), std::invalid_argument);
    EXPECT_THROW(plan_window_features({}, {"trend_slop"}), std::invalid_argument);
    EXPECT_THROW(table_of({1.0, 2.0, 3.0}, 1, 3, 1, {}, {"mean"}), std::invalid_argument);
    // NaN and both infinities are tried, since a check for NaN alone would let the infinities
    // through.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(table_of({1.0, 2.0, bad, 3.0}, 1, 4, 1, {}, {"median"}),
                     std::invalid_argument);
    }
}

TEST(WindowFeatures, NoColumnsOrNoWindowsLeaveNothingToComputeOnAnyThreads) {
    // (windows, columns): the block size was the values per block over the values per window
    const std::size_t shapes[][2] = {{5, 0}, {0, 3}, {0, 0}};
    const auto plan = plan_window_features({"mean_change"}, {"mean"});
    for (const auto &shape : shapes) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(shape[0]) + " windows, " + std::to_string(shape[1]) +
                         " columns, " + std::to_string(threads) + " threads");
            // a table without cells: nothing may be written
            const std::vector<double> values(shape[0] * 8 * shape[1], 1.0);
            // Each shape has a zero factor, so the input is empty too. The null output makes any
            // write fail at once, and the empty result means no cell was deferred.
            EXPECT_TRUE(compute_window_features(values.data(), shape[0], 8, shape[1], plan, threads,
                                                nullptr)
                            .empty());
        }
    }
    // short windows stay refused whatever else is empty
    EXPECT_THROW(compute_window_features(nullptr, 5, 3, 0, plan, 1, nullptr),
                 std::invalid_argument);
}

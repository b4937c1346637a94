// kernels/tests/window_levels_test.cc
#include "window_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "window_batch.h"

namespace wl = tse_kernels::window_level_stats;
namespace wt = tse_kernels::window_transforms;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// EXPECT_EQ that takes NaN as equal to NaN
void expect_values(const std::vector<double> &got, const std::vector<double> &expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << got[i];
        } else {
            EXPECT_DOUBLE_EQ(got[i], expected[i]);
        }
    }
}

}  // namespace

TEST(WindowTransforms, ElementWiseTransformsAtTheEdgesOfTheirDomains) {
    using Transform = void (*)(const double *, std::size_t, double *);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        Transform transform;
        std::vector<double> x, expected;
    } cases[] = {
        // 0 and 1 have infinite logits; beyond them there is none
        {"logit",
         wt::logit,
         {0.0, 1.0, 0.5, 0.8, 2.0, -1.0},
         {-kInf, kInf, 0.0, std::log(4.0), nan, nan}},
        // values at or below the floor take its logarithm: exp of it less 1 is -1
        {"box_cox", wt::box_cox, {1.0, 0.0, -7.0, 3.0}, {0.0, -1.0, -1.0, 2.0}},
        // a zero divisor counts as 1e-20, and the change is clipped at 1e8
        {"relative_differencing",
         wt::relative_differencing,
         {0.0, 2.0, 1.0, -1.0, 0.0},
         {0.0, 1e8, -0.5, -2.0, -1.0}},
        {"anscombe", wt::anscombe, {-0.375, 0.625, 1.875, -1.0}, {0.0, 2.0, 3.0, nan}},
        // clipped short of +-1, so that it stays finite
        {"fisher",
         wt::fisher,
         {0.0, 5.0, -1.0, 1.0},
         {0.0, std::atanh(1.0 - 1e-8), -std::atanh(1.0 - 1e-8), std::atanh(1.0 - 1e-8)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.x.size());
        c.transform(c.x.data(), c.x.size(), out.data());
        expect_values(out, c.expected);
    }
}

TEST(WindowTransforms, QuantizeTakesTheNearestEdgeAndTheSmallerLevelOnTies) {
    const struct {
        std::vector<double> x, expected;
    } cases[] = {
        // edges: 0 up to 2/3 of the way, then 3k/50 - 2; 1 is nearest to the last, 0.94
        {{0.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 49.0}},
        {{1.0, 0.0, 0.0, 0.0}, {49.0, 0.0, 0.0, 0.0}},
        // a flat window: every edge at the value, the first one wins
        {{3.0, 3.0, 3.0, 3.0, 3.0}, {0.0, 0.0, 0.0, 0.0, 0.0}},
        // edges 1 + 4k/50: 1 and 5 sit on edges 0 and 49 (5 nearest to 4.92); 3 on edge 25
        {{5.0, 1.0, 3.0, 2.0, 4.0}, {49.0, 0.0, 25.0, 12.0, 37.0}},
    };
    for (const auto &c : cases) {
        std::vector<double> sorted = c.x, out(c.x.size());
        std::sort(sorted.begin(), sorted.end());
        wt::quantize(c.x.data(), sorted.data(), c.x.size(), out.data());
        EXPECT_EQ(out, c.expected);
    }
    // edges out of order take the full search: from values 1, 0, 0, 0 they fall as 1 - 3k/50
    // down to 0.04 at k = 16, then stay 0
    const std::vector<double> descending = {1.0, 0.0, 0.0, 0.0}, x = {1.0, 0.5, 0.0, 0.95};
    std::vector<double> out(4);
    wt::quantize(x.data(), descending.data(), 4, out.data());
    EXPECT_EQ(out, (std::vector<double>{0.0, 8.0, 17.0, 1.0}));
}

TEST(WindowTransforms, CosineTransformOfHandWorkedWindows) {
    wt::CosineTransform dct;
    // odd length: the middle value has the cosine of k pi / 2
    const std::vector<double> odd = {1.0, 0.0, -1.0};
    std::vector<double> out(3);
    dct.transform(odd.data(), odd.size(), out.data());
    EXPECT_NEAR(out[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(out[1], 2.0 * std::sqrt(3.0));
    EXPECT_NEAR(out[2], 0.0, 1e-15);
    // the same object on another length: twice the sum, then nothing
    const std::vector<double> flat = {1.0, 1.0, 1.0, 1.0};
    out.resize(4);
    dct.transform(flat.data(), flat.size(), out.data());
    EXPECT_EQ(out[0], 8.0);
    for (std::size_t k = 1; k < 4; ++k) EXPECT_NEAR(out[k], 0.0, 1e-15);
    // a pulse at the start: 2 cos(pi k / 8)
    const std::vector<double> pulse = {1.0, 0.0, 0.0, 0.0};
    dct.transform(pulse.data(), pulse.size(), out.data());
    const double expected[] = {2.0, 1.8477590650225735, 1.4142135623730951, 0.76536686473017954};
    for (std::size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(out[k], expected[k]);
}

TEST(WindowLevelStats, FlatSpotsOfHandWorkedWindows) {
    const double big = 1e308, tiny = 5e-324;
    const struct {
        std::vector<double> x;
        double expected;
    } cases[] = {
        {{5.0, 5.0, 5.0, 1.0, 1.0, 9.0}, 3.0},
        {{0.0, 0.0, 0.0, 0.0}, 4.0},      // a flat window is widened around its value
        {{-2.0, -2.0, -2.0, -2.0}, 4.0},  // ... on both sides of a negative one too
        {{0.0, 1.0, 0.0, 1.0}, 1.0},      // the ends of the range fall in the end bins
        {{0.0, 0.05, 0.1, 1.0}, 3.0},     // a bin is closed on the right: 0.1 is in the first
        {{0.0, 0.1, 0.15, 1.0}, 2.0},     // ... and 0.15 in the second
        // 0.1 % of a range of 100 steps rounds away: the lowest edge is the minimum itself
        {{1e6, 1e6, 1e6, 1e6 + 100 * std::ldexp(1.0, -33)}, 3.0},
        {{-big, big, 0.0, 0.0}, std::nan("")},    // no ten edges beyond the double range
        {{0.0, tiny, tiny, tiny}, std::nan("")},  // nor in a range of one subnormal step
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x[1]);
        const auto [low, high] = std::minmax_element(c.x.begin(), c.x.end());
        expect_values({wl::flat_spots(c.x.data(), c.x.size(), *low, *high)}, {c.expected});
    }
}

TEST(WindowLevelStats, TileSpreadsCrossingsAndSidesOfHandWorkedWindows) {
    std::vector<double> buffer, scratch;
    // tiles (1, 3) and (2, 2): sample variances 2 and 0, whose sample variance is 2; the odd
    // last value belongs to no tile
    const std::vector<double> tiles = {1.0, 3.0, 2.0, 2.0, 100.0};
    EXPECT_DOUBLE_EQ(wl::lumpiness(tiles.data(), tiles.size(), buffer, scratch), 2.0);
    // mean 1: 4 lies 3 above it, the zeros 1 below
    const std::vector<double> skewed = {0.0, 0.0, 0.0, 4.0};
    EXPECT_DOUBLE_EQ(wl::high_low_mu(skewed.data(), skewed.size(), 1.0, buffer), 3.0);
    const std::vector<double> flat(4, 2.0);
    EXPECT_TRUE(std::isnan(wl::high_low_mu(flat.data(), flat.size(), 2.0, buffer)));
    // a value at the level counts as below it
    const std::vector<double> ties = {1.0, 2.0, 2.0, 3.0, 2.0};
    EXPECT_EQ(wl::crossings(ties.data(), ties.size(), 2.0), 2.0);
    EXPECT_EQ(wl::sorted_median(flat.data(), 4), 2.0);
}

TEST(WindowLevelStats, PiecesAreCutAsArraySplitCutsThem) {
    std::vector<double> buffer;
    const struct {
        std::vector<double> x, means, medians;
    } cases[] = {
        {{1.0, 2.0, 3.0, 4.0}, {1.5, 3.0, 4.0}, {1.5, 3.0, 4.0}},
        {{5.0, 1.0, 4.0, 3.0, 2.0}, {3.0, 3.5, 2.0}, {3.0, 3.5, 2.0}},
        {{3.0, 1.0, 8.0, 9.0, 0.0, 0.0, 6.0}, {4.0, 4.5, 3.0}, {3.0, 4.5, 3.0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x.size());
        std::vector<double> out(wl::kPieces);
        wl::piecewise_means(c.x.data(), c.x.size(), out.data());
        EXPECT_EQ(out, c.means);
        wl::piecewise_medians(c.x.data(), c.x.size(), out.data(), buffer);
        EXPECT_EQ(out, c.medians);
    }
}

TEST(WindowLevels, BatchRowsHoldEachFeatureAtItsOffset) {
    // two windows of five rows, one column: the array features take their widths, in order
    const std::vector<double> windows = {5.0, 1.0, 4.0, 3.0, 2.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    const auto plan = tse_kernels::plan_window_features(
        {"piecewise_aggregate_median", "relative_differencing", "stability", "flat_spots"}, {});
    ASSERT_EQ(tse_kernels::row_width(plan, 5, 1), 3u + 5u + 1u + 1u);
    std::vector<double> out(2 * 10);
    const auto deferred =
        tse_kernels::compute_window_features(windows.data(), 2, 5, 1, plan, 2, out.data());
    EXPECT_TRUE(deferred.empty());
    const std::vector<double> expected = {
        3.0, 3.5, 2.0, 0.0, -0.8, 3.0, -0.25, -1.0 / 3.0, 2.5, 1.0,  // 1 to 5 shuffled
        0.0, 0.0, 1.0, 0.0, 0.0,  0.0, 0.0,   1e8,        0.2, 4.0,  // a late jump from 0
    };
    expect_values(out, expected);
}

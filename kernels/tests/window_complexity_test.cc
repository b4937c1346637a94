// kernels/tests/window_complexity_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "window_batch.h"

namespace {

struct Cell {
    double value;
    bool deferred;
};

// The one value of feature `name` for the single window `x`.
Cell feature_of(const std::string &name, const std::vector<double> &x) {
    const auto plan = tse_kernels::plan_window_features({name}, {});
    std::vector<double> out(tse_kernels::row_width(plan, x.size(), 1));
    EXPECT_EQ(out.size(), 1u);
    const auto deferred =
        tse_kernels::compute_window_features(x.data(), 1, x.size(), 1, plan, 1, out.data());
    return {out[0], !deferred.empty()};
}

// Shannon entropy in bits of shares that sum to one.
double bits(std::initializer_list<double> shares) {
    double h = 0.0;
    for (double p : shares) h -= p * std::log2(p);
    return h;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(WindowComplexity, HandWorkedWindows) {
    const double sqrt2 = std::sqrt(2.0);
    const struct {
        const char *name;
        std::vector<double> x;
        double expected;
    } cases[] = {
        // a pulse has equal power in every bin but the zero one (gone with the mean); the
        // bins that stand for two frequencies count twice
        {"fft_spectral_entropy", {1, 0, 0, 0}, bits({2.0 / 3, 1.0 / 3})},
        {"fft_spectral_entropy", {1, 0, 0, 0, 0}, 1.0},
        // the Hann taper (0, 0.5, 1, 0.5) leaves (0, -1/8, 3/4, -1/8): powers 1/4, 2 * 9/16, 1
        {"welch_spectral_entropy", {0, 0, 1, 0}, bits({2.0 / 19, 9.0 / 19, 8.0 / 19})},
        // delay vectors of a period of three are unit vectors: singular values sqrt 2, 1, 1
        {"svd_entropy",
         {1, 0, 0, 1, 0, 0},
         bits({sqrt2 / (sqrt2 + 2), 1 / (sqrt2 + 2), 1 / (sqrt2 + 2)})},
        // four values give two delay vectors, and two singular values
        {"svd_entropy", {1, 0, 0, 1}, 1.0},
        // the last pair of differences is not examined: two sign changes of three
        {"petrosian_fd",
         {0, 1, 0, 1, 0},
         std::log10(5.0) / (std::log10(5.0) + std::log10(5 / 5.8))},
        {"petrosian_fd", {1, 2, 3, 4}, 1.0},
        {"katz_fd", {0, 1, 2, 3}, 1.0},
        // a path four times the farthest reach, in four steps: the denominator is zero
        {"katz_fd", {0, 1, 0, 1, 0}, kInf},
        {"katz_fd", {2, 2, 2, 2}, kNan},
        {"sum_log_values", {0, 2, 0.5, 4}, std::log(4.0)},
        {"sum_log_values", {0, 0, 0, 0}, 0.0},
        {"sum_log_values", {1, 2, -1, 4}, kNan},
        {"geometric_mean", {1, 4, 16, 2}, std::exp(std::log(128.0) / 4)},
        {"geometric_mean", {1, 0, 16, 2}, 0.0},
        {"geometric_mean", {1, 0, -16, 2}, kNan},
        // the most frequent change, the smallest on a tie
        {"mode_abs_change", {0, 2, 0, 1, 0}, 1.0},
        {"mode_abs_change", {0, -3, 0, 3, 5}, 3.0},
        {"mode_abs_change", {0, 1, 3, 6}, 1.0},
        {"mode_abs_change", {5, 5, 5, 7, 7}, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + (" on " + std::to_string(c.x.size()) + " values"));
        const Cell cell = feature_of(c.name, c.x);
        EXPECT_FALSE(cell.deferred);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(cell.value)) << cell.value;
        else if (std::isinf(c.expected))
            EXPECT_EQ(cell.value, c.expected);
        else
            EXPECT_NEAR(cell.value, c.expected, 1e-14 * std::fabs(c.expected));
    }
}

TEST(WindowComplexity, WindowsWithoutPowerOrSingularValuesGiveNan) {
    // the mean is exact, so nothing is left once it is taken away
    for (const char *name : {"fft_spectral_entropy", "welch_spectral_entropy"}) {
        const Cell cell = feature_of(name, {3, 3, 3, 3, 3});
        EXPECT_TRUE(std::isnan(cell.value) && !cell.deferred) << name;
    }
    const Cell zeros = feature_of("svd_entropy", {0, 0, 0, 0, 0});
    EXPECT_TRUE(std::isnan(zeros.value) && !zeros.deferred);
}

TEST(WindowComplexity, EntropiesOfRoundingNoiseAreLeftToThePerCallFunction) {
    const struct {
        const char *name;
        std::vector<double> x;
    } cases[] = {
        // all power at the Nyquist frequency: the other bins hold only rounding
        {"fft_spectral_entropy", {1, -1, 1, -1}},
        // a constant whose mean differs from it in the last bit
        {"fft_spectral_entropy", std::vector<double>(7, 0.1)},
        // rank one, and nearly so: a large offset over small changes
        {"svd_entropy", std::vector<double>(6, 2.5)},
        {"svd_entropy", {1e6, 1e6 + 0.3, 1e6 - 0.2, 1e6 + 0.1, 1e6}},
    };
    for (const auto &c : cases) {
        const Cell cell = feature_of(c.name, c.x);
        EXPECT_TRUE(cell.deferred && std::isnan(cell.value)) << c.name << " " << cell.value;
    }
}

TEST(WindowComplexity, SvdEntropyIgnoresTheScaleOfTheValues) {
    const std::vector<double> x = {0.3, -1.2, 2.5, 0.7, -0.4, 1.9, 0.1};
    const double reference = feature_of("svd_entropy", x).value;
    for (double scale : {1e-300, 3.0, 1e300}) {
        std::vector<double> scaled = x;
        for (double &v : scaled) v *= scale;
        EXPECT_NEAR(feature_of("svd_entropy", scaled).value, reference, 1e-14) << scale;
    }
}

// kernels/tests/lomb_scargle_test.cc
#include "lomb_scargle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

using tse_kernels::extirpolate;
using tse_kernels::lomb_scargle_fast;
using tse_kernels::lomb_scargle_sizes;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gathers the shares in a map ordered by cell: its size counts the cells touched, and its first
// and last keys are the ends of the stencil. Shares falling on the same cell add up.
std::map<long long, double> spread(double value, double x, long long ndim, int m) {
    std::map<long long, double> cells;
    extirpolate(value, x, ndim, m, [&](long long cell, double share) { cells[cell] += share; });
    return cells;
}

// freq and power run in parallel, and peak.jmax is an index into both.
struct Periodogram {
    std::vector<double> freq, power;
    tse_kernels::LombScarglePeak peak;
};

// Takes the array lengths from lomb_scargle_sizes with the same arguments as the computation,
// since the outputs are passed as bare pointers. The default ofac of 6 fixes the frequency step
// that the planted-frequency test expects.
Periodogram run(const std::vector<double> &t, const std::vector<double> &y, double ofac = 6.0,
                double hifac = 100.0, int macc = 4) {
    const auto sizes = lomb_scargle_sizes(t.size(), ofac, hifac, macc);
    Periodogram p{std::vector<double>(sizes.nout), std::vector<double>(sizes.nout), {}};
    p.peak = lomb_scargle_fast(t.data(), y.data(), t.size(), ofac, hifac, macc, p.freq.data(),
                               p.power.data());
    return p;
}

// The textbook Lomb periodogram by direct sums, normalised by twice the sample variance. The
// fast method differs from it by the extirpolation error only (about 1e-4 of the peak power).
double classical_power(const std::vector<double> &t, const std::vector<double> &y, double f) {
    // Needs at least two values, for the divisor n - 1, and a frequency other than zero, for tau.
    const double n = static_cast<double>(t.size());
    double mean = 0.0;
    for (double v : y) mean += v / n;
    double var = 0.0, s2 = 0.0, c2 = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        var += (y[i] - mean) * (y[i] - mean) / (n - 1.0);
        s2 += std::sin(4 * kPi * f * t[i]);
        c2 += std::cos(4 * kPi * f * t[i]);
    }
    // This time shift makes the sine and cosine sums orthogonal at f, so their two powers simply
    // add in the result. With it the power also stays the same when all the times move by a
    // constant.
    const double tau = std::atan2(s2, c2) / (4 * kPi * f);
    double yc = 0.0, ys = 0.0, cc = 0.0, ss = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double c = std::cos(2 * kPi * f * (t[i] - tau)),
                     s = std::sin(2 * kPi * f * (t[i] - tau));
        yc += (y[i] - mean) * c;
        ys += (y[i] - mean) * s;
        cc += c * c;
        ss += s * s;
    }
    return (yc * yc / cc + ys * ys / ss) / (2.0 * var);
}

// The times come in the order drawn, unsorted, and seldom reach 0 or span exactly. A caller
// needing the true span must take it from the smallest and largest value.
std::vector<double> uniform_times(std::size_t n, double span, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, span);
    std::vector<double> t(n);
    for (double &v : t) v = u(rng);
    return t;
}

}  // namespace

TEST(Extirpolate, WorkedValues) {
    struct Case {
        double value, x;
        long long ndim;
        int m;
        std::map<long long, double> cells;
    };
    // The shares are Lagrange weights for the position. At 2.5 over cells 1 to 4 they are -1/16,
    // 9/16, 9/16, -1/16. At 0.5 the stencil cannot move further left, so the weights extrapolate:
    // cell 1 gets (-1.5)(-2.5)(-3.5) / ((-1)(-2)(-3)) = 2.1875. At 127.5 the same happens
    // mirrored, with 127 as the last cell.
    const Case cases[] = {
        {1.0, 2.5, 128, 4, {{1, -0.0625}, {2, 0.5625}, {3, 0.5625}, {4, -0.0625}}},
        {1.0,
         0.5,
         128,
         4,
         {{1, 2.1875}, {2, -2.1875}, {3, 1.3125}, {4, -0.3125}}},  // never below cell 1
        {1.0, 127.5, 128, 4, {{124, -0.3125}, {125, 1.3125}, {126, -2.1875}, {127, 2.1875}}},
        {1.0, 3.7, 128, 1, {{4, 1.0}}},
        {2.0, 5.0, 128, 10, {{5, 2.0}}},  // a whole-number position takes it all
        {1.0, 0.2, 128, 1, {{1, 1.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const auto cells = spread(c.value, c.x, c.ndim, c.m);
        // The count catches surplus cells, and cells.at below throws for a missing one.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (const auto &[cell, share] : c.cells) EXPECT_NEAR(cells.at(cell), share, 1e-15);
    }
}

TEST(Extirpolate, TenCellsAreSymmetricAndStayInsideTheGrid) {
    for (const auto &[ndim, x, first] :
         {std::tuple<long long, double, long long>{12, 5.5, 1}, {10, 4.5, 0}}) {
        const auto cells = spread(1.0, x, ndim, 10);
        ASSERT_EQ(cells.begin()->first, first);
        ASSERT_EQ(cells.rbegin()->first, first + 9);
        EXPECT_NEAR(cells.at(first), 0.000534, 5e-7);
        EXPECT_NEAR(cells.at(first + 4), 0.605621, 5e-7);
        for (int d = 0; d < 10; ++d)
            EXPECT_NEAR(cells.at(first + d), cells.at(first + 9 - d), 1e-12);
    }
}

// Lagrange weights sum to one wherever the position lies, so the total holds near the edges too,
// where single shares may be large and of both signs. The tolerance leaves room for their
// cancellation.
TEST(Extirpolate, SharesSumToTheValueInsideTheGrid) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> position(0.0, 256.0);
    for (int trial = 0; trial < 2000; ++trial) {
        // The periods 10 and 7 have no common factor, so every stencil width from 1 to 10 meets
        // every value from 1 to 7.
        const int m = 1 + trial % 10;
        const double value = 1.0 + trial % 7;
        double total = 0.0;
        for (const auto &[cell, share] : spread(value, position(rng), 256, m)) {
            ASSERT_GE(cell, 0);
            ASSERT_LT(cell, 256);
            total += share;
        }
        EXPECT_NEAR(total, value, 1e-9 * value);
    }
}

// Two values give 6 * 100 * 2 / 2 = 600 frequencies. The grid length agrees with doubling the
// power of two that holds ofac * hifac * n * macc: 4800 goes to 8192, hence 16384. In the last
// case the product is exactly 64 and is not rounded up further, hence 128.
TEST(LombScargleFast, SizesOfTheClassicalGrid) {
    EXPECT_EQ(lomb_scargle_sizes(2, 6.0, 100.0, 4).nout, 600);
    EXPECT_EQ(lomb_scargle_sizes(2, 6.0, 100.0, 4).ndim, 16384);
    EXPECT_EQ(lomb_scargle_sizes(10, 6.0, 100.0, 4).ndim, 65536);
    EXPECT_EQ(lomb_scargle_sizes(16, 1.0, 1.0, 4).ndim, 128);
}

TEST(LombScargleFast, MatchesTheClassicalPeriodogram) {
    for (const auto &[n, ofac, hifac] : {std::tuple<std::size_t, double, double>{25, 6.0, 100.0},
                                         {300, 6.0, 100.0},
                                         {200, 4.0, 5.0}}) {
        SCOPED_TRACE(n);
        const auto t = uniform_times(n, 50.0, n);
        std::mt19937_64 rng(n + 1);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> y(n);
        for (std::size_t i = 0; i < n; ++i) y[i] = std::sin(2 * kPi * 0.9 * t[i]) + noise(rng);
        const Periodogram p = run(t, y, ofac, hifac);
        // The error is measured against the highest power, because extirpolation error does not
        // shrink with the power of the bin; a relative bound would fail in the quiet ones.
        const double top = *std::max_element(p.power.begin(), p.power.end());
        // Each comparison costs a pass over all the times, and 300 values already give 90000
        // frequencies, so every seventh is enough. The stride of 7 also varies the position within
        // the oversampling of 6 or 4.
        for (std::size_t k = 0; k < p.freq.size(); k += 7)
            ASSERT_NEAR(p.power[k], classical_power(t, y, p.freq[k]), 1e-3 * top)
                << "frequency " << p.freq[k];
    }
}

TEST(LombScargleFast, FindsAPlantedFrequency) {
    const std::size_t n = 500;
    const auto t = uniform_times(n, 100.0, 9);
    const double span =
        *std::max_element(t.begin(), t.end()) - *std::min_element(t.begin(), t.end());
    // The grid step is 1 / (span * ofac), with the 6 that run uses by default; the two must change
    // together or the planted frequency leaves the grid.
    const double df = 1.0 / (span * 6.0);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) y[i] = std::cos(2 * kPi * 1234 * df * t[i]);
    const Periodogram p = run(t, y);
    // Element 0 holds one step, not frequency zero, so the 1234th multiple sits at index 1233.
    EXPECT_EQ(p.peak.jmax, 1233);
    EXPECT_DOUBLE_EQ(p.freq[1233], df * 1234.0);
    EXPECT_LT(p.peak.prob, 1e-50);
}

// Without a usable variance each power is NaN, and the peak reports index 0 with a NaN probability
// instead of throwing. The constant 0.1 has no exact binary form, so a mean that is off by a
// rounding must not turn into a power either.
TEST(LombScargleFast, ConstantOrNonFiniteValuesHaveNoPeak) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto t = uniform_times(20, 5.0, 4);
    const std::vector<std::vector<double>> cases = {
        std::vector<double>(20, 0.1),
        {nan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {std::numeric_limits<double>::infinity(),
         1,
         2,
         3,
         4,
         5,
         6,
         7,
         8,
         9,
         0,
         1,
         2,
         3,
         4,
         5,
         6,
         7,
         8,
         9}};
    for (const auto &y : cases) {
        const Periodogram p = run(t, y);
        EXPECT_TRUE(
            std::all_of(p.power.begin(), p.power.end(), [](double v) { return std::isnan(v); }));
        EXPECT_EQ(p.peak.jmax, 0);
        EXPECT_TRUE(std::isnan(p.peak.prob));
    }
}

TEST(LombScargleFast, RefusesInputWithoutAGrid) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> t;
        double ofac, hifac;
        int macc;
    };
    // In order: too few times, no span, times that are not finite, macc outside 1 to 10, and
    // factors that give no grid. Both factors are negative in one case, so their product alone
    // looks valid; 1e-3 * 1 * 3 / 2 leaves less than one frequency, and 1e300 * 1e300 overflows to
    // infinity.
    const Case cases[] = {
        {{}, 6.0, 100.0, 4},
        {{1.0}, 6.0, 100.0, 4},
        {{2.0, 2.0, 2.0}, 6.0, 100.0, 4},
        {{0.0, nan, 1.0}, 6.0, 100.0, 4},
        {{0.0, std::numeric_limits<double>::infinity()}, 6.0, 100.0, 4},
        {{0.0, 1.0, 2.0}, 6.0, 100.0, 0},
        {{0.0, 1.0, 2.0}, 6.0, 100.0, 11},
        {{0.0, 1.0, 2.0}, -6.0, -100.0, 4},
        {{0.0, 1.0, 2.0}, 1e-3, 1.0, 4},
        {{0.0, 1.0, 2.0}, 1e300, 1e300, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t.size());
        std::vector<double> y(c.t.size(), 1.0), out(64);
        // Rising values have a variance, so a refusal cannot come from a constant curve.
        for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<double>(i);
        EXPECT_THROW(lomb_scargle_fast(c.t.data(), y.data(), c.t.size(), c.ofac, c.hifac, c.macc,
                                       out.data(), out.data()),
                     std::invalid_argument);
    }
}

TEST(LombScargleFast, RandomCurvesStayInsideTheirArrays) {
    std::mt19937_64 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        const std::size_t n = 2 + rng() % 40;
        std::vector<double> t(n), y(n);
        // Time scales run from 1e-6 to 1e6, and the values below span some two hundred powers of
        // two.
        const double scale = std::pow(10.0, static_cast<double>(rng() % 13) - 6.0);
        for (std::size_t i = 0; i < n; ++i) {
            t[i] = scale * static_cast<double>(rng() % 50);  // duplicate times included
            y[i] = std::ldexp(static_cast<double>(rng() % 1000) - 500.0,
                              static_cast<int>(rng() % 200) - 100);
        }
        // The drawn times reach at most 49 steps, so these two ends fix the span at 50 steps and
        // rule out a curve whose times all coincide.
        t[0] = 0.0;
        t[1] = scale * 50.0;
        const double ofac = 0.5 + static_cast<double>(rng() % 8),
                     hifac = 0.5 + static_cast<double>(rng() % 20);
        const int macc = 1 + static_cast<int>(rng() % 10);
        const Periodogram p = run(t, y, ofac, hifac, macc);
        // The index must be usable even for a curve without a peak.
        ASSERT_GE(p.peak.jmax, 0);
        ASSERT_LT(p.peak.jmax, static_cast<long long>(p.power.size()));
        // Exact equality holds when each frequency is the step times its number; adding the step
        // up repeatedly would drift by roundings.
        ASSERT_EQ(p.freq.back(), p.freq.front() * static_cast<double>(p.freq.size()));
    }
}

TEST(LombScargleFast, AThrowingPollStopsTheComputation) {
    const auto t =
        uniform_times(3000, 100.0, 2);  // large enough for several polls in the transform
    std::vector<double> y(t.size());
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = std::sin(t[i]);
    const auto sizes = lomb_scargle_sizes(t.size(), 6.0, 100.0, 4);
    std::vector<double> freq(sizes.nout), power(sizes.nout);
    // Stopping at the fifth call needs a computation that polls at least that often, hence the
    // 3000 times.
    for (int stop_at : {1, 2, 5}) {
        int calls = 0;
        auto poll = [&] {
            if (++calls == stop_at) throw std::runtime_error("interrupted");
        };
        EXPECT_THROW(lomb_scargle_fast(t.data(), y.data(), t.size(), 6.0, 100.0, 4, freq.data(),
                                       power.data(), poll),
                     std::runtime_error);
        // The exception passes through unchanged, and no poll follows the one that threw.
        EXPECT_EQ(calls, stop_at);
    }
}

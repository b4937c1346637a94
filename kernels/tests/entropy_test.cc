// kernels/tests/entropy_test.cc
#include "entropy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using tse_kernels::approximate_entropy;

namespace {

// Straightforward definition: every run against every run, for both lengths.
double naive_phi(const std::vector<double> &x, long k, double r) {
    const long runs = static_cast<long>(x.size()) - k + 1;
    double total = 0.0;
    for (long i = 0; i < runs; ++i) {
        long similar = 0;
        for (long j = 0; j < runs; ++j) {
            double d = std::fabs(x[i] - x[j]);
            for (long l = 1; l < k; ++l) {
                const double e = std::fabs(x[i + l] - x[j + l]);
                if (e > d) d = e;
            }
            similar += d <= r;
        }
        total += std::log(static_cast<double>(similar) / runs);
    }
    return total / runs;
}

double naive(const std::vector<double> &x, long m, double r) {
    return std::fabs(naive_phi(x, m + 1, r) - naive_phi(x, m, r));
}

double apen(const std::vector<double> &x, long m, double r) {
    return approximate_entropy(x.data(), x.size(), m, r);
}

}  // namespace

TEST(ApproximateEntropy, HandWorkedExamples) {
    struct Case {
        std::vector<double> x;
        long m;
        double r;
        double expected;
    };
    const Case cases[] = {
        {{0.0, 1.0}, 1, 0.5, std::log(2.0)},       // each value similar to itself only
        {{0.0, 1.0}, 1, 1.0, 0.0},                 // distance equal to r counts
        {{3.0, 3.0, 3.0, 3.0, 3.0}, 2, 0.0, 0.0},  // constant: every run similar to every run
        {{1.0, 2.0, 1.0, 2.0},
         1,
         0.5,  // alternating pattern
         std::fabs((2.0 * std::log(2.0 / 3.0) + std::log(1.0 / 3.0)) / 3.0 - std::log(0.5))},
        {{0.0, 0.25, 0.5}, 1, 0.25, (2.0 / 3.0) * std::log(1.5)},  // ties at exactly r
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x.size());
        EXPECT_NEAR(apen(c.x, c.m, c.r), c.expected, 1e-14);
    }
}

TEST(ApproximateEntropy, NegativeToleranceMakesNothingSimilar) {
    EXPECT_TRUE(std::isnan(apen({1.0, 2.0, 3.0, 4.0}, 1, -0.1)));
}

TEST(ApproximateEntropy, LeadingNanOfARunIsNeverSimilarLaterNanIsPassedOver) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The run starting at the NaN has fraction 0 -> log 0 = -inf in Phi(1) and Phi(2).
    EXPECT_TRUE(std::isnan(apen({1.0, nan, 1.0}, 1, 0.5)));
    // A NaN past the first place of every run is passed over: with m = 2 all
    // runs of 1, 1, 1, NaN are similar at both lengths.
    EXPECT_EQ(apen({1.0, 1.0, 1.0, nan}, 2, 0.5), 0.0);
}

TEST(ApproximateEntropy, MatchesNaiveDefinitionOnSeriesWithTies) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> level(0, 6);
    for (long m : {1L, 2L, 3L}) {
        for (std::size_t n : {5UL, 37UL, 200UL}) {
            std::vector<double> x(n);
            for (double &v : x) v = 0.5 * level(rng);  // values on a grid: ties at r = 0.5
            SCOPED_TRACE(testing::Message() << "m=" << m << " n=" << n);
            for (double r : {0.0, 0.5, 1.0}) EXPECT_NEAR(apen(x, m, r), naive(x, m, r), 1e-12);
        }
    }
}

TEST(ApproximateEntropy, RejectsBadRunLengthAndTooFewValues) {
    EXPECT_THROW(apen({1.0, 2.0, 3.0}, 0, 0.2), std::invalid_argument);
    EXPECT_THROW(apen({1.0, 2.0, 3.0}, -1, 0.2), std::invalid_argument);
    EXPECT_THROW(apen({1.0, 2.0, 3.0}, 3, 0.2), std::invalid_argument);
    EXPECT_THROW(apen({}, 1, 0.2), std::invalid_argument);
}

TEST(ApproximateEntropy, PollCanInterrupt) {
    std::vector<double> x(3000, 1.0);
    int calls = 0;
    auto poll = [&calls] {
        if (++calls == 2) throw std::runtime_error("interrupted");
    };
    EXPECT_THROW(approximate_entropy(x.data(), x.size(), 1, 0.2, poll), std::runtime_error);
    EXPECT_EQ(calls, 2);
}

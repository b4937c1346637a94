// engine/tests/core/rng_test.cc
#include "tse/core/rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/workers.h"

namespace {

using tse::Rng;

TEST(Rng, MatchesTheReferenceSequencesOfItsAlgorithms) {
    // Published first outputs of SplitMix64 from state 0, and of xoshiro256** from the state
    // {1, 2, 3, 4}: a port that drifts from either breaks every seeded answer.
    std::uint64_t state = 0;
    for (std::uint64_t expected :
         {0xe220a8397b1dcdafULL, 0x6e789e6aa1b965f4ULL, 0x06c45d188009454fULL}) {
        EXPECT_EQ(tse::splitmix64(state), expected);
    }
    Rng rng = Rng::from_state({1, 2, 3, 4});
    for (std::uint64_t expected : {11520ULL, 0ULL, 1509978240ULL, 1215971899390074240ULL}) {
        EXPECT_EQ(rng.next(), expected);
    }
    EXPECT_THROW(Rng::from_state({0, 0, 0, 0}), tse::EngineException);
}

std::vector<std::uint64_t> draws(Rng rng, int n = 4) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < n; ++i) out.push_back(rng.next());
    return out;
}

TEST(Rng, AnOperationsSequenceFollowsItsTagAndSeedOnly) {
    const auto a = draws(Rng::for_operation("curation.sampling", 7));
    EXPECT_EQ(draws(Rng::for_operation("curation.sampling", 7)), a);
    EXPECT_NE(draws(Rng::for_operation("curation.sampling", 8)), a);
    EXPECT_NE(draws(Rng::for_operation("curation.sampling")), a);
    EXPECT_NE(draws(Rng::for_operation("kshape.starts", 7)), a);
    EXPECT_EQ(draws(Rng::for_operation("kshape.starts")),
              draws(Rng::for_operation("kshape.starts")));
}

TEST(Rng, StreamsDependOnTheIndexAloneSoThreadCountsAgree) {
    Rng parent(42);
    const Rng untouched = parent;
    parent.next();  // earlier draws of the parent do not move its streams
    EXPECT_EQ(draws(parent.stream(3)), draws(untouched.stream(3)));
    EXPECT_NE(draws(parent.stream(3)), draws(parent.stream(4)));

    auto per_task = [&](unsigned threads) {
        return tse::Workers(threads).map<double>(64, [&](std::size_t i) {
            Rng rng = untouched.stream(i);
            double s = 0.0;
            for (int k = 0; k < 100; ++k) s += rng.normal();
            return s;
        });
    };
    EXPECT_EQ(per_task(1), per_task(4));
}

TEST(Rng, UniformAndBoundedIntegersAreUnbiased) {
    Rng rng(1);
    for (int i = 0; i < 10000; ++i) {
        const double u = rng.uniform();
        ASSERT_TRUE(u >= 0.0 && u < 1.0);
    }
    // Pearson chi-square of 60000 rolls of a die; 5 degrees of freedom, 99.9 % point 20.5.
    std::vector<int> counts(6, 0);
    for (int i = 0; i < 60000; ++i) ++counts[rng.below(6)];
    double chi2 = 0.0;
    for (int c : counts) chi2 += (c - 10000.0) * (c - 10000.0) / 10000.0;
    EXPECT_LT(chi2, 20.5);
    // A bound just above 2^63 is where a modulo draw would be most biased: half the values
    // below it would come twice as often as the rest.
    const std::uint64_t big = (1ULL << 63) + (1ULL << 62);
    int low = 0;
    for (int i = 0; i < 20000; ++i) low += rng.below(big) < (1ULL << 62) ? 1 : 0;
    EXPECT_NEAR(low / 20000.0, 1.0 / 3.0, 0.015);
    EXPECT_EQ(rng.below(1), 0u);
    EXPECT_THROW(rng.below(0), tse::EngineException);
}

TEST(Rng, NormalDrawsFollowTheStandardNormal) {
    Rng rng(3);
    std::vector<double> x(20000);
    for (double &v : x) v = rng.normal();
    std::sort(x.begin(), x.end());
    // Kolmogorov-Smirnov distance to the normal CDF; the 99.9 % critical value is 1.95/sqrt(n).
    double d = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double cdf = 0.5 * std::erfc(-x[i] / std::sqrt(2.0));
        d = std::max({d, cdf - i / n, (i + 1) / n - cdf});
    }
    EXPECT_LT(d, 1.95 / std::sqrt(n));
    Rng scaled(3);
    EXPECT_DOUBLE_EQ(scaled.normal(10.0, 2.0), 10.0 + 2.0 * Rng(3).normal());
}

TEST(Rng, SamplesAndShufflesArePermutationsOfTheirRange) {
    Rng rng(5);
    for (auto [n, k] :
         std::vector<std::pair<std::size_t, std::size_t>>{{10, 10}, {1000000, 5}, {3, 0}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(k) + " of " + std::to_string(n));
        auto s = rng.sample(n, k);
        ASSERT_EQ(s.size(), k);
        std::sort(s.begin(), s.end());
        EXPECT_TRUE(std::adjacent_find(s.begin(), s.end()) == s.end());
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [&](std::size_t v) { return v < n; }));
    }
    EXPECT_THROW(rng.sample(2, 3), tse::EngineException);
    // A few of many and all of them are drawn alike: the first draws agree.
    const auto all = Rng::for_operation("sample", 3).sample(1000, 1000);
    const auto few = Rng::for_operation("sample", 3).sample(1000, 5);
    EXPECT_EQ(few, std::vector<std::size_t>(all.begin(), all.begin() + 5));
    // Every one of the 6 orders of 3 items comes up about equally often.
    std::vector<int> seen(6, 0);
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v = {0, 1, 2};
        rng.shuffle(v);
        ++seen[v[0] * 2 + (v[1] > v[2] ? 1 : 0)];
    }
    for (int c : seen) EXPECT_NEAR(c, 1000, 120);
}

}  // namespace

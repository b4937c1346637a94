// kernels/tests/window_dependence_test.cc
#include "window_dependence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "entropy.h"

namespace wd = tse_kernels::window_dependence;

TEST(WindowDependence, LevinsonDurbinOfAnAutoregressionOfOrderOne) {
    // autocovariances phi^k: the partial autocorrelation is phi at lag 1, zero beyond
    const double phi = 0.6;
    std::vector<double> acov;
    for (int k = 0; k <= 6; ++k) acov.push_back(std::pow(phi, k));
    std::vector<double> a, b;
    EXPECT_NEAR(wd::levinson_durbin(acov.data(), 1, a, b), phi, 1e-15);
    for (std::size_t lag = 2; lag <= 6; ++lag) {
        SCOPED_TRACE(lag);
        EXPECT_NEAR(wd::levinson_durbin(acov.data(), lag, a, b), 0.0, 1e-15);
    }
}

TEST(WindowDependence, LaggedTriplesOfHandWorkedWindows) {
    std::vector<double> scratch;
    // n = 5, lag 2: one triple (x0, x2, x4) = (1, 2, 3)
    const std::vector<double> x = {1.0, 5.0, 2.0, 7.0, 3.0};
    EXPECT_EQ(wd::lagged_triple(x.data(), x.size(), false, scratch), 6.0);
    EXPECT_EQ(wd::lagged_triple(x.data(), x.size(), true, scratch), 3.0 * 3.0 * 2.0 - 2.0 * 1.0);
    // an even length leaves no triple: 0
    EXPECT_EQ(wd::lagged_triple(x.data(), 4, false, scratch), 0.0);
}

TEST(WindowDependence, AutocorrelationAtHalfTheLength) {
    std::vector<double> scratch;
    // 1, -1, 1, -1: lag 2, mean 0, variance 1, products 1 and 1
    const std::vector<double> x = {1.0, -1.0, 1.0, -1.0};
    EXPECT_DOUBLE_EQ(wd::autocorrelation(x.data(), x.size(), scratch), 1.0);
    const std::vector<double> flat(6, 3.0);
    EXPECT_TRUE(std::isnan(wd::autocorrelation(flat.data(), flat.size(), scratch)));
}

TEST(WindowDependence, PermutationEntropyOfHandWorkedWindows) {
    // a monotone window has one pattern
    const std::vector<double> rising = {1.0, 2.0, 3.0, 4.0, 5.0};
    EXPECT_EQ(tse_kernels::permutation_entropy(rising.data(), rising.size()), 0.0);
    // 1 3 2 4: patterns (1 3 2) and (3 2 4) differ: one bit
    const std::vector<double> zigzag = {1.0, 3.0, 2.0, 4.0};
    EXPECT_DOUBLE_EQ(tse_kernels::permutation_entropy(zigzag.data(), zigzag.size()), 1.0);
    // equal values rank in position order: (2 2 2) is the rising pattern
    const std::vector<double> ties = {2.0, 2.0, 2.0, 3.0};
    EXPECT_EQ(tse_kernels::permutation_entropy(ties.data(), ties.size()), 0.0);
}

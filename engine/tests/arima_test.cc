// engine/tests/arima_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tse/core/json_io.h"

#include "tse/forecasting/arima.h"

namespace {

using namespace tse::forecasting;

// y_t = mean + phi . y_{t-1..} + e_t + theta . e_{t-1..}, after a burn-in.
std::vector<double> simulate_arma(const std::vector<double> &phi, const std::vector<double> &theta,
                                  std::size_t n, unsigned seed, double mean = 0.0) {
    // A fixed seed repeats the same series on each run with a given standard library, so the
    // tolerances in the tests are met or missed consistently.
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const std::size_t burn = 200;
    std::vector<double> x(n + burn, 0.0), e(n + burn, 0.0);
    for (std::size_t t = 0; t < x.size(); ++t) {
        e[t] = noise(rng);
        double v = e[t];
        // The bound `i < t` keeps `t - 1 - i` from wrapping below zero: at t = 1 only the first
        // coefficient has a past value to use.
        for (std::size_t i = 0; i < phi.size() && i < t; ++i) v += phi[i] * x[t - 1 - i];
        for (std::size_t i = 0; i < theta.size() && i < t; ++i) v += theta[i] * e[t - 1 - i];
        x[t] = v;
    }
    // The recursion starts from zeros, so the first 200 values are dropped to let that start fade.
    std::vector<double> out(x.begin() + burn, x.end());
    // Added after the recursion, `mean` is the level of the series and not an intercept. With phi
    // 0.6 and -0.3, a level of 5 matches an intercept of 5 * (1 - 0.3) = 3.5.
    for (double &v : out) v += mean;
    return out;
}

// The result is one longer than `w`, and differencing it once gives `w` back: {1, 2} from 100
// becomes 100, 101, 103.
std::vector<double> integrate(const std::vector<double> &w, double start) {
    std::vector<double> y{start};
    for (double v : w) y.push_back(y.back() + v);
    return y;
}

TEST(ArimaEstimate, RecoversAr2AndArma11Coefficients) {
    const auto ar2 = simulate_arma({0.6, -0.3}, {}, 2000, 11, 5.0);
    const auto f1 = fit_arima_order(ar2, 2, 0, 0);
    ASSERT_TRUE(f1);
    EXPECT_NEAR(f1->phi[0], 0.6, 0.05);
    EXPECT_NEAR(f1->phi[1], -0.3, 0.05);
    EXPECT_NEAR(f1->mean, 5.0, 0.1);
    // The simulated noise has a standard deviation of 1, hence the variance expected here.
    EXPECT_NEAR(f1->sigma2, 1.0, 0.1);

    const auto arma = simulate_arma({0.7}, {0.4}, 2000, 12);
    const auto f2 = fit_arima_order(arma, 1, 0, 1);
    ASSERT_TRUE(f2);
    EXPECT_NEAR(f2->phi[0], 0.7, 0.05);
    EXPECT_NEAR(f2->theta[0], 0.4, 0.06);

    // The same ARMA integrated once is recovered with d = 1 and no mean.
    const auto f3 = fit_arima_order(integrate(arma, 100.0), 1, 1, 1);
    ASSERT_TRUE(f3);
    EXPECT_FALSE(f3->has_mean);
    // Compared with the fit to the undifferenced series, not with the simulated coefficients:
    // differencing restores the same data, so the tolerance can be tighter.
    EXPECT_NEAR(f3->phi[0], f2->phi[0], 0.02);
    EXPECT_NEAR(f3->theta[0], f2->theta[0], 0.02);
}

TEST(ArimaEstimate, SearchFindsTheSimulatedOrderAndDifferencing) {
    const auto ar2 = simulate_arma({0.6, -0.3}, {}, 800, 21);
    const auto best = search_arima(ar2, OrderRange{0, 3, -1, 0, 3});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->d, 0);
    // Only the total order is checked, since a mixed model can describe an AR(2) series about as
    // well as the pure one.
    EXPECT_GE(best->p + best->q, 2);
    EXPECT_EQ(choose_differencing(integrate(ar2, 0.0)), 1);
    EXPECT_EQ(choose_differencing(integrate(integrate(ar2, 0.0), 0.0)), 2);
    // A restricted range stays inside it.
    const auto ma_only = search_arima(ar2, OrderRange{0, 0, 0, 1, 2});
    ASSERT_TRUE(ma_only);
    EXPECT_EQ(ma_only->p, 0);
    EXPECT_GE(ma_only->q, 1);
}

TEST(ArimaEstimate, KpssMatchesHandWorkedValue) {
    // n = 4: lags = min(3, ceil(12 * 0.04^0.25)) = 3, residuals -1.5, -0.5, 0.5, 1.5.
    const std::vector<double> x = {1, 2, 3, 4};
    const std::vector<double> e = {-1.5, -0.5, 0.5, 1.5};
    // The partial sums are -1.5, -2, -1.5 and 0, whose squares add up to 8.5; divided by n
    // squared, 16, that makes 0.53125.
    double eta = 0, partial = 0;
    for (double v : e) {
        partial += v;
        eta += partial * partial;
    }
    eta /= 16.0;
    // The squares sum to 5, and lags 1 to 3 add 1.875, -1.5 and -1.125 under weights falling
    // linearly with the lag. That leaves 4.25, or 1.0625 per value, so the statistic is 0.53125 /
    // 1.0625 = 0.5.
    double s = 0;
    for (double v : e) s += v * v;
    for (int k = 1; k <= 3; ++k) {
        double c = 0;
        for (int t = k; t < 4; ++t) c += e[t] * e[t - k];
        s += 2.0 * (1.0 - k / 4.0) * c;
    }
    EXPECT_NEAR(kpss_level_statistic(x), eta / (s / 4.0), 1e-12);
    // Constant input makes both numerator and denominator 0; the expected answer is 0, not NaN.
    EXPECT_EQ(kpss_level_statistic({3, 3, 3, 3}), 0.0);
}

TEST(ArimaEstimate, RejectsOrdersTheDataCannotCarry) {
    const auto short_series = simulate_arma({0.5}, {}, 6, 3);
    // Right on the boundary: 6 values against 2 + 2 + 2.
    EXPECT_FALSE(fit_arima_order(short_series, 2, 0, 2));  // n - d <= p + q + 2
    EXPECT_FALSE(fit_arima_order(std::vector<double>(50, 4.0), 1, 0, 0));  // constant
    EXPECT_FALSE(search_arima(std::vector<double>(50, 4.0), OrderRange{0, 2, 0, 0, 2}));
    // White noise has no coefficients to estimate, so it still gives a fit for the constant series
    // that the calls above refuse.
    const ArimaFit wn = white_noise_arima(std::vector<double>(50, 4.0), 0);
    EXPECT_EQ(wn.mean, 4.0);
    EXPECT_EQ(wn.sigma2, 0.0);
}

TEST(ArimaEstimate, PsiWeightsOfIntegratedModel) {
    ArimaFit fit;
    fit.p = 1;
    fit.d = 1;
    fit.phi = {0.5};
    // (1 - 0.5B)(1 - B) y = e: psi_j = sum_{i<=j} 0.5^i.
    const auto psi = psi_weights(fit, 5);
    // The running sum goes 1, 1.5, 1.75, 1.875, 1.9375.
    double expected = 0;
    for (int j = 0; j < 5; ++j) {
        expected += std::pow(0.5, j);
        EXPECT_NEAR(psi[j], expected, 1e-15);
    }
}

TEST(ArimaFilter, ForecastsAr1AndIntegratesDifferences) {
    ArimaFit fit;
    fit.p = 1;
    fit.has_mean = true;
    fit.mean = 10.0;
    fit.phi = {0.5};
    ArimaFilter filter(fit, {10.0, 12.0, 14.0});
    // Exact AR(1): the forecast decays towards the mean from the last value.
    EXPECT_NEAR(filter.forecast(1), 12.0, 1e-12);
    // The last value lies 4 above the mean and the gap halves at each step: 12 after one, 10 + 4 /
    // 8 = 10.5 after three.
    EXPECT_NEAR(filter.forecast(3), 10.5, 1e-12);
    filter.update(std::nan(""));  // missing: the forecast stands in
    // With 12 standing in for the missing value, the next forecast is 10 + 0.5 * 2 = 11.
    EXPECT_NEAR(filter.forecast(1), 11.0, 1e-12);

    // One difference and no coefficients make a random walk, whose forecast is the last value at
    // whatever horizon.
    ArimaFit rw;
    rw.d = 1;
    ArimaFilter walk(rw, {1.0, 3.0, 2.0});
    EXPECT_EQ(walk.forecast(1), 2.0);
    EXPECT_EQ(walk.forecast(50), 2.0);
    walk.update(7.0);
    EXPECT_EQ(walk.forecast(2), 7.0);
}

TEST(ArimaFilter, JsonRoundTripIsBitIdentical) {
    const auto y = integrate(simulate_arma({0.5}, {0.3}, 300, 5), 2.0);
    const auto fit = fit_arima_order(y, 1, 1, 1);
    ASSERT_TRUE(fit);
    ArimaFilter filter(*fit, y);
    tse::Json j = filter.to_json();
    ArimaFilter back = ArimaFilter::from_json(nlohmann::json::parse(j.dump()));
    // Both filters are advanced after the round trip, through a missing value as well, so any
    // state lost in the JSON would show up in the exact comparisons below.
    for (double v : {1.5, std::nan(""), -2.0}) {
        filter.update(v);
        back.update(v);
    }
    for (long h : {1L, 2L, 7L}) EXPECT_EQ(filter.forecast(h), back.forecast(h));
    // Two coefficients now contradict the order p = 1 stored beside them, while the rest of the
    // document stays valid.
    j["phi"] = {0.1, 0.2};
    EXPECT_ANY_THROW(ArimaFilter::from_json(j));
}

}  // namespace

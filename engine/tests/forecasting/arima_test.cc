// engine/tests/forecasting/arima_test.cc
#include "tse/forecasting/arima.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using namespace tse::forecasting;

// y_t = mean + phi . y_{t-1..} + e_t + theta . e_{t-1..}, after a burn-in.
std::vector<double> simulate_arma(const std::vector<double> &phi, const std::vector<double> &theta,
                                  std::size_t n, unsigned seed, double mean = 0.0) {
    // A fixed seed repeats the series from run to run, but the standard does not prescribe how
    // normal_distribution computes its draws, so another library may give other values and the
    // tests below need tolerances.
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const std::size_t burn = 200;
    std::vector<double> x(n + burn, 0.0), e(n + burn, 0.0);
    for (std::size_t t = 0; t < x.size(); ++t) {
        e[t] = noise(rng);
        double v = e[t];
        // The test i < t keeps t - 1 - i from wrapping below zero at the start, where fewer past
        // values exist than coefficients.
        for (std::size_t i = 0; i < phi.size() && i < t; ++i) v += phi[i] * x[t - 1 - i];
        for (std::size_t i = 0; i < theta.size() && i < t; ++i) v += theta[i] * e[t - 1 - i];
        x[t] = v;
    }
    std::vector<double> out(x.begin() + burn, x.end());
    // Added after the recursion, so it is the level the series moves around and not the constant
    // term: with a phi of 0.5 and a mean of 10, that term would be 5.
    for (double &v : out) v += mean;
    return out;
}

// Returns running sums that begin with the start value, one element longer than the input: {1, 2}
// from 5 gives 5, 6, 8. Differencing the result gives the input back, up to rounding.
std::vector<double> integrate(const std::vector<double> &w, double start) {
    std::vector<double> y{start};
    for (double v : w) y.push_back(y.back() + v);
    return y;
}

TEST(ArimaEstimate, RecoversAr2AndArma11Coefficients) {
    const auto ar2 = simulate_arma({0.6, -0.3}, {}, 2000, 11, 5.0);
    const auto f1 = fit_arima_order(ar2, 2, 0, 0);
    ASSERT_TRUE(f1);
    // With 2000 values the standard error of an AR(2) coefficient here is about sqrt((1 - 0.09) /
    // 2000) = 0.021, so the tolerance is a little over two of them.
    EXPECT_NEAR(f1->phi[0], 0.6, 0.05);
    EXPECT_NEAR(f1->phi[1], -0.3, 0.05);
    EXPECT_NEAR(f1->mean, 5.0, 0.1);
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
    // Compared with the estimates of f2 and not with the true 0.7 and 0.4: both fits see nearly
    // the same numbers once the series is differenced, so the tolerance can be tighter.
    EXPECT_NEAR(f3->phi[0], f2->phi[0], 0.02);
    EXPECT_NEAR(f3->theta[0], f2->theta[0], 0.02);
}

TEST(ArimaEstimate, SearchFindsTheSimulatedOrderAndDifferencing) {
    const auto ar2 = simulate_arma({0.6, -0.3}, {}, 800, 21);
    // The fields are the range of p, then d, then the range of q. A d of -1 leaves the
    // differencing to the search, which must settle on 0 for this stationary series.
    const auto best = search_arima(ar2, OrderRange{0, 3, -1, 0, 3});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->d, 0);
    // Only the sum is pinned down, since on a finite sample another mix of AR and MA terms can
    // score better than the simulated AR(2).
    EXPECT_GE(best->p + best->q, 2);
    EXPECT_EQ(choose_differencing(integrate(ar2, 0.0)), 1);
    EXPECT_EQ(choose_differencing(integrate(integrate(ar2, 0.0), 0.0)), 2);
    // A restricted range stays inside it.
    const auto ma_only = search_arima(ar2, OrderRange{0, 0, 0, 1, 2});
    ASSERT_TRUE(ma_only);
    EXPECT_EQ(ma_only->p, 0);
    EXPECT_GE(ma_only->q, 1);
}

TEST(ArimaEstimate, SearchAnswersTheSameOnOneOrManyThreads) {
    const auto y = integrate(simulate_arma({0.4}, {0.3}, 300, 22), 5.0);
    const auto one = search_arima(y, OrderRange{}, 1);
    ASSERT_TRUE(one);
    for (unsigned threads : {4u, 0u}) {
        const auto many = search_arima(y, OrderRange{}, threads);
        ASSERT_TRUE(many);
        EXPECT_EQ(std::make_tuple(many->p, many->d, many->q),
                  std::make_tuple(one->p, one->d, one->q));
        // Exact equality on purpose: the fitted numbers may not depend on how the orders were
        // shared among the threads.
        EXPECT_EQ(many->aicc, one->aicc);
        EXPECT_EQ(many->phi, one->phi);
        EXPECT_EQ(many->theta, one->theta);
    }
}

TEST(ArimaEstimate, CancellationOfTheCallerStopsAThreadedSearch) {
    struct Stop {};
    struct Hook : tse::CancellationHook {
        // Throws at the first poll, and with a type local to this test, so the expectation holds
        // only if the caller's own exception comes out of the search.
        void poll() override { throw Stop{}; }
    } hook;
    const auto y = integrate(simulate_arma({0.4}, {0.3}, 5000, 23), 5.0);
    tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
    EXPECT_THROW(search_arima(y, OrderRange{}, 4), Stop);
}

TEST(ArimaEstimate, CancellationReachesTheCallerWhateverShareOfTheOrdersItFits) {
    // On a short series the fits are quick, and with many threads the helpers may take every
    // order before the calling thread takes one: the caller must still see its cancellation.
    struct Stop {};
    struct Hook : tse::CancellationHook {
        int polls = 0;
        void poll() override {
            ++polls;
            throw Stop{};
        }
    };
    const auto y = integrate(simulate_arma({0.5}, {0.2}, 60, 5), 3.0);
    const auto uninterrupted = search_arima(y, OrderRange{}, 1);
    ASSERT_TRUE(uninterrupted);
    for (unsigned threads : {1u, 2u, 64u}) {
        SCOPED_TRACE("threads=" + std::to_string(threads));
        Hook hook;
        {
            // The scope ends with this block, so the second search below runs without the hook.
            tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
            EXPECT_THROW(search_arima(y, OrderRange{}, threads), Stop);
        }
        // Once the hook has thrown it must not be polled again, whether by another thread or while
        // the search winds down.
        EXPECT_EQ(hook.polls, 1);
        // Nothing of the stopped search lingers.
        const auto again = search_arima(y, OrderRange{}, threads);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->aicc, uninterrupted->aicc);
        EXPECT_EQ(again->phi, uninterrupted->phi);
        EXPECT_EQ(again->theta, uninterrupted->theta);
    }
}

TEST(ArimaEstimate, KpssMatchesHandWorkedValue) {
    // n = 4: lags = min(3, ceil(12 * 0.04^0.25)) = 3, residuals -1.5, -0.5, 0.5, 1.5.
    const std::vector<double> x = {1, 2, 3, 4};
    const std::vector<double> e = {-1.5, -0.5, 0.5, 1.5};
    // The partial sums are -1.5, -2, -1.5 and 0, with squares adding up to 8.5, so eta is 8.5 / 16
    // = 0.53125.
    double eta = 0, partial = 0;
    for (double v : e) {
        partial += v;
        eta += partial * partial;
    }
    eta /= 16.0;
    double s = 0;
    for (double v : e) s += v * v;
    // The lagged products are 1.25, -1.5 and -2.25, with weights falling from 0.75 to 0.25. This
    // takes s from 5 to 4.25, so the statistic is 0.53125 / 1.0625 = 0.5.
    for (int k = 1; k <= 3; ++k) {
        double c = 0;
        for (int t = k; t < 4; ++t) c += e[t] * e[t - k];
        s += 2.0 * (1.0 - k / 4.0) * c;
    }
    EXPECT_NEAR(kpss_level_statistic(x), eta / (s / 4.0), 1e-12);
    // A constant series has neither partial sums nor variance; the answer has to be 0 instead of
    // the NaN that 0 / 0 would give.
    EXPECT_EQ(kpss_level_statistic({3, 3, 3, 3}), 0.0);
}

TEST(ArimaEstimate, RejectsOrdersTheDataCannotCarry) {
    const auto short_series = simulate_arma({0.5}, {}, 6, 3);
    // Six values against p + q + 2 = 6 sit exactly on the limit, which still counts as too few.
    EXPECT_FALSE(fit_arima_order(short_series, 2, 0, 2));                  // n - d <= p + q + 2
    EXPECT_FALSE(fit_arima_order(std::vector<double>(50, 4.0), 1, 0, 0));  // constant
    EXPECT_FALSE(search_arima(std::vector<double>(50, 4.0), OrderRange{0, 2, 0, 0, 2}));
    // White noise is the model that accepts a constant series: its mean is the constant and its
    // variance is zero.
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
    // The expected weights are 1, 1.5, 1.75, 1.875 and 1.9375. They climb towards 2 and do not
    // fade, because a shock to an integrated series stays in its level.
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
    // The last value lies 4 above the mean and the gap halves with each step: 2 after one step,
    // 0.5 after three.
    EXPECT_NEAR(filter.forecast(3), 10.5, 1e-12);
    filter.update(std::nan(""));  // missing: the forecast stands in
    // The filter took in its own forecast of 12 for the missing value, so the next one is 10 + 0.5
    // * 2 = 11.
    EXPECT_NEAR(filter.forecast(1), 11.0, 1e-12);

    // Without coefficients or a mean, a model with d = 1 is a random walk: its forecast is the
    // last value at every horizon.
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
    ArimaFilter back = ArimaFilter::from_json(nlohmann::json::parse(j.dump()), 300);
    // Both filters go on with the same values, one of them missing, so state lost in the text
    // would show in the forecasts after it.
    for (double v : {1.5, std::nan(""), -2.0}) {
        filter.update(v);
        back.update(v);
    }
    for (long h : {1L, 2L, 7L}) EXPECT_EQ(filter.forecast(h), back.forecast(h));
    // Two coefficients contradict the p = 1 of this model, and reading it back must fail instead
    // of accepting them.
    j["phi"] = {0.1, 0.2};
    EXPECT_ANY_THROW(ArimaFilter::from_json(j, 300));
}

Vosterin arima(const tse::Json &config) { return Vosterin(Algorithm("arima", config)); }

// Uses the index of each value as its tick, so feeding a prefix leaves the next tick equal to the
// length of that prefix.
void feed(Vosterin &model, const std::vector<double> &y, std::size_t from = 0) {
    for (std::size_t t = from; t < y.size(); ++t) model.update(static_cast<long long>(t), y[t]);
}

std::string list_text(const std::vector<double> &xs) {
    std::string out = "[";
    for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + tse::format_double(xs[i]);
    return out + "]";
}

// Compares the bytes because == would call a NaN different from itself and 0.0 equal to -0.0.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ArimaModel, InitialisesAtTheTrainingSizeSoSmallerSizesInitialiseSooner) {
    const auto y = simulate_arma({0.5}, {}, 60, 31);
    Vosterin large = arima({{"min_training_data", 80}, {"p_max", 2}, {"q_max", 1}});
    feed(large, y);
    EXPECT_FALSE(large.is_initialized());
    // Before it is initialised, a model answers NaN as its forecast and infinite bounds instead of
    // throwing.
    EXPECT_TRUE(std::isnan(large.forecast_at(61)));
    EXPECT_TRUE(std::isinf(large.bounds_at(61, 0.9).first));

    Vosterin small = arima({{"min_training_data", 40}, {"p_max", 2}, {"q_max", 1}});
    // 39 values are one short of the training size; the value at tick 39 is the fortieth and sets
    // off the fit.
    feed(small, std::vector<double>(y.begin(), y.begin() + 39));
    EXPECT_FALSE(small.is_initialized());
    small.update(39, y[39]);
    EXPECT_TRUE(small.is_initialized());
    EXPECT_TRUE(std::isfinite(small.forecast_at(45)));
}

TEST(ArimaModel, FailedFitsRetryEveryQuarterAndForceFallsBack) {
    // Constant for the first window: no order can be fitted there.
    std::vector<double> y(20, 3.0);
    const auto noise = simulate_arma({}, {}, 10, 32);
    y.insert(y.end(), noise.begin(), noise.end());
    Vosterin model = arima({{"min_training_data", 20}, {"p_max", 1}, {"q_max", 1}, {"d", 0}});
    // The attempt at 20 values saw nothing but 3.0 and failed. The four noisy values after it
    // change nothing yet, because the next attempt is not due until 25 values.
    feed(model, std::vector<double>(y.begin(), y.begin() + 24));
    EXPECT_FALSE(model.is_initialized());
    model.update(24, y[24]);  // the retry comes ceil(20 / 4) = 5 values later
    EXPECT_TRUE(model.is_initialized());

    // The same constant window now initialises at once, with a fallback model that forecasts the
    // constant.
    Vosterin forced = arima({{"min_training_data", 20}, {"force_model", true}, {"d", 0}});
    feed(forced, std::vector<double>(20, 3.0));
    ASSERT_TRUE(forced.is_initialized());
    EXPECT_EQ(forced.forecast_at(40), 3.0);
}

TEST(ArimaModel, RefusesBadSettingsNamingThem) {
    struct Case {
        const char *kind;
        tse::Json config;
        // Text that the error message has to contain, mostly the setting together with the refused
        // value.
        const char *names;
    };
    // A fractional p_max is refused, not rounded, and the kind "arma" does not take the setting d
    // at all.
    const std::vector<Case> cases = {
        {"arima", {{"p_min", 3}, {"p_max", 2}}, "p_min=3"},
        {"arima", {{"q_min", -2}}, "q_min=-2"},
        {"arima", {{"p_max", 11}}, "p_max=11"},
        {"arima", {{"d", 12}}, "d=12"},
        {"arima", {{"min_training_data", 0}}, "min_training_data=0"},
        {"arima", {{"error_horizon_length", -3}}, "error_horizon_length=-3"},
        {"arima", {{"p_max", 1.5}}, "p_max"},
        {"arma", {{"q_min", 4}, {"q_max", 2}}, "q_min=4"},
        {"arma", {{"d", 1}}, "d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config.dump());
        try {
            Algorithm(c.kind, c.config);
            ADD_FAILURE() << "accepted";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument);
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
}

TEST(ArimaModel, BulkTrainingEqualsOneByOneAndTextRoundTripsBitForBit) {
    auto y = simulate_arma({0.6, -0.3}, {0.2}, 120, 33, 10.0);
    // One gap lies inside the first 60 values, used for training, and the other after them, so
    // both the fit and the later updates meet a missing value.
    y[50] = std::nan("");
    y[100] = std::nan("");
    std::vector<double> ticks(y.size());
    for (std::size_t t = 0; t < y.size(); ++t) ticks[t] = static_cast<double>(t);
    const tse::Json config = {
        {"min_training_data", 60}, {"p_max", 2}, {"q_max", 1}, {"error_horizon_length", 3}};
    Vosterin bulk = arima(config), single = arima(config);
    bulk.bulk_train(list_text(ticks), list_text(y));
    feed(single, y);
    // Comparing the serialized texts covers the whole saved state, not just a few forecasts.
    EXPECT_EQ(bulk.serialize(), single.serialize());

    Vosterin back = Vosterin::deserialize(bulk.serialize());
    // 121.5 falls between two ticks, so times that are not whole numbers are covered too.
    for (double t : {120.0, 121.5, 130.0}) {
        EXPECT_TRUE(same_bits(back.forecast_at(t), bulk.forecast_at(t)));
        EXPECT_TRUE(same_bits(back.error_at(t), bulk.error_at(t)));
        EXPECT_TRUE(same_bits(back.bounds_at(t, 0.8).second, bulk.bounds_at(t, 0.8).second));
    }
    // An uninitialised model keeps its buffer through the text too.
    Vosterin fresh = arima(config);
    // 59 values are one short of the training size. The next update initialises the restored model
    // only if its buffer came through the text complete.
    feed(fresh, std::vector<double>(y.begin(), y.begin() + 59));
    Vosterin fresh_back = Vosterin::deserialize(fresh.serialize());
    fresh.update(59, y[59]);
    fresh_back.update(59, y[59]);
    EXPECT_TRUE(fresh_back.is_initialized());
    EXPECT_EQ(fresh.serialize(), fresh_back.serialize());
}

TEST(ArimaModel, NinetyFivePercentBoundsCoverAboutNinetyFivePercent) {
    const auto y = simulate_arma({0.5}, {}, 3300, 34, 2.0);
    Vosterin model = arima({{"min_training_data", 300}, {"p_max", 2}, {"q_max", 0}, {"d", 0}});
    feed(model, std::vector<double>(y.begin(), y.begin() + 300));
    int inside = 0;
    for (std::size_t t = 300; t < y.size(); ++t) {
        // The bounds are asked for before the model sees y[t], so every check is a true one-step
        // forecast; updating first would let the model know the answer.
        const auto b = model.bounds_at(static_cast<double>(t), 0.95);
        inside += b.first <= y[t] && y[t] <= b.second;
        model.update(static_cast<long long>(t), y[t]);
    }
    // For 3000 independent checks the standard deviation of the share is sqrt(0.95 * 0.05 / 3000),
    // about 0.004, so the tolerance is nearly four of them.
    EXPECT_NEAR(inside / 3000.0, 0.95, 0.015);
}

}  // namespace

// engine/tests/forecasting/bats_test.cc
#include "tse/forecasting/bats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using namespace tse::forecasting;

// The series is a level of 50 rising by 0.2 a step with a 12-step season of amplitude 8. noise_sd
// must be greater than 0, because std::normal_distribution requires a positive deviation.
std::vector<double> seasonal_series(std::size_t n, double noise_sd, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, noise_sd);
    std::vector<double> y(n);
    for (std::size_t t = 0; t < n; ++t) {
        y[t] = 50.0 + 0.2 * t + 8.0 * std::sin(2 * M_PI * t / 12.0) + noise(rng);
    }
    return y;
}

TEST(Bats, ForecastsTrendAndSeasonOfAlmostNoiselessSeries) {
    const auto y = seasonal_series(144, 0.01, 1);
    // The fit sees 120 values, and the last 24 are held back as the truth for the forecasts.
    const auto model = fit_bats(std::vector<double>(y.begin(), y.begin() + 120), {12}, false);
    ASSERT_TRUE(model);
    EXPECT_NE(model->parameters().trend, BatsTrend::None);
    // Horizons count from the last fitted value, y[119], so h = 1 is checked against y[120]. The
    // 24 steps cover two whole seasons.
    for (long h = 1; h <= 24; ++h) EXPECT_NEAR(model->forecast(h), y[119 + h], 0.3) << h;
}

TEST(Bats, BoxCoxIsEstimatedOrRefusedOnNonPositiveData) {
    auto y = seasonal_series(96, 0.5, 2);
    // The exponential makes every value positive whatever the noise. Its inverse, the logarithm,
    // is the lambda = 0 end of the Box-Cox family, so a transform suits this data.
    for (double &v : y) v = std::exp(v / 20.0);
    const auto transformed = fit_bats(y, {12}, true);
    ASSERT_TRUE(transformed);
    EXPECT_TRUE(transformed->parameters().box_cox);
    EXPECT_GE(transformed->parameters().lambda, 0.0);
    EXPECT_LE(transformed->parameters().lambda, 1.0);
    // A non-positive update is refused and changes nothing.
    BatsModel copy = *transformed;
    EXPECT_THROW(copy.update(-1.0), tse::EngineException);
    EXPECT_EQ(copy.forecast(3), transformed->forecast(3));

    // A single zero is enough to rule the transform out. The fit still succeeds without it, and
    // box_cox_refused records that it was asked for but not used.
    y[10] = 0.0;
    const auto refused = fit_bats(y, {12}, true);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->parameters().box_cox);
    EXPECT_TRUE(refused->parameters().box_cox_refused);
}

TEST(Bats, VarianceFactorOfSimpleSmoothingAndDampedTrend) {
    BatsParameters p;
    p.alpha = 0.3;
    BatsStates s;
    s.level = 4.0;
    const BatsModel level_only(p, s);
    // Simple exponential smoothing: v_h = 1 + (h - 1) alpha^2.
    EXPECT_NEAR(level_only.variance_factor(1), 1.0, 1e-15);
    // Each of the three earlier shocks enters with weight alpha, so the factor is 1 + 3 * 0.3 *
    // 0.3 = 1.27.
    EXPECT_NEAR(level_only.variance_factor(4), 1.0 + 3 * 0.09, 1e-14);
    // Without a trend or a season the forecast is the level itself at any horizon, so exact
    // equality is right here.
    EXPECT_EQ(level_only.forecast(7), 4.0);

    // The second model keeps alpha = 0.3 and level = 4.0 from the first and adds only the damped
    // trend.
    p.trend = BatsTrend::Damped;
    p.beta = 0.1;
    p.phi = 0.9;
    s.trend = 1.0;
    const BatsModel damped(p, s);
    // Level + phi + phi^2 for h = 2; c_j = alpha + beta (phi + ... + phi^j).
    EXPECT_NEAR(damped.forecast(2), 4.0 + 0.9 + 0.81, 1e-12);
    // The weights are 0.39 and 0.471, so the factor for h = 3 is 1 + 0.1521 + 0.221841 = 1.373941.
    // Only two weights appear because the shock of the third step itself counts as the leading 1.
    const double c1 = 0.3 + 0.1 * 0.9, c2 = 0.3 + 0.1 * (0.9 + 0.81);
    EXPECT_NEAR(damped.variance_factor(3), 1.0 + c1 * c1 + c2 * c2, 1e-12);
}

TEST(Bats, ConstantSeriesForecastsTheConstant) {
    const auto model = fit_bats(std::vector<double>(40, 3.5), {}, false);
    ASSERT_TRUE(model);
    EXPECT_NEAR(model->forecast(5), 3.5, 1e-12);
    EXPECT_NEAR(model->sigma2(), 0.0, 1e-20);
    // Two values in all are too few: the result tests false and nothing is thrown, which is why
    // the other tests assert the result before they dereference it.
    EXPECT_FALSE(fit_bats({1.0, 2.0}, {}, false));
}

TEST(Bats, JsonRoundTripIsBitIdentical) {
    const auto y = seasonal_series(100, 1.0, 3);
    // Two periods make the JSON carry more than one set of seasonal states.
    auto model = fit_bats(y, {12, 4}, false);
    ASSERT_TRUE(model);
    tse::Json j = model->to_json();
    // The trip goes through dumped text and not just a JSON object, so the printed numbers must
    // parse back to the same doubles.
    BatsModel back = BatsModel::from_json(nlohmann::json::parse(j.dump()));
    // The NaN between two values checks that both models step over a missing value in the same
    // way.
    for (double v : {60.0, std::nan(""), 61.5}) {
        model->update(v);
        back.update(v);
    }
    // With periods 12 and 4, horizon 1 wraps neither season, 5 wraps the shorter one and 13 wraps
    // both.
    for (long h : {1L, 5L, 13L}) {
        EXPECT_EQ(model->forecast(h), back.forecast(h));
        EXPECT_EQ(model->variance_factor(h), back.variance_factor(h));
    }
    // A seasonal list of one value fits neither period, so loading must refuse it instead of
    // building a model with too few states.
    j["seasonal"][0] = {1.0};
    EXPECT_THROW(BatsModel::from_json(j), tse::EngineException);
}

Vosterin bats(long long n, bool box_cox) {
    return Vosterin(
        Algorithm("bats", {{"training_sample_size", n}, {"box_cox_transform", box_cox}}));
}

TEST(BatsModel, InitialisesAtTheTrainingSizeWithTheSelectedSeason) {
    const auto y = seasonal_series(150, 1.0, 4);
    Vosterin model = bats(120, false);
    // Ticks 0 to 118 are 119 values, one short of the training size; the fit comes with the next.
    for (long long t = 0; t < 119; ++t) model.update(t, y[t]);
    EXPECT_FALSE(model.is_initialized());
    model.update(119, y[119]);
    ASSERT_TRUE(model.is_initialized());
    // The pattern leaves the list open, so more periods may follow the first.
    EXPECT_NE(model.to_string().find("periods=[12"), std::string::npos) << model.to_string();
    EXPECT_EQ(model.error_horizon_length(), 0);
    // Sizes 1 to 7 are raised to 8.
    Vosterin tiny = bats(3, false);
    for (long long t = 0; t < 8; ++t) {
        EXPECT_FALSE(tiny.is_initialized());
        tiny.update(t, y[t]);
    }
    EXPECT_TRUE(tiny.is_initialized());
}

TEST(BatsModel, RefusesNonPositiveSizesAndUpdatesTheTransformCannotTake) {
    for (long long n : {0LL, -5LL}) EXPECT_THROW(bats(n, false), tse::EngineException);
    // The training size has no default, so leaving it out is refused as well.
    EXPECT_THROW(Vosterin(Algorithm("bats", {{"box_cox_transform", true}})), tse::EngineException);

    auto y = seasonal_series(60, 0.5, 5);
    Vosterin model = bats(48, true);
    for (long long t = 0; t < 48; ++t) model.update(t, y[t]);
    ASSERT_TRUE(model.is_initialized());
    // The serialized text stands for the whole state, so comparing it later shows that the refused
    // update left no trace in the model or its ticks.
    const std::string before = model.serialize();
    EXPECT_THROW(model.update(48, -1.0), tse::EngineException);
    EXPECT_EQ(model.serialize(), before);

    // The negative value is among the 48 training values, so the fit turns the transform off for
    // this model.
    y[3] = -2.0;
    Vosterin refused = bats(48, true);
    for (long long t = 0; t < 48; ++t) refused.update(t, y[t]);
    EXPECT_NE(refused.to_string().find("boxcox=off(non-positive)"), std::string::npos);
    refused.update(48, -1.0);  // no transform in use: any value is fine
}

TEST(BatsModel, RetriesAtEveryValueUntilItsSampleHoldsTwoFiniteValues) {
    // The sample is the latest 8 values; the model fits once two of them are finite.
    const double nan = std::nan("");
    const auto y = seasonal_series(40, 1.0, 8);
    struct Gaps {
        const char *label;
        std::vector<std::size_t> finite;  // the positions that keep their value
    };
    // The expected ticks are 14, 11, 19, 26 and 7. In the first row the sample ending at tick 9
    // spans 2 to 9 and has lost the value at 0, so the model must wait for the one at 14. In the
    // last row two values are there early, but the first full sample ends only at tick 7.
    const std::vector<Gaps> table = {
        {"the first finite value drops out long before the next", {0, 9, 14}},
        {"the first finite value drops out as the second comes", {2, 10, 11}},
        {"two finite values within one sample", {12, 19}},
        {"adjacent finite values", {25, 26}},
        {"the first two values", {0, 1}},
    };
    for (const Gaps &gaps : table) {
        SCOPED_TRACE(gaps.label);
        std::vector<double> values(y.size(), nan);
        for (std::size_t t : gaps.finite) values[t] = y[t];
        // Zero can mean "not found" because the search starts at 7, the end of the first full
        // sample.
        std::size_t expected = 0;
        for (std::size_t t = 7; t < values.size() && expected == 0; ++t) {
            int finite = 0;
            for (std::size_t k = t - 7; k <= t; ++k) finite += std::isfinite(values[k]) ? 1 : 0;
            if (finite >= 2) expected = t;
        }
        ASSERT_NE(expected, 0u);
        Vosterin model = bats(8, false);
        std::size_t initialised = 0;
        for (std::size_t t = 0; t < values.size() && initialised == 0; ++t) {
            model.update(static_cast<long long>(t), values[t]);
            if (model.is_initialized()) initialised = t;
        }
        EXPECT_EQ(initialised, expected);
    }
}

TEST(BatsModel, BulkTrainingEqualsOneByOneAndTheTextRoundTrips) {
    auto y = seasonal_series(90, 1.0, 6);
    // One gap falls inside the 60 training values and the other after the fit, so both ways of
    // handling a missing value are compared.
    y[20] = std::nan("");
    y[70] = std::nan("");
    std::string ticks = "[", values = "[";
    Vosterin single = bats(60, false);
    for (std::size_t t = 0; t < y.size(); ++t) {
        ticks += (t ? ", " : "") + std::to_string(t);
        values += (t ? ", " : "") + tse::format_double(y[t]);
        single.update(static_cast<long long>(t), y[t]);
    }
    Vosterin bulk = bats(60, false);
    bulk.bulk_train(ticks + "]", values + "]");
    EXPECT_EQ(bulk.serialize(), single.serialize());
    const Vosterin back = Vosterin::deserialize(bulk.serialize());
    // The last tick is 89, so these are 1, 6 and 31 steps ahead.
    for (double t : {90.0, 95.0, 120.0}) {
        EXPECT_EQ(back.forecast_at(t), bulk.forecast_at(t));
        EXPECT_EQ(back.error_at(t), bulk.error_at(t));
    }
}

}  // namespace

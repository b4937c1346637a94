// engine/tests/forecasting/auto_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using namespace tse::forecasting;

// The Algorithm constructor and the Vosterin around it run in one expression, so a test can wrap
// this call in EXPECT_THROW and catch a refusal from either of them.
Vosterin make(const char *kind, const tse::Json &config) {
    return Vosterin(Algorithm(kind, config));
}

// The noise is autoregressive: x starts at 0 and keeps the fraction ar of its last value before a
// fresh unit normal draw is added. The fixed seed makes the series repeatable, which lets the
// model under test and the brute-force search work on identical values.
std::vector<double> series(std::size_t n, double season_amplitude, double ar, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> y(n);
    double x = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        x = ar * x + noise(rng);
        y[t] = 20.0 + season_amplitude * std::sin(2 * M_PI * t / 12.0) + x;
    }
    return y;
}

// The rule by brute force: each candidate trained on the first 80 % through the public
// models, then scored on one-step errors over the rest.
std::string best_candidate(const std::vector<double> &y) {
    // Multiplying before dividing keeps the integer arithmetic right: 150 * 4 / 5 gives 120
    // training values and leaves 30 to score. Each config below gets this head as its training
    // size.
    const long long n = static_cast<long long>(y.size()), head = n * 4 / 5;
    struct Candidate {
        std::string label;
        const char *kind;
        tse::Json config;
    };
    // The labels are compared with the text after "chose=" in the automatic model's description,
    // so their spelling matters. Their order matters only on a tie, where the earlier candidate
    // stays.
    const std::vector<Candidate> candidates = {
        {"holt-winters additive",
         "holt-winters",
         {{"is_season_length", false},
          {"number_of_samples", head},
          {"algorithm_type", "additive"}}},
        {"holt-winters multiplicative",
         "holt-winters",
         {{"is_season_length", false},
          {"number_of_samples", head},
          {"algorithm_type", "multiplicative"}}},
        {"arima", "arima", {{"min_training_data", head}, {"p_max", 3}, {"q_max", 3}}},
        {"bats", "bats", {{"training_sample_size", head}, {"box_cox_transform", false}}},
    };
    std::string best;
    double best_mse = std::numeric_limits<double>::infinity();
    for (const auto &c : candidates) {
        Vosterin model = make(c.kind, c.config);
        for (long long t = 0; t < head; ++t) model.update(t, y[t]);
        // A candidate that has not fitted by the end of the head has no usable forecasts and drops
        // out of the comparison.
        if (!model.is_initialized()) continue;
        double sse = 0.0;
        for (long long t = head; t < n; ++t) {
            // The forecast is taken before the model sees y[t]. Updating first would score a value
            // already learned, and the error would no longer be a one-step forecast error.
            const double e = y[t] - model.forecast_at(static_cast<double>(t));
            sse += e * e;
            model.update(t, y[t]);
        }
        // The infinite start lets any finite mean win. A NaN mean compares false and so can never
        // be chosen.
        if (sse / (n - head) < best_mse) {
            best_mse = sse / (n - head);
            best = c.label;
        }
    }
    return best;
}

TEST(AutoModel, ChoosesTheCandidateWithTheSmallestOneStepError) {
    for (const auto &y :
         {series(120, 6.0, 0.2, 1), series(150, 0.0, 0.8, 2), series(100, 3.0, 0.5, 3)}) {
        // The training size equals the series length, so the choice falls on the last value and
        // uses the same data that best_candidate splits.
        Vosterin model = make("auto", {{"min_training_data", static_cast<long long>(y.size())}});
        for (std::size_t t = 0; t < y.size(); ++t) {
            EXPECT_FALSE(model.is_initialized());
            model.update(static_cast<long long>(t), y[t]);
        }
        ASSERT_TRUE(model.is_initialized());
        const std::string chosen = "chose=" + best_candidate(y);
        EXPECT_NE(model.to_string().find(chosen), std::string::npos)
            << model.to_string() << " expected " << chosen;
    }
}

TEST(AutoModel, SizesAndHorizonsAreCheckedOrRaised) {
    // In turn: a zero size, no size at all, a negative history length and an unknown keyword.
    for (const tse::Json &bad :
         {tse::Json{{"min_training_data", 0}}, tse::Json{{"error_history_length", 2}},
          tse::Json{{"min_training_data", 20}, {"error_history_length", -1}},
          tse::Json{{"min_training_data", 20}, {"season", 2}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(make("auto", bad), tse::EngineException);
    }
    // A size of 3 is accepted but raised: the loop below finds the model unfitted before each of
    // its eight updates and fitted after the eighth.
    Vosterin model = make("auto", {{"min_training_data", 3}, {"error_history_length", 2}});
    EXPECT_EQ(model.error_horizon_length(), 2);
    const auto y = series(8, 2.0, 0.3, 4);
    for (long long t = 0; t < 8; ++t) {
        EXPECT_FALSE(model.is_initialized());
        model.update(t, y[t]);
    }
    EXPECT_TRUE(model.is_initialized());
}

TEST(AutoModel, ConstantSeriesForecastsTheConstant) {
    Vosterin model = make("auto", {{"min_training_data", 30}});
    for (long long t = 0; t < 30; ++t) model.update(t, 7.0);
    ASSERT_TRUE(model.is_initialized());
    // The last tick is 29, so tick 40 lies eleven steps ahead and the constant must hold well past
    // the next step.
    EXPECT_NEAR(model.forecast_at(40), 7.0, 1e-9);
}

TEST(AutoModel, BulkTrainingEqualsOneByOneAndTheTextRoundTrips) {
    auto y = series(100, 4.0, 0.4, 5);
    // The gap lies inside the 80 training values, so it has to survive both the list text and the
    // fit.
    y[30] = std::nan("");
    std::string ticks = "[", values = "[";
    Vosterin single = make("auto", {{"min_training_data", 80}, {"error_history_length", 3}});
    for (std::size_t t = 0; t < y.size(); ++t) {
        ticks += (t ? ", " : "") + std::to_string(t);
        values += (t ? ", " : "") + tse::format_double(y[t]);
        single.update(static_cast<long long>(t), y[t]);
    }
    Vosterin bulk = make("auto", {{"min_training_data", 80}, {"error_history_length", 3}});
    bulk.bulk_train(ticks + "]", values + "]");
    EXPECT_EQ(bulk.serialize(), single.serialize());
    Vosterin back = Vosterin::deserialize(bulk.serialize());
    EXPECT_EQ(back.to_string(), bulk.to_string());
    // Updating both models shows that the text also carries the state which only the next update
    // uses.
    back.update(100, 21.0);
    bulk.update(100, 21.0);
    // These are one and four steps after tick 100, the second beyond the error history length of
    // 3.
    for (double t : {101.0, 104.0}) {
        EXPECT_EQ(back.forecast_at(t), bulk.forecast_at(t));
        EXPECT_EQ(back.error_at(t), bulk.error_at(t));
    }
}

}  // namespace

// engine/tests/forecasting/model_scale_test.cc
// Every algorithm answers alike wherever its ticks start and whatever the scale of its values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::Json;
using tse::forecasting::Algorithm;
using tse::forecasting::Vosterin;

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kLength = 120;

struct Kind {
    const char *name;
    Json config;
};

const std::vector<Kind> &kinds() {
    static const std::vector<Kind> all = {
        {"holt-winters",
         {{"samples_per_season", 12},
          {"initial_training_seasons", 10},
          {"error_history_length", 2}}},
        {"holt-winters",
         {{"samples_per_season", 12},
          {"initial_training_seasons", 10},
          {"algorithm_type", "multiplicative"}}},
        {"arima", {{"min_training_data", 100}, {"p_max", 2}, {"q_max", 2}}},
        {"arma", {{"min_training_data", 100}, {"p_max", 2}, {"q_max", 1}}},
        {"bats", {{"training_sample_size", 100}, {"box_cox_transform", true}}},
        {"auto", {{"min_training_data", 100}}},
    };
    return all;
}

// A noisy seasonal series whose first value lies in [1, 2), as every value's scale is then
// chosen by the power of two that multiplies it.
std::vector<double> seasonal_series() {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> noise(0.0, 0.5);
    std::vector<double> y(kLength);
    for (size_t t = 0; t < kLength; ++t)
        y[t] = 20.0 + 0.05 * double(t) + 5.0 * std::sin(2 * kPi * double(t) / 12.0) + noise(rng);
    y[0] = 1.5;
    return y;
}

struct Answers {
    std::vector<double> forecasts, errors, lower, upper;
    double interval;
};

// Trains on `y` times `scale` at ticks first + step * i and forecasts 1, 3, 5, 7 and 9
// steps ahead, giving the answers divided by `scale`.
Answers answers(const Kind &kind, long long first, long long step, double scale) {
    Vosterin model{Algorithm(kind.name, kind.config)};
    const auto y = seasonal_series();
    for (size_t i = 0; i < y.size(); ++i)
        model.update(first + step * static_cast<long long>(i), y[i] * scale);
    EXPECT_TRUE(model.is_initialized());
    Answers out;
    out.interval = model.average_interval();
    const long long last = model.last_time_updated();
    for (long long h = 1; h < 10; h += 2) {
        const long long tick = last + step * h;
        out.forecasts.push_back(model.forecast_at(tick) / scale);
        out.errors.push_back(model.error_at(tick) / scale);
        const auto [lo, hi] = model.bounds_at(tick, 0.9);
        out.lower.push_back(lo / scale);
        out.upper.push_back(hi / scale);
    }
    return out;
}

// Equal to the bit (a NaN error equals a NaN error).
void expect_same(const Answers &got, const Answers &expected) {
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b,
                         const char *what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0)
                << what << "[" << i << "]: " << a[i] << " vs " << b[i];
    };
    same(got.forecasts, expected.forecasts, "forecast");
    same(got.errors, expected.errors, "error");
    same(got.lower, expected.lower, "lower bound");
    same(got.upper, expected.upper, "upper bound");
}

TEST(ModelTicks, ForecastsDoNotDependOnWhereTheTicksStart) {
    // Epoch nanoseconds (where doubles are 256 apart), epoch milliseconds, the lowest tick.
    const std::vector<long long> origins = {1800000000000000000LL, 1700000000000LL,
                                            std::numeric_limits<long long>::min()};
    for (const auto &kind : kinds()) {
        for (long long step : {1LL, 100LL}) {
            const Answers near_zero = answers(kind, 0, step, 1.0);
            for (long long first : origins) {
                SCOPED_TRACE(kind.config.dump() + " first=" + std::to_string(first) +
                             " step=" + std::to_string(step));
                const Answers shifted = answers(kind, first, step, 1.0);
                EXPECT_EQ(shifted.interval, double(step));
                expect_same(shifted, near_zero);
            }
        }
    }
}

TEST(ModelTicks, EpochNanosecondTicksMapToTheirSteps) {
    Vosterin model{Algorithm("holt-winters", {{"samples_per_season", 4}})};
    const long long t0 = 1797521017157000000LL;
    for (long long i = 0; i < 16; ++i) model.update(t0 + 100 * i, double(i % 4));
    const long long last = t0 + 1500;
    EXPECT_EQ(model.average_interval(), 100.0);
    EXPECT_EQ(model.horizon_of(last), 1);
    EXPECT_EQ(model.horizon_of(last + 1), 1);
    EXPECT_EQ(model.horizon_of(last + 101), 2);
    EXPECT_EQ(model.horizon_of(last + 800), 8);
    // A double tick keeps what a double holds: here the nearest multiple of 256.
    EXPECT_EQ(model.horizon_of(static_cast<double>(last + 800)), 8);
}

TEST(ModelScale, ForecastsScaleWithTheValues) {
    // Multiplying the values by a power of two multiplies every answer by it, exactly; by
    // 10^k, to within the rounding of the products.
    for (const auto &kind : kinds()) {
        const Answers unit = answers(kind, 0, 1, 1.0);
        for (double scale : {std::ldexp(1.0, 997), std::ldexp(1.0, -997), std::ldexp(1.0, 500),
                             std::ldexp(1.0, -500)}) {
            SCOPED_TRACE(kind.config.dump() + " scale=" + std::to_string(std::ilogb(scale)));
            expect_same(answers(kind, 0, 1, scale), unit);
        }
        for (double scale : {1e300, 1e-300, 1e150, 1e-150}) {
            SCOPED_TRACE(kind.config.dump() + " scale=" + std::to_string(scale));
            const Answers scaled = answers(kind, 0, 1, scale);
            for (size_t i = 0; i < unit.forecasts.size(); ++i) {
                EXPECT_NEAR(scaled.forecasts[i], unit.forecasts[i],
                            1e-6 * std::fabs(unit.forecasts[i]));
                EXPECT_NEAR(scaled.lower[i], unit.lower[i], 1e-6 * std::fabs(unit.lower[i]));
                EXPECT_NEAR(scaled.upper[i], unit.upper[i], 1e-6 * std::fabs(unit.upper[i]));
            }
        }
    }
}

TEST(ModelLevel, MultiplicativeHoltWintersFitsAlikeAtEveryLevel) {
    // Seasonal factors are dimensionless: stepped in the values' unit, they left their domain
    // from level 1e5 on and the fit stayed at its start.
    std::mt19937_64 rng(5);
    std::normal_distribution<double> walk(0.0, 0.4), noise(0.0, 0.5);
    std::vector<double> y(kLength);
    double drift = 0.0;
    for (size_t t = 0; t < kLength; ++t) {
        drift += walk(rng);
        y[t] = 20.0 + drift + 5.0 * std::sin(2 * kPi * double(t) / 12.0) + noise(rng);
    }
    const auto minus_level = [&](double level) {
        Vosterin model{Algorithm("holt-winters", {{"samples_per_season", 12},
                                                  {"initial_training_seasons", 10},
                                                  {"algorithm_type", "multiplicative"}})};
        for (size_t t = 0; t < kLength; ++t) model.update(static_cast<long long>(t), y[t] + level);
        std::vector<double> out;
        for (long long h = 0; h < 12; ++h) out.push_back(model.forecast_at(120 + h) - level);
        return out;
    };
    const auto reference = minus_level(1e3);
    for (double level : {1e5, 1e9, 1e12}) {
        const auto shifted = minus_level(level);
        for (size_t h = 0; h < shifted.size(); ++h)
            EXPECT_NEAR(shifted[h], reference[h], 0.02) << "level " << level << " h " << h;
    }
}

TEST(ModelScale, TheScaleTravelsWithTheModelText) {
    Vosterin model{Algorithm("holt-winters", {{"samples_per_season", 12}})};
    const auto y = seasonal_series();
    for (size_t i = 0; i < 100; ++i) model.update(static_cast<long long>(i), std::ldexp(y[i], 997));
    Vosterin back = Vosterin::deserialize(model.serialize());
    for (size_t i = 100; i < y.size(); ++i) {
        model.update(static_cast<long long>(i), std::ldexp(y[i], 997));
        back.update(static_cast<long long>(i), std::ldexp(y[i], 997));
    }
    EXPECT_EQ(back.serialize(), model.serialize());
    EXPECT_EQ(back.forecast_at(130LL), model.forecast_at(130LL));

    // A text without a scale was written when values reached the model as they are.
    Json text = tse::parse_json(model.serialize(), "test");
    text["state"]["scale"] = -997;
    EXPECT_EQ(Vosterin::deserialize(text.dump()).serialize(), model.serialize());
    text["state"].erase("scale");
    EXPECT_NE(Vosterin::deserialize(text.dump()).forecast_at(130LL), model.forecast_at(130LL));
    for (const Json &bad : {Json("x"), Json(5000), Json(1.5), Json::array()}) {
        text["state"]["scale"] = bad;
        try {
            Vosterin::deserialize(text.dump());
            ADD_FAILURE() << "accepted scale " << bad.dump();
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::Format);
            EXPECT_NE(e.message().find("scale"), std::string::npos) << e.message();
        }
    }
}

}  // namespace

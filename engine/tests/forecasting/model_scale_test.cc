// engine/tests/forecasting/model_scale_test.cc
// Every algorithm answers alike wherever its ticks start and whatever the scale of its values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    EXPECT_TRUE(same(got.forecasts, expected.forecasts));
    EXPECT_TRUE(same(got.errors, expected.errors));
    EXPECT_TRUE(same(got.lower, expected.lower));
    EXPECT_TRUE(same(got.upper, expected.upper));
}

TEST(ModelTicks, ForecastsDoNotDependOnWhereTheTicksStart) {
    struct Origin {
        long long first, step;
    };
    const long long ns = 1800000000000000000LL;  // epoch nanoseconds, where doubles are 256 apart
    for (const auto &kind : kinds()) {
        for (long long step : {1LL, 100LL}) {
            const Answers near_zero = answers(kind, 0, step, 1.0);
            EXPECT_EQ(near_zero.interval, double(step));
            for (auto origin : {Origin{ns, step}, Origin{1700000000000LL, step},
                                Origin{std::numeric_limits<long long>::max() - 200 * step, step},
                                Origin{std::numeric_limits<long long>::min(), step}}) {
                SCOPED_TRACE(kind.config.dump() + " first=" + std::to_string(origin.first) +
                             " step=" + std::to_string(step));
                const Answers shifted = answers(kind, origin.first, origin.step, 1.0);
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

}  // namespace

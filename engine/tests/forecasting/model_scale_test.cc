// engine/tests/forecasting/model_scale_test.cc
// Every algorithm answers alike wherever its ticks start and whatever the scale of its values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/format.h"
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

// A noisy seasonal series; its largest value in every training window lies in [16, 32). Its
// odd first value keeps the ARIMA fits well conditioned: on the series without it their
// estimates move by 5e-6 with the rounding of the values times 0.75.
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
Answers answers(const Kind &kind, long long first, long long step, double scale,
                const std::vector<double> &y = seasonal_series()) {
    Vosterin model{Algorithm(kind.name, kind.config)};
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

// Equal to the bit, or with `rel` to within rel times the expected magnitude; a NaN error
// equals a NaN error.
void expect_same(const Answers &got, const Answers &expected, double rel = 0.0) {
    const auto same = [rel](const std::vector<double> &a, const std::vector<double> &b,
                            const char *what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) {
            const bool equal = rel == 0.0         ? std::memcmp(&a[i], &b[i], sizeof(double)) == 0
                               : std::isnan(b[i]) ? std::isnan(a[i])
                                                  : std::fabs(a[i] - b[i]) <= rel * std::fabs(b[i]);
            EXPECT_TRUE(equal) << what << "[" << i << "]: " << a[i] << " vs " << b[i];
        }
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

TEST(ModelTicks, TicksAtTheTopOfTheRangeMapExactlyAndTicksBeyondItAreRefused) {
    constexpr long long kTop = std::numeric_limits<long long>::max();
    const auto trained_up_to = [](long long last, long long step) {
        Vosterin model{Algorithm("holt-winters", {{"samples_per_season", 4}})};
        for (long long i = 15; i >= 0; --i) model.update(last - step * i, double(i % 4));
        return model;
    };
    for (long long step : {1LL, 1000LL, 1000000000000000LL}) {
        SCOPED_TRACE("step=" + std::to_string(step));
        const Vosterin model = trained_up_to(kTop - 10 * step, step);
        for (long long k = 1; k <= 10; ++k)
            EXPECT_EQ(model.horizon_of(model.last_time_updated() + k * step), k);
    }
    // 2^63 is the double nearest the top tick, and no tick itself.
    const Vosterin model = trained_up_to(kTop, 1000);
    for (double beyond : {0x1p63, 0x1p63 + 2048.0 * 5, 1e19, -0x1p63 - 2048.0, double(INFINITY),
                          -double(INFINITY)}) {
        SCOPED_TRACE(beyond);
        try {
            model.forecast_at(beyond);
            ADD_FAILURE() << "answered";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument);
            EXPECT_NE(e.message().find("forecast tick " + tse::format_double(beyond) +
                                       " lies outside the 64-bit integer range"),
                      std::string::npos)
                << e.message();
        }
    }
    EXPECT_EQ(model.horizon_of(-0x1p63), 1);
}

TEST(ModelScale, ForecastsScaleWithTheValues) {
    // Multiplying the values by a power of two multiplies every answer by it, exactly, where
    // the scale takes them to the same values: to the series times 2^-4, whose largest value
    // in every training window lies in [1, 2) and is taken as it is. By 10^k, to within the
    // rounding of the products.
    for (const auto &kind : kinds()) {
        const Answers in_band = answers(kind, 0, 1, std::ldexp(1.0, -4));
        for (double scale : {std::ldexp(1.0, 997), std::ldexp(1.0, -997), std::ldexp(1.0, 500),
                             std::ldexp(1.0, -500)}) {
            SCOPED_TRACE(kind.config.dump() + " scale=" + std::to_string(std::ilogb(scale)));
            expect_same(answers(kind, 0, 1, scale), in_band);
        }
        for (double scale : {1e300, 1e-300, 1e150, 1e-150}) {
            SCOPED_TRACE(kind.config.dump() + " scale=" + std::to_string(scale));
            const Answers scaled = answers(kind, 0, 1, scale);
            for (size_t i = 0; i < in_band.forecasts.size(); ++i) {
                EXPECT_NEAR(scaled.forecasts[i], in_band.forecasts[i],
                            1e-6 * std::fabs(in_band.forecasts[i]));
                EXPECT_NEAR(scaled.lower[i], in_band.lower[i], 1e-6 * std::fabs(in_band.lower[i]));
                EXPECT_NEAR(scaled.upper[i], in_band.upper[i], 1e-6 * std::fabs(in_band.upper[i]));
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

    // 2^997 times a largest training value in [16, 32).
    Json text = tse::parse_json(model.serialize(), "test");
    EXPECT_EQ(text["state"]["scale"], -1001);
    // A text without a scale was written when values reached the model as they are.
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

TEST(ModelScale, ATinyFirstValueChangesNothing) {
    // The scale follows the largest value: a first value near zero, even a subnormal one,
    // answers as a zero there does, among ordinary values and among huge ones.
    for (Kind kind : kinds()) {
        // Transforms for values > 0 only tell a tiny value from a zero, rightly.
        if (kind.config.value("algorithm_type", std::string()) == "multiplicative") continue;
        if (kind.config.contains("box_cox_transform")) kind.config["box_cox_transform"] = false;
        for (int binade : {0, 1000}) {
            std::vector<double> y = seasonal_series();
            for (double &v : y) v = std::ldexp(v, binade);
            y[0] = 0.0;
            const Answers zero = answers(kind, 0, 1, 1.0, y);
            for (double tiny : {1e-30, 1e-300, 5e-324, -1e-300}) {
                SCOPED_TRACE(kind.config.dump() + " first=" + tse::format_double(tiny) +
                             " others near 2^" + std::to_string(binade));
                y[0] = tiny;
                expect_same(answers(kind, 0, 1, 1.0, y), zero, 1e-9);
            }
        }
    }
}

// Texts written when the first finite non-zero value chose the scale for good: a model fitted
// with the scale -1004, and one before its fit whose first value 1e-300 chose 997, which
// holds its larger values scaled by 2^997 too.
constexpr const char *kFittedAtScaleText =
    R"({"algorithm":{"config":{"initial_training_seasons":2,"samples_per_season":4},)"
    R"("kind":"holt-winters"},"format":"tse.vosterin","state":{"count":12,"first":0,"last":11,)"
    R"("missing":0,"model":{"alpha":0.0001,"beta":2.635523088140883e-09,)"
    R"("gamma":8.966480705186989e-52,"initialized":true,"k":2,"level":1.3457187490219626,)"
    R"("phase":0,"s":4,"seasonal":[-0.076171875,0.068359375,-0.201171875,0.208984375],)"
    R"("sigma2":0.0007630157533291154,"trend":0.003906250411765483},"scale":-1004,)"
    R"("tracker":{"counts":[4],"full":true,"horizon":1,"pending":[[1.2734531244337282]],)"
    R"("recent":[],"sum_squares":[0.009886242786796824]}},"version":1})";
constexpr const char *kUnfittedText =
    R"({"algorithm":{"config":{"initial_training_seasons":2,"samples_per_season":4},)"
    R"("kind":"holt-winters"},"format":"tse.vosterin","state":{"count":5,"first":0,"last":4,)"
    R"("missing":0,"model":{"buffer":[1.3393857589828342,2.8796793818130934e+301,)"
    R"(2.4443790101436723e+301,3.214525821558802e+301,2.6118022300165266e+301],)"
    R"("initialized":false},"scale":997,"tracker":{"counts":[0],"full":true,"horizon":1,)"
    R"("pending":[[]],"recent":[],"sum_squares":[0.0]}},"version":1})";

TEST(ModelScale, TextsWhoseFirstValueChoseTheScaleLoadAndTrainOn) {
    // A fitted model keeps the scale it was fitted on.
    EXPECT_EQ(Vosterin::deserialize(kFittedAtScaleText).serialize(), kFittedAtScaleText);

    // One before its fit takes the values it holds to the scale of the largest, and fits as a
    // model fed the same values now does.
    const std::vector<double> y = {1e-300, 21.5, 18.25, 24.0, 19.5,  22.75,
                                   17.5,   25.0, 20.0,  23.5, 18.75, 26.0};
    const Json settings = {{"samples_per_season", 4}, {"initial_training_seasons", 2}};
    Vosterin loaded = Vosterin::deserialize(kUnfittedText);
    Vosterin fresh{Algorithm("holt-winters", settings)};
    for (long long t = 0; t < 12; ++t) {
        if (t >= 5) loaded.update(t, y[t]);
        fresh.update(t, t == 0 ? 0.0 : y[t]);
    }
    for (long long t = 12; t < 17; ++t)
        EXPECT_NEAR(loaded.forecast_at(t), fresh.forecast_at(t), 1e-9);
}

TEST(ModelScale, AfterTheFitAValueTheScaleCannotHoldIsRefused) {
    // Fitted on values below 2^-995, the model takes every later value times 2^996.
    Vosterin model{Algorithm("holt-winters", {{"samples_per_season", 12}})};
    const auto y = seasonal_series();
    for (long long t = 0; t < 100; ++t) model.update(t, std::ldexp(y[t], -1000));
    const std::string before = model.serialize();
    const std::vector<std::function<void()>> too_large = {
        [&] { model.update(100, 1e10); },
        [&] { model.bulk_train("[100, 101]", "[1.0, -1e10]"); },
    };
    for (const auto &update : too_large) {
        try {
            update();
            ADD_FAILURE() << "took a value past the double range once scaled";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument);
            EXPECT_NE(e.message().find("e+10 is too large for the model"), std::string::npos)
                << e.message();
        }
        EXPECT_EQ(model.serialize(), before);
    }
    model.update(100, 1e5);
    EXPECT_TRUE(std::isfinite(model.forecast_at(101LL)));
}

}  // namespace

// engine/tests/forecasting/forecasting_test.cc
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/season_selector.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::EngineException;
using tse::ErrorKind;
using tse::Json;
using tse::forecasting::Algorithm;
using tse::forecasting::SeasonSelector;
using tse::forecasting::Vosterin;

constexpr double kPi = 3.14159265358979323846;

// Comparing the bytes lets two NaNs of the same pattern count as equal, which == never does, and
// tells 0.0 from -0.0. Forecasts are NaN before the fit, so the round-trip test needs this.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Refused settings throw from here, before any model exists.
Vosterin hws(Json settings) { return Vosterin(Algorithm("holt-winters", std::move(settings))); }

// This writes the text form that bulk_train reads, with NaN and infinities spelled by
// format_double. An empty vector gives "[]".
std::string list_text(const std::vector<double> &values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + tse::format_double(values[i]);
    return out + "]";
}

// For example, first 100, n 3 and step 3 give "[100, 103, 106]".
std::string ticks_text(long long first, size_t n, long long step = 1) {
    std::string out = "[";
    for (size_t i = 0; i < n; ++i)
        out += (i ? ", " : "") + std::to_string(first + step * static_cast<long long>(i));
    return out + "]";
}

// The twelve values sum to zero, so the season leaves the level of the additive series unmoved and
// the factors of the multiplicative one average 1.
const std::vector<double> kPattern = {3.0,  -1.0, 4.0,  1.5, -5.0, 9.0,
                                      -2.0, 6.0,  -5.0, 3.5, -8.0, -6.0};

// A value depends only on its position, so a call with a larger n continues the same series. The
// tests use that to get the truth beyond the training data.
std::vector<double> trend_plus_season(size_t n, bool multiplicative) {
    std::vector<double> y(n);
    for (size_t t = 0; t < n; ++t) {
        double base = 50.0 + 0.4 * static_cast<double>(t);
        double s = kPattern[t % 12];
        // The multiplicative factors run from 0.6 for -8 to 1.45 for 9, so every value stays
        // positive.
        y[t] = multiplicative ? base * (1.0 + s / 20.0) : base + s;
    }
    return y;
}

std::vector<double> noisy_series(size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> y(n);
    for (size_t t = 0; t < n; ++t)
        y[t] = 20.0 + 0.05 * double(t) + 4.0 * std::sin(2 * kPi * double(t) / 12.0) + noise(rng);
    return y;
}

TEST(HoltWinters, AdditiveForecastsANoiselessTrendPlusSeasonExactly) {
    auto y = trend_plus_season(96, false);
    // The initial window is 12 * 3 = 36 values; the other 60 arrive as updates after the fit.
    auto model = hws({{"samples_per_season", 12}, {"initial_training_seasons", 3}});
    model.bulk_train(ticks_text(0, y.size()), list_text(y));
    ASSERT_TRUE(model.is_initialized());
    auto truth = trend_plus_season(130, false);
    // The last tick is 95, so the horizons run from 1 to 34 and nearly three seasons must be
    // exact.
    for (size_t t = 96; t < 130; ++t)
        EXPECT_NEAR(model.forecast_at(double(t)), truth[t], 1e-9) << t;
}

TEST(HoltWinters, MultiplicativeTracksATrendTimesSeason) {
    auto y = trend_plus_season(120, true);
    auto model = hws({{"samples_per_season", 12},
                      {"initial_training_seasons", 4},
                      {"algorithm_type", "Multiplicative"}});
    model.bulk_train(ticks_text(0, y.size()), list_text(y));
    auto truth = trend_plus_season(144, true);
    // The ratio makes the tolerance relative, 0.2 % of the true value, so it means the same at the
    // high and low points of the season.
    for (size_t t = 120; t < 144; ++t)
        EXPECT_NEAR(model.forecast_at(double(t)) / truth[t], 1.0, 2e-3) << t;
}

TEST(HoltWinters, LongWindowWhereTheUsualStartIsUnstableStillFits) {
    // alpha 0.3, beta 0.1, gamma 0.1 with s = 50 make errors grow without bound over 100000
    // noisy values; the fit must still find the bounded signal.
    const size_t n = 100000;
    // The signal is kept apart from the noise so that forecasts can be compared with the clean
    // value.
    auto signal = [](size_t t) {
        return 2.0 * std::sin(2 * kPi * double(t) / 50.0) + 0.001 * double(t);
    };
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0.0, 0.1);
    std::vector<double> y(n);
    for (size_t t = 0; t < n; ++t) y[t] = signal(t) + noise(rng);
    // The window of 50 * 2000 values is the whole input, so the fit starts at the last value and
    // must run over all 100000.
    auto model = hws({{"samples_per_season", 50}, {"initial_training_seasons", 2000}});
    model.bulk_train(ticks_text(0, n), list_text(y));
    ASSERT_TRUE(model.is_initialized());
    // The tolerance of 0.3 is three standard deviations of the noise, held over one full season.
    for (size_t t = n; t < n + 50; ++t) EXPECT_NEAR(model.forecast_at(double(t)), signal(t), 0.3);
}

TEST(HoltWinters, ForecastsValuesOfAnyMagnitude) {
    // A repeating pattern is forecast exactly, whatever its scale (the spread of values
    // near 1e300 used to overflow and turn the states into NaN).
    for (double magnitude : {1e-300, 1.0, 1e300}) {
        for (const char *type : {"additive", "multiplicative"}) {
            SCOPED_TRACE(std::string(type) + " " + tse::format_double(magnitude));
            std::vector<double> y(48);
            // The pattern 1, 2, 3 repeats every three steps and so fits a season of 12 exactly. At
            // 1e300 the values are finite but their squares overflow, and at 1e-300 the squares
            // vanish to zero.
            for (size_t t = 0; t < y.size(); ++t) y[t] = magnitude * double(1 + t % 3);
            auto model = hws({{"samples_per_season", 12},
                              {"initial_training_seasons", 4},
                              {"algorithm_type", type}});
            model.bulk_train(ticks_text(0, y.size()), list_text(y));
            for (size_t t = 48; t < 60; ++t) {
                double expected = magnitude * double(1 + t % 3);
                // Dividing by the expected value is what makes one tolerance work for all three
                // magnitudes.
                EXPECT_NEAR(model.forecast_at(double(t)) / expected, 1.0, 1e-9) << t;
            }
        }
    }
}

TEST(HoltWinters, InitialisesExactlyAtTheWindowEnd) {
    // init_at is the number of values after which the model must be fitted, and shape is the text
    // its description must then contain.
    struct Case {
        Json settings;
        size_t init_at;
        std::string shape;
    };
    // The window need not be a whole number of seasons: 50 samples give k = 50 / 12 = 4, yet the
    // fit still waits for the 50th value. Empty settings give 100 values and k = 8 in the same
    // way. In the last case the window is 5 * 12 = 60, and the season of 12 found in it gives k =
    // 60 / 12 = 5.
    std::vector<Case> cases = {
        {{{"samples_per_season", 12}, {"initial_training_seasons", 2}}, 24, "s=12 k=2"},
        {{{"samples_per_season", 1}, {"initial_training_seasons", 10}}, 10, "s=1 k=10"},
        {{{"samples_per_season", 12.0}}, 24, "s=12 k=2"},
        {{{"is_season_length", false}, {"number_of_samples", 50}}, 50, "s=12 k=4"},
        {Json::object(), 100, "s=12 k=8"},
        // The selector replaces the given season and the window keeps its end.
        {{{"samples_per_season", 5},
          {"initial_training_seasons", 12},
          {"compute_seasonality", true}},
         60,
         "s=12 k=5"},
    };
    auto y = noisy_series(120, 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings.dump());
        auto model = hws(c.settings);
        for (size_t t = 0; t < c.init_at; ++t) {
            // Checking before each update proves that the fit comes neither early nor late.
            EXPECT_FALSE(model.is_initialized());
            EXPECT_TRUE(std::isnan(model.forecast_at(double(t + 1))));
            // The fourth value is missing in every case. It still takes its place in the window,
            // so the fit is not delayed, and it is counted in the description.
            model.update(static_cast<long long>(t), t == 3 ? NAN : y[t]);
        }
        EXPECT_TRUE(model.is_initialized());
        EXPECT_NE(model.to_string().find(c.shape), std::string::npos) << model.to_string();
        EXPECT_NE(model.to_string().find("missing=1"), std::string::npos);
    }
}

TEST(HoltWinters, RefusesBadSettingsNamingThem) {
    struct Case {
        Json settings;
        std::string expected;
    };
    // Each expected text names the setting together with the value it was given, so a caller can
    // see which one was refused.
    for (const auto &c : std::vector<Case>{
             {{{"samples_per_season", 0}}, "samples_per_season=0"},
             {{{"samples_per_season", 12}, {"initial_training_seasons", 0}},
              "initial_training_seasons=0"},
             {{{"samples_per_season", 2.5}}, "samples_per_season=2.5"},
             {{{"samples_per_season", 12}, {"algorithm_type", "cubic"}}, "algorithm_type='cubic'"},
             {{{"season", 12}}, "unknown keyword 'season'"},
             {{{"is_season_length", false}, {"number_of_samples", 1}}, "number_of_samples=1"},
             {{{"error_history_length", -1}}, "error_history_length=-1"},
             {{{"samples_per_season", "12"}}, "samples_per_season=\"12\""},
             // One value can never be fitted: the model would stay uninitialised for good.
             {{{"samples_per_season", 1}, {"initial_training_seasons", 1}},
              "samples_per_season * initial_training_seasons = 1 * 1 must be at least 2"},
         }) {
        // The exception is caught by hand because both its kind and its message are checked. If
        // nothing is thrown, ADD_FAILURE reports the accepted settings.
        try {
            hws(c.settings);
            ADD_FAILURE() << "accepted " << c.settings.dump();
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), ErrorKind::IllegalArgument);
            EXPECT_NE(e.message().find(c.expected), std::string::npos) << e.message();
        }
    }
}

TEST(Vosterin, MapsForecastTicksToSteps) {
    auto model = hws({{"samples_per_season", 4}, {"initial_training_seasons", 2}});
    EXPECT_EQ(model.average_interval(), -1.0);
    EXPECT_EQ(model.last_time_updated(), Vosterin::kNoTick);
    // Twenty values at the even ticks 10 to 48 fill the window of 8 and give an average interval
    // of (48 - 10) / 19 = 2.
    for (long long t = 10; t <= 48; t += 2) model.update(t, double(t % 7));
    EXPECT_EQ(model.average_interval(), 2.0);
    EXPECT_EQ(model.initial_time_updated(), 10);
    struct Case {
        double tick;
        long long steps;
    };
    // The step count is (tick - 48) / 2 rounded up, but at least 1, so ticks at or before the last
    // one also map to the next step. Tick 50.1 gives 1.05 and so 2 steps, while 50.0000001 is
    // close enough to a whole step to stay at 1.
    for (auto c : std::vector<Case>{{-5, 1},
                                    {48, 1},
                                    {48.5, 1},
                                    {50, 1},
                                    {50.0000001, 1},
                                    {50.1, 2},
                                    {52, 2},
                                    {53, 3},
                                    {60, 6}}) {
        EXPECT_EQ(model.horizon_of(c.tick), c.steps) << c.tick;
    }
    // Both ticks map to two steps, so the forecasts are the same number and not merely close.
    EXPECT_EQ(model.forecast_at(50.5), model.forecast_at(52));
    // This tick is 1000001 steps ahead, a horizon that is refused; NaN and infinity have no step
    // count at all.
    EXPECT_THROW(model.forecast_at(48 + 2.0 * 1000001), EngineException);
    EXPECT_THROW(model.forecast_at(NAN), EngineException);
    EXPECT_THROW(model.forecast_at(INFINITY), EngineException);
}

TEST(Vosterin, BulkTrainingEqualsSingleUpdatesBitForBit) {
    auto y = noisy_series(80, 9);
    // The NaN falls inside the window of 36 values and the infinity after it. Both count as
    // missing, hence missing=2 at the end.
    y[5] = NAN;
    y[40] = INFINITY;
    auto settings = Json{
        {"samples_per_season", 12}, {"initial_training_seasons", 3}, {"error_history_length", 3}};
    auto bulk = hws(settings), single = hws(settings);
    // The first batch ends at tick 100 + 39 * 3 = 217, so the second continues at 220 with the
    // same spacing. The window closes inside the first batch, so the fit happens in the middle of
    // a bulk call.
    bulk.bulk_train(ticks_text(100, 40, 3), list_text({y.begin(), y.begin() + 40}));
    bulk.bulk_train(ticks_text(220, 40, 3), list_text({y.begin() + 40, y.end()}));
    for (size_t t = 0; t < y.size(); ++t) single.update(100 + 3 * static_cast<long long>(t), y[t]);
    EXPECT_EQ(bulk.serialize(), single.serialize());
    EXPECT_NE(bulk.to_string().find("missing=2"), std::string::npos);
}

TEST(Vosterin, RefusedUpdatesLeaveTheModelUnchanged) {
    auto model = hws({{"samples_per_season", 12}, {"algorithm_type", "multiplicative"}});
    // Three values leave the model unfitted, so the refusals below apply even while it is only
    // collecting its window.
    model.bulk_train("[0, 1, 2]", "[1.0, 2.0, 3.0]");
    const std::string before = model.serialize();
    struct Case {
        std::string ticks, values, expected;
    };
    // In several rows the first pairs are valid and a later one is not, so a batch has to be
    // checked as a whole before any of it is applied. Positions count from 0, and tick 2 is
    // refused because it repeats the last tick instead of following it.
    for (const auto &c : std::vector<Case>{
             {"[3, 4, 5]", "[1.0, 2.0, 3.0, 4.0]", "bulkTrain: 3 ticks but 4 values"},
             {"[3, 5, 4]", "[1.0, 2.0, 3.0]", "tick 4 at position 2"},
             {"[2, 5]", "[1.0, 2.0]", "tick 2 at position 0"},
             {"[3, 4.5]", "[1.0, 2.0]", "position 1 (4.5)"},
             {"[3, None]", "[1.0, 2.0]", "position 1 (None)"},
             {"[3, 4]", "[1.0, -2.0]", "value -2 must be > 0"},
             {"[3, 4]", "[1.0, 'x']", "bulkTrain values"},
         }) {
        try {
            model.bulk_train(c.ticks, c.values);
            ADD_FAILURE() << "accepted " << c.ticks << " " << c.values;
        } catch (const EngineException &e) {
            EXPECT_NE(e.message().find(c.expected), std::string::npos) << e.message();
        }
        // The comparison runs after every row, so one that left something behind is caught at once
        // and cannot disturb the next.
        EXPECT_EQ(model.serialize(), before);
    }
    // Single updates keep the same rules: ticks must rise, and a multiplicative model takes no
    // value of 0 or less.
    EXPECT_THROW(model.update(2, 5.0), EngineException);
    EXPECT_THROW(model.update(7, 0.0), EngineException);
    EXPECT_EQ(model.serialize(), before);
    // Two empty lists are a valid batch that does nothing.
    model.bulk_train("[]", "[]");
    model.update(3, NAN);  // missing values are accepted even by a multiplicative model
    EXPECT_EQ(model.last_time_updated(), 3);
    // Integral floats and booleans are ticks too.
    auto other = hws({{"samples_per_season", 12}});
    // The list uses Python spelling and reads as the rising ticks 0, 1, 2 and 3.
    other.bulk_train("[False, True, 2.0, np.int64(3)]", "[1, 2, 3, 4]");
    EXPECT_EQ(other.last_time_updated(), 3);
}

// The exception is not an EngineException, so the test can tell an interruption from a refused
// argument.
struct StopAtFirstPoll final : tse::CancellationHook {
    void poll() override { throw std::runtime_error("interrupted"); }
};

TEST(Vosterin, AnInterruptedFitLeavesTheModelUnchanged) {
    auto y = noisy_series(24, 2);
    auto model = hws({{"samples_per_season", 12}, {"initial_training_seasons", 2}});
    // These 23 values are one short of the window, so the next update is the one that fits.
    for (long long t = 0; t < 23; ++t) model.update(t, y[t]);
    const std::string before = model.serialize();
    {
        // Polled at every check: the fit that the last value starts polls it.
        StopAtFirstPoll hook;
        // The scope is declared after the hook and is therefore destroyed before it. The inner
        // braces end both, so the retry below runs without interruption.
        tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
        EXPECT_THROW(model.update(23, y[23]), std::runtime_error);
    }
    EXPECT_EQ(model.serialize(), before);
    // The same tick and value must be accepted again, and the result must match a model that was
    // never interrupted.
    model.update(23, y[23]);
    auto whole = hws({{"samples_per_season", 12}, {"initial_training_seasons", 2}});
    for (long long t = 0; t < 24; ++t) whole.update(t, y[t]);
    EXPECT_EQ(model.serialize(), whole.serialize());
}

// An initialised model that forecasts its last value and whose updates throw while `stop`
// is set, as a model whose every update may fit (and be stopped) would.
class StoppableModel final : public tse::forecasting::ForecastModel {
  public:
    // The flag is borrowed, not owned, so it must outlive the model. Clones copy the pointer, so
    // setting the flag stops them too.
    StoppableModel(const bool *stop, bool full_history) : stop_(stop), full_(full_history) {}
    std::unique_ptr<ForecastModel> clone() const override {
        return std::make_unique<StoppableModel>(*this);
    }
    std::string kind() const override { return "stoppable"; }
    Json config() const override { return Json::object(); }
    void update(double value) override {
        // The throw comes before last_ changes, so any difference the test sees must come from the
        // Vosterin around this model.
        if (*stop_) throw std::runtime_error("interrupted");
        // A missing or infinite value leaves the last finite one as the forecast.
        if (std::isfinite(value)) last_ = value;
    }
    bool initialized() const override { return true; }
    void reset() override { last_ = 0.0; }
    // Fitted from the start, it holds no values for a scale to move.
    double held_magnitude() const override { return 0.0; }
    void rescale_held(int) override {}
    double forecast(long long) const override { return last_; }
    // The factor grows with the horizon as it does for a random walk, which is the process whose
    // best forecast is its last value.
    double variance_factor(long long h) const override { return static_cast<double>(h); }
    double residual_variance() const override { return 1.0; }
    long long residual_count() const override { return 1; }
    // Only last_ is saved. The flag and the history mode belong to the constructor and are not
    // part of the text.
    Json state() const override { return {{"last", last_}}; }
    void load_state(const Json &state) override { last_ = state.at("last").get<double>(); }
    std::string describe() const override { return "stoppable"; }
    // The constructor chooses this, so the test can run both ways of keeping errors.
    bool use_full_error_history() const override { return full_; }

  private:
    const bool *stop_;
    bool full_;
    double last_ = 0.0;
};

TEST(Vosterin, AModelUpdateThatThrowsLeavesTheErrorsAndTicksUnchanged) {
    const std::vector<double> y = {1.0, 2.5, 4.0, 3.0, 7.0};
    for (bool full_history : {true, false}) {
        SCOPED_TRACE(full_history ? "full error history" : "recent errors");
        bool stop = false;
        // The model is handed over directly, without an Algorithm, because its kind exists only in
        // this test.
        Vosterin interrupted(std::make_unique<StoppableModel>(&stop, full_history));
        for (long long t = 0; t < 4; ++t) interrupted.update(t, y[t]);
        const std::string before = interrupted.serialize();
        stop = true;
        // Single and bulk updates are both stopped, since each must leave the errors and ticks as
        // they were.
        EXPECT_THROW(interrupted.update(4, y[4]), std::runtime_error);
        EXPECT_THROW(interrupted.bulk_train("[4]", "[7.0]"), std::runtime_error);
        stop = false;
        EXPECT_EQ(interrupted.serialize(), before);
        EXPECT_EQ(interrupted.last_time_updated(), 3);
        // Tick 4 would be refused as a repeat if the failed attempts had recorded it.
        interrupted.update(4, y[4]);
        // The flag is clear again here, so this model takes the same five values without a stop
        // and serves as the reference.
        Vosterin whole(std::make_unique<StoppableModel>(&stop, full_history));
        for (long long t = 0; t < 5; ++t) whole.update(t, y[t]);
        EXPECT_EQ(interrupted.serialize(), whole.serialize());
        EXPECT_EQ(interrupted.error_at(5.0), whole.error_at(5.0));
    }
}

TEST(Vosterin, ModelTextRoundTripsBitForBitAndIsIndependent) {
    auto y = noisy_series(70, 2);
    // The three sizes catch the model with no values, with a window of 36 only partly filled, and
    // after the fit.
    for (size_t n : {0u, 10u, 70u}) {
        auto model = hws({{"samples_per_season", 12},
                          {"initial_training_seasons", 3},
                          {"error_history_length", 2},
                          {"use_full_error_history", n == 10}});
        if (n) model.bulk_train(ticks_text(0, n), list_text({y.begin(), y.begin() + n}));
        auto copy = Vosterin::deserialize(model.serialize());
        EXPECT_EQ(copy.serialize(), model.serialize());
        EXPECT_EQ(copy.to_string(), model.to_string());
        // The last tick is n - 1, so these reach from one step ahead to far beyond both the error
        // history of 2 and the season of 12.
        for (double t : {double(n), n + 0.5, n + 7.0, n + 40.0}) {
            EXPECT_TRUE(same_bits(copy.forecast_at(t), model.forecast_at(t)));
            EXPECT_TRUE(same_bits(copy.error_at(t), model.error_at(t)));
            auto a = copy.bounds_at(t, 0.8), b = model.bounds_at(t, 0.8);
            EXPECT_TRUE(same_bits(a.first, b.first) && same_bits(a.second, b.second));
        }
        // Only the copy moves on to tick 1000; the original must not follow, which shows that they
        // share no state.
        copy.update(1000, 1.0);
        EXPECT_NE(copy.last_time_updated(), model.last_time_updated());
    }
}

TEST(Vosterin, MissingValueStepsWithTheModelsOwnForecast) {
    auto y = noisy_series(60, 4);
    auto model = hws({{"samples_per_season", 12}, {"initial_training_seasons", 4}});
    model.bulk_train(ticks_text(0, 60), list_text(y));
    // The last tick is 59, so this forecast is two steps ahead.
    double two_ahead = model.forecast_at(61);
    model.update(60, NAN);
    // After the missing value, tick 61 is only one step ahead. Its forecast must not change,
    // because the model took its own forecast for tick 60 and so learned nothing new.
    EXPECT_DOUBLE_EQ(model.forecast_at(61), two_ahead);
}

TEST(Vosterin, SpreadPoolsTheInSampleResidualsWithTrackedOneStepErrors) {
    auto y = noisy_series(400, 8);
    auto model = hws({{"samples_per_season", 12}, {"initial_training_seasons", 4}});
    EXPECT_EQ(model.error_horizon_length(), 1);
    // Before the fit there is nothing to judge the spread by, so the bounds are infinite and the
    // error is NaN.
    auto before = model.bounds_at(1.0, 0.95);
    EXPECT_TRUE(std::isinf(before.first) && std::isinf(before.second));
    EXPECT_TRUE(std::isnan(model.error_at(1.0)));
    const int n0 = 48;  // the residuals of the initial seasons
    double sum_squares = 0.0, in_sample = NAN;
    int count = 0;
    for (size_t t = 0; t < y.size(); ++t) {
        if (model.is_initialized()) {
            // The error is taken before the update, while y[t] is still unknown to the model, just
            // as a tracked one-step error must be.
            double e = y[t] - model.forecast_at(double(t));
            sum_squares += e * e;
            ++count;
        }
        model.update(static_cast<long long>(t), y[t]);
        // Straight after the 48th value no forecast error has been tracked yet, so the squared
        // error here is the variance of the in-sample residuals alone.
        if (t + 1 == n0) in_sample = std::pow(model.error_at(double(n0)), 2);
    }
    // The two sources are weighted by their counts: 48 residuals from the window and 352 tracked
    // errors, 400 in all.
    double sigma = std::sqrt((n0 * in_sample + sum_squares) / (n0 + count));
    double last = double(y.size() - 1);
    EXPECT_NEAR(model.error_at(last + 1), sigma, 1e-12);
    auto bounds = model.bounds_at(last + 1, 0.95);
    // The factor 1.96 is the two-sided 95 % point of the normal distribution.
    EXPECT_NEAR(bounds.first, model.forecast_at(last + 1) - 1.959963984540054 * sigma, 1e-9);
    EXPECT_NEAR(bounds.second, model.forecast_at(last + 1) + 1.959963984540054 * sigma, 1e-9);
    // Five steps ahead is beyond the single tracked horizon, and the spread must still widen.
    EXPECT_GT(model.error_at(last + 5), model.error_at(last + 1));
    // The probability must lie strictly between 0 and 1.
    EXPECT_THROW(model.bounds_at(last + 1, 1.0), EngineException);
    EXPECT_THROW(model.bounds_at(last + 1, 0.0), EngineException);
}

TEST(Vosterin, ResetReturnsToTheFreshModel) {
    auto settings = Json{{"samples_per_season", 12}, {"initial_training_seasons", 2}};
    auto model = hws(settings);
    auto y = noisy_series(40, 1);
    model.bulk_train(ticks_text(0, 40), list_text(y));
    model.reset();
    // Equal text means that the ticks, errors and fitted states are all gone while the settings
    // remain.
    EXPECT_EQ(model.serialize(), hws(settings).serialize());
    model.update(-5, 1.0);  // any tick is accepted again
    EXPECT_EQ(model.last_time_updated(), -5);
}

TEST(Vosterin, InitialTimeIsTheFirstTickOnceInitialised) {
    auto model = hws({{"samples_per_season", 4}, {"initial_training_seasons", 2}});
    // Ticks 3 to 9 are seven values, one short of the window of 8. The last tick is reported from
    // the first update on, but the initial one only after the fit.
    for (long long t = 3; t < 10; ++t) {
        model.update(t, double(t % 4));
        EXPECT_EQ(model.initial_time_updated(), Vosterin::kNoTick) << t;
        EXPECT_EQ(model.last_time_updated(), t);
    }
    model.update(10, 3.0);
    ASSERT_TRUE(model.is_initialized());
    // This is the tick of the first update, not tick 10 where the fit happened.
    EXPECT_EQ(model.initial_time_updated(), 3);
    EXPECT_EQ(model.average_interval(), 1.0);
}

TEST(Vosterin, UnknownAlgorithmsAreUnsupported) {
    try {
        Algorithm("no-such-model", Json::object());
        ADD_FAILURE();
    } catch (const EngineException &e) {
        // An unknown kind is reported as Unsupported, apart from the IllegalArgument used for bad
        // settings of a known one.
        EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
    }
}

// Each pair is a period and its amplitude. With no pairs the series is only a slow drift plus
// noise, which serves as the case without a season.
std::vector<double> periodic(size_t n, const std::vector<std::pair<double, double>> &periods,
                             unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.3);
    std::vector<double> y(n);
    for (size_t t = 0; t < n; ++t) {
        y[t] = 0.01 * double(t) + noise(rng);
        for (auto [period, amplitude] : periods)
            y[t] += amplitude * std::sin(2 * kPi * double(t) / period);
    }
    return y;
}

TEST(SeasonSelector, FindsSeasonsAndSuppressesSubSeasons) {
    SeasonSelector selector(0.0, std::nullopt);
    EXPECT_EQ(selector.season_length(periodic(240, {{12, 3.0}}, 1)), 12);
    // 7 does not divide 24, so it counts as a season of its own and is kept.
    auto both = selector.multi_season_length(3, periodic(672, {{24, 3.0}, {7, 2.0}}, 2));
    EXPECT_EQ(both, (std::vector<long long>{24, 7}));
    // A sawtooth season: its harmonics (6, 4, 3, ...) are divisors and are suppressed.
    std::vector<double> y;
    for (int t = 0; t < 240; ++t) y.push_back(t % 12);
    // The count is an upper limit: five seasons are asked for, but only one remains.
    EXPECT_EQ(selector.multi_season_length(5, y), (std::vector<long long>{12}));
    // The second argument caps the season length, so with a limit of 10 the season of 12 cannot be
    // found, and -1 stands for none.
    EXPECT_EQ(SeasonSelector(0.0, 10).season_length(periodic(240, {{12, 3.0}}, 1)), -1);
    EXPECT_EQ(selector.season_length(periodic(256, {}, 3)), -1);
    // A series this short gives -1 and does not throw.
    EXPECT_EQ(selector.season_length({1, 2, NAN, 4, 5}), -1);
    // Asking for zero seasons is valid and gives an empty list, while a negative count is an
    // error.
    EXPECT_TRUE(selector.multi_season_length(0, y).empty());
    EXPECT_THROW(selector.multi_season_length(-1, y), EngineException);
    EXPECT_THROW(SeasonSelector(-0.1, std::nullopt), EngineException);
    // Missing values are interpolated.
    auto gappy = periodic(240, {{12, 3.0}}, 1);
    // The gap at position 0 has no value before it, so the edge of the series is covered as well
    // as its middle.
    gappy[0] = gappy[17] = gappy[100] = NAN;
    EXPECT_EQ(selector.season_length(gappy), 12);
}

}  // namespace

// engine/tests/forecasting/interrupted_fit_test.cc
// Ctrl-C during the fit that an update or a bulk training starts must leave the model as it
// was, so that repeating the call gives the model an uninterrupted run gives.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/format.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::Json;
using tse::forecasting::Algorithm;
using tse::forecasting::Vosterin;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Not an engine error, as the interpreter's KeyboardInterrupt is not one: nothing in the
// engine may take it for a failed fit.
struct Interrupted {};

// Throws at its `stop_at`-th poll. Installed with a zero interval, it is polled at every
// check, so the interruption comes at a known point of the work.
class StopAtPoll final : public tse::CancellationHook {
  public:
    explicit StopAtPoll(int stop_at) : stop_at_(stop_at) {}
    void poll() override {
        if (++polls_ == stop_at_) throw Interrupted{};
    }
    int polls() const { return polls_; }

  private:
    int stop_at_;
    int polls_ = 0;
};

std::vector<double> seasonal_noise(std::size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> y(n);
    double ar = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        ar = 0.6 * ar + noise(rng);
        y[t] = 30.0 + 0.05 * static_cast<double>(t) + 4.0 * std::sin(2 * M_PI * t / 12.0) + ar;
    }
    return y;
}

std::string list_text(const std::vector<double> &values, std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to; ++i)
        out += (i > from ? ", " : "") + tse::format_double(values[i]);
    return out + "]";
}

std::string ticks_text(std::size_t from, std::size_t to) {
    std::string out = "[";
    for (std::size_t i = from; i < to; ++i) out += (i > from ? ", " : "") + std::to_string(i);
    return out + "]";
}

struct Case {
    const char *label;
    const char *kind;
    Json config;
    std::vector<double> y;
    // The update whose fit first initialises the model. In the cases "after a failed
    // attempt", the first attempt fails at once and postpones the next, which is this one.
    std::size_t trigger;
    // The update whose fit attempt is interrupted: the trigger, or an earlier attempt that
    // fits and fails, and so would postpone the next attempt.
    std::size_t interrupted;
};

// The first `n` values missing but the last: too few for any fit, which fails at once.
std::vector<double> with_missing_start(std::vector<double> y, std::size_t n) {
    for (std::size_t t = 0; t + 1 < n; ++t) y[t] = kNaN;
    return y;
}

std::vector<double> with_constant_start(std::vector<double> y, std::size_t n) {
    for (std::size_t t = 0; t < n; ++t) y[t] = 5.0;
    return y;
}

std::vector<Case> cases() {
    const auto y = seasonal_noise(160, 7);
    const Json arima = {{"min_training_data", 40}, {"p_max", 2}, {"q_max", 2}};
    const Json arma = {{"min_training_data", 40}, {"p_max", 2}, {"q_max", 2}};
    const Json bats = {{"training_sample_size", 36}};
    const Json automatic = {{"min_training_data", 48}};
    const Json tight = {{"min_training_data", 4}, {"p_min", 1}, {"p_max", 1}, {"q_max", 0}};
    const Json hw = {{"samples_per_season", 12}, {"initial_training_seasons", 3}};
    return {
        {"holt-winters", "holt-winters", hw, y, 35, 35},
        {"arima", "arima", arima, y, 39, 39},
        {"arima after a failed attempt", "arima", arima, with_constant_start(y, 40), 49, 49},
        {"arma", "arma", arma, y, 39, 39},
        {"arma after a failed attempt", "arma", arma, with_constant_start(y, 40), 49, 49},
        {"bats", "bats", bats, y, 35, 35},
        {"bats after a failed attempt", "bats", bats, with_missing_start(y, 36), 36, 36},
        {"auto", "auto", automatic, y, 47, 47},
        {"auto after a failed attempt", "auto", automatic, with_missing_start(y, 48), 71, 71},
        // Four values are one too few for an AR(1) with a mean once it is estimated.
        {"arma in an attempt that fails", "arma", tight, y, 4, 3},
    };
}

Vosterin make(const Case &c) { return Vosterin(Algorithm(c.kind, c.config)); }

// The model fed values [0, n) one at a time, without interruption.
Vosterin fed(const Case &c, std::size_t n) {
    Vosterin model = make(c);
    for (std::size_t t = 0; t < n; ++t) model.update(static_cast<long long>(t), c.y[t]);
    return model;
}

TEST(InterruptedFit, TheCasesInitialiseAtTheirTrigger) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.label);
        Vosterin model = make(c);
        std::size_t first = 0;
        for (std::size_t t = 0; t < c.y.size() && first == 0; ++t) {
            model.update(static_cast<long long>(t), c.y[t]);
            if (model.is_initialized()) first = t;
        }
        EXPECT_EQ(first, c.trigger);
    }
}

TEST(InterruptedFit, AnInterruptedUpdateLeavesTheModelUnchanged) {
    for (const Case &c : cases()) {
        for (int stop_at : {1, 2}) {
            SCOPED_TRACE(std::string(c.label) + ", interrupted at poll " + std::to_string(stop_at));
            Vosterin model = fed(c, c.interrupted);
            const std::string before = model.serialize();
            const auto tick = static_cast<long long>(c.interrupted);
            {
                StopAtPoll hook(stop_at);
                tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
                EXPECT_THROW(model.update(tick, c.y[c.interrupted]), Interrupted);
                EXPECT_EQ(hook.polls(), stop_at);
            }
            EXPECT_EQ(model.serialize(), before);
            EXPECT_FALSE(model.is_initialized());
            EXPECT_EQ(model.last_time_updated(), tick - 1);

            model.update(tick, c.y[c.interrupted]);
            for (std::size_t t = c.interrupted + 1; t < c.interrupted + 6; ++t)
                model.update(static_cast<long long>(t), c.y[t]);
            EXPECT_EQ(model.serialize(), fed(c, c.interrupted + 6).serialize());
        }
    }
}

TEST(InterruptedFit, AnInterruptedBulkTrainingLeavesTheModelUnchanged) {
    for (const Case &c : cases()) {
        // From an empty model, and from one a few values before the attempt interrupted above.
        for (std::size_t start : {std::size_t{0}, c.interrupted - 3}) {
            SCOPED_TRACE(std::string(c.label) + ", bulk training from value " +
                         std::to_string(start));
            Vosterin model = fed(c, start);
            const std::string before = model.serialize();
            const std::size_t end = c.trigger + 6;
            {
                // Poll 1 is the bulk loop's own, as it starts; poll 2 comes from the fit.
                StopAtPoll hook(2);
                tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
                EXPECT_THROW(model.bulk_train(ticks_text(start, end), list_text(c.y, start, end)),
                             Interrupted);
                EXPECT_EQ(hook.polls(), 2);
            }
            EXPECT_EQ(model.serialize(), before);

            model.bulk_train(ticks_text(start, end), list_text(c.y, start, end));
            EXPECT_EQ(model.serialize(), fed(c, end).serialize());
        }
    }
}

// With a long error horizon each update of an initialised model forecasts thousands of
// steps: bulk training, which works on a copy, polls within those updates, while a single
// update, once its model took the value, is never stopped half-way.
TEST(InterruptedFit, LongErrorHorizonsArePolledWithinBulkUpdatesOnly) {
    Vosterin model{Algorithm("arima", {{"error_horizon_length", 3000},
                                       {"force_model", true},
                                       {"min_training_data", 30},
                                       {"p_max", 1},
                                       {"q_max", 1}})};
    const auto y = seasonal_noise(50, 3);
    for (std::size_t t = 0; t < 40; ++t) model.update(static_cast<long long>(t), y[t]);
    ASSERT_TRUE(model.is_initialized());
    const std::string before = model.serialize();
    {
        StopAtPoll hook(3);  // past the poll before the first update, within its forecasts
        tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
        EXPECT_THROW(model.bulk_train(ticks_text(40, 50), list_text(y, 40, 50)), Interrupted);
        EXPECT_EQ(hook.polls(), 3);
    }
    EXPECT_EQ(model.serialize(), before);
    StopAtPoll hook(1);
    tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
    model.update(40, y[40]);
    EXPECT_EQ(hook.polls(), 0);
    EXPECT_EQ(model.last_time_updated(), 40);
}

}  // namespace

// engine/tests/forecasting/model_text_fuzz_test.cc
// Model texts that parse but disagree with themselves: each single-field change of a valid
// text is refused with an engine error or gives a model that answers, updates and saves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../fuzz.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/vosterin.h"

namespace {

using tse::EngineException;
using tse::Json;
using tse::forecasting::Algorithm;
using tse::forecasting::Vosterin;

// Serves two purposes: an extreme value written into texts, and the limit that keeps the tick
// arithmetic in use() from overflowing.
constexpr long long kLongMax = std::numeric_limits<long long>::max();
// Paired with kLongMax it gives a first and last tick whose difference does not fit in a long
// long.
constexpr long long kLongMin = std::numeric_limits<long long>::min();

// The label names the algorithm, settings and update count in failure traces; the document is the
// parsed text, so fields can be changed in the tree instead of in the string.
struct Trained {
    std::string label;
    Json document;
};

// For t >= 0 the value never falls below 6 - 2 - 0.3 = 3.7. The multiplicative and Box-Cox
// settings need positive data, so keep that margin when changing the terms.
double series(long long t) {
    // positive, seasonal (period 6) and a little irregular
    return 6.0 + 2.0 * std::sin(2.0 * M_PI * double(t) / 6.0) + 0.3 * std::sin(1.7 * double(t)) +
           0.02 * double(t);
}

// Texts of every algorithm, before and after initialisation.
std::vector<Trained> trained_texts() {
    // Variants of one kind differ in settings such as use_full_error_history, force_model and the
    // range of d, so that their texts cover different saved state.
    const std::vector<std::pair<std::string, Json>> algorithms = {
        {"holt-winters",
         {{"samples_per_season", 6}, {"initial_training_seasons", 3}, {"error_history_length", 2}}},
        {"holt-winters",
         {{"is_season_length", false},
          {"number_of_samples", 40},
          {"algorithm_type", "multiplicative"},
          {"use_full_error_history", false}}},
        {"arima",
         {{"error_horizon_length", 2},
          {"use_full_error_history", false},
          {"force_model", true},
          {"min_training_data", 30},
          {"p_min", 0},
          {"p_max", 2},
          {"d", -1},
          {"q_min", 0},
          {"q_max", 1}}},
        {"arima",
         {{"error_horizon_length", 1},
          {"use_full_error_history", true},
          {"force_model", false},
          {"min_training_data", 30},
          {"p_min", 1},
          {"p_max", 1},
          {"d", 1},
          {"q_min", 0},
          {"q_max", 1}}},
        {"arma",
         {{"min_training_data", 30}, {"p_min", 0}, {"p_max", 2}, {"q_min", 0}, {"q_max", 1}}},
        {"bats", {{"training_sample_size", 36}, {"box_cox_transform", true}}},
        {"auto", {{"min_training_data", 30}, {"error_history_length", 2}}},
    };
    std::vector<Trained> out;
    for (const auto &[kind, settings] : algorithms) {
        // 10 updates stay below the training lengths set above (6 * 3 = 18, 30, 36 and 40), 60
        // exceed them. One text therefore holds a model still collecting data and the other a
        // fitted one.
        for (long long n : {10, 60}) {
            Vosterin model{Algorithm(kind, settings)};
            // The NAN at tick 4 comes before the shorter run ends, so both lengths of text come
            // from a model that was given a missing value.
            for (long long t = 0; t < n; ++t) model.update(t, t == 4 ? NAN : series(t));
            out.push_back({kind + " " + settings.dump() + " n=" + std::to_string(n),
                           Json::parse(model.serialize())});
        }
    }
    return out;
}

// Everything a caller may do with a loaded model; only engine errors may come out.
void use(Vosterin &model) {
    // The result is dropped; what counts is that the call returns or throws an engine error.
    // Outside the try blocks such an error ends use() and reaches the caller's wrapper.
    model.to_string();
    const long long last = model.last_time_updated();
    // kNoTick is a marker and not a time, so a model without data is asked about ticks counted
    // from 0.
    const double base = last == Vosterin::kNoTick ? 0.0 : double(last);
    // A whole step, a step between ticks, and one far beyond the season of 6. The three calls
    // share a try, so a refused forecast skips the error and bounds for that step but not the next
    // step.
    for (double ahead : {1.0, 2.5, 40.0}) {
        try {
            model.forecast_at(base + ahead);
            model.error_at(base + ahead);
            model.bounds_at(base + ahead, 0.9);
        } catch (const EngineException &) {
        }
    }
    // A model that loaded saves a text that loads back to the same model.
    const std::string text = model.serialize();
    // Comparing texts checks the whole saved state without needing equality on models. It runs
    // before the updates below, so it tests the state as loaded.
    EXPECT_EQ(Vosterin::deserialize(text).serialize(), text);
    // The lines below compute up to last + 3 in long long, and signed overflow would be undefined
    // behaviour in the test itself. With last = kLongMax - 10 the final update is at kLongMax - 7,
    // which still fits.
    if (last != Vosterin::kNoTick && last > kLongMax - 10) return;
    const long long next = last == Vosterin::kNoTick ? 0 : last + 1;
    // Updates with a value, a missing value and a value again, at consecutive ticks after the last
    // one. A refused update does not stop the following ones.
    for (long long t = 0; t < 3; ++t) {
        try {
            model.update(next + t, t == 1 ? NAN : series(next + t));
        } catch (const EngineException &) {
        }
    }
    model.forecast_at(double(next) + 5.0);
    model.serialize();
}

TEST(ModelTextFuzz, EverySingleFieldChangeIsRefusedOrGivesAWorkingModel) {
    for (const Trained &trained : trained_texts()) {
        SCOPED_TRACE(trained.label);
        tse::testing::mutate_each_field(
            trained.document, [](const std::string &what, const Json &changed) {
                SCOPED_TRACE(what);
                // Loading and use share one wrapper, so an engine error from either is accepted.
                // The changed tree goes back through dump() so that the loader parses a real text.
                tse::testing::expect_engine_error_or_success([&] {
                    Vosterin model = Vosterin::deserialize(changed.dump());
                    use(model);
                });
            });
    }
}

// Changes that a loader once took and that then crashed, hung or overflowed: refused, naming
// the field.
TEST(ModelTextFuzz, FieldsThatDisagreeAreRefusedByName) {
    // Trains without missing values at ticks 0 to n - 1, so the cases below can rely on plain
    // numbers: after 40 updates the last tick is 39 and the count 40.
    auto text_of = [](const std::string &kind, const Json &settings, long long n) {
        Vosterin model{Algorithm(kind, settings)};
        for (long long t = 0; t < n; ++t) model.update(t, series(t));
        return Json::parse(model.serialize());
    };
    const Json bats =
        text_of("bats", {{"training_sample_size", 36}, {"box_cox_transform", false}}, 40);
    const Json arima = text_of("arima",
                               {{"error_horizon_length", 1},
                                {"use_full_error_history", true},
                                {"force_model", true},
                                {"min_training_data", 30},
                                {"p_min", 0},
                                {"p_max", 1},
                                {"d", -1},
                                {"q_min", 0},
                                {"q_max", 1}},
                               40);
    const Json arma = text_of(
        "arma", {{"min_training_data", 30}, {"p_min", 0}, {"p_max", 1}, {"q_min", 0}, {"q_max", 1}},
        40);
    const Json holt_winters =
        text_of("holt-winters", {{"samples_per_season", 6}, {"initial_training_seasons", 3}}, 40);
    // 10 updates are fewer than the 30 needed, so this text still has the window that two of the
    // cases change.
    const Json waiting = text_of("arima", {{"min_training_data", 30}}, 10);
    const Json chosen = text_of("auto", {{"min_training_data", 30}}, 40);
    // The auto case changes the configuration of a chosen candidate, so the selection must already
    // have happened; otherwise that case would test something else.
    ASSERT_TRUE(Vosterin::deserialize(chosen.dump()).is_initialized());

    // document is a reference, so the texts above must outlive the cases. field is a part of the
    // expected message, which may be more than a field name.
    struct Case {
        const char *label;
        const Json &document;
        std::vector<std::pair<std::string, Json>> changes;  // JSON pointer, new value
        const char *field;
    };
    // Where one change would upset other fields, those are changed too, so that the intended check
    // is the one that refuses. For example d=3 comes with three recent values and no mean, and s=5
    // with five seasonal values.
    const std::vector<Case> cases = {
        {"BATS ar without ma",
         bats,
         {{"/state/model/model/ar", {0.5}}, {"/state/model/model/ma", Json::array()}},
         "ma holds 0 values where 1 belong"},
        {"BATS time near 2^63",
         bats,
         {{"/state/model/model/time", kLongMax - 1}},
         "time=9223372036854775806"},
        {"BATS a third period", bats, {{"/state/model/model/periods", {6, 12, 24}}}, "periods=3"},
        {"BATS damping of a linear trend",
         bats,
         {{"/state/model/model/trend", "linear"}, {"/state/model/model/phi", 0.9}},
         "phi=0.9"},
        {"ARIMA d beyond the builders' limit",
         arima,
         {{"/state/model/filter/d", 1000000}},
         "d=1000000"},
        {"ARIMA d the test never chooses",
         arima,
         {{"/state/model/filter/d", 3},
          {"/state/model/filter/recent", {1, 2, 3}},
          {"/state/model/filter/has_mean", false},
          {"/state/model/filter/mean", 0}},
         "d=3"},
        {"ARIMA explosive phi",
         arima,
         {{"/state/model/filter/p", 1},
          {"/state/model/filter/q", 0},
          {"/state/model/filter/phi", {1.5}},
          {"/state/model/filter/theta", Json::array()}},
         "phi must be stationary"},
        {"ARIMA residual count below zero",
         arima,
         {{"/state/model/filter/residuals", -1}},
         "residuals=-1"},
        {"ARIMA residual count that a pooled weight would overflow",
         arima,
         {{"/state/model/filter/residuals", kLongMax}},
         "residuals=9223372036854775807"},
        {"ARIMA residual count not a whole number",
         arima,
         {{"/state/model/filter/residuals", 0.5}},
         "'residuals' is not an integer"},
        {"ARMA differenced",
         arma,
         {{"/state/model/filter/d", 1},
          {"/state/model/filter/recent", {1.0}},
          {"/state/model/filter/has_mean", false},
          {"/state/model/filter/mean", 0}},
         "d=1"},
        {"first after last", holt_winters, {{"/state/first", 50}}, "first=50"},
        {"more values than ticks", holt_winters, {{"/state/count", 100}}, "count=100"},
        {"count near 2^63",
         holt_winters,
         {{"/state/first", kLongMin}, {"/state/last", kLongMax}, {"/state/count", kLongMax}},
         "count=9223372036854775807"},
        {"phase beyond the season", holt_winters, {{"/state/model/phase", 6}}, "phase=6"},
        {"season unlike the configured one",
         holt_winters,
         {{"/state/model/s", 5}, {"/state/model/seasonal", {0, 0, 0, 0, 0}}},
         "s=5"},
        {"window shorter than its count",
         waiting,
         {{"/state/model/window/values", {1.0, 2.0}}},
         "values holds 2"},
        {"attempt already past",
         waiting,
         {{"/state/model/window/next_attempt", 5}},
         "next_attempt=5"},
        {"auto candidate configured otherwise",
         chosen,
         {{"/state/model/config/use_full_error_history", false}},
         "not a candidate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy per case, so changes do not carry over to the next one.
        Json changed = c.document;
        for (const auto &[pointer, value] : c.changes) changed[Json::json_pointer(pointer)] = value;
        try {
            Vosterin::deserialize(changed.dump());
            // Reached when the loader returns normally. ADD_FAILURE does not abort, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::Format);
            // Matching the message as well as the kind makes a refusal for an unrelated reason
            // fail the test.
            EXPECT_NE(e.message().find(c.field), std::string::npos) << e.message();
        }
    }
}

}  // namespace

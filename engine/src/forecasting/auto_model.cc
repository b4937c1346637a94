// engine/src/forecasting/auto_model.cc
// The automatic model: fits each candidate algorithm on the first 80 % of the training
// window, runs it online over the rest, and keeps the one with the smallest mean squared
// one-step error, refitted on the whole window.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "describe_text.h"
#include "state_check.h"
#include "training_window.h"
#include "tse/core/error.h"
#include "tse/forecasting/config.h"
#include "tse/forecasting/model.h"

namespace tse::forecasting {

namespace {

// Gathers values until an attempt is due, then lets the candidates compete and hands everything
// over to the winner. From then on, updates, validation, forecasts and variances are forwarded to
// the chosen model, and the window stays empty. If no candidate can be trained and scored, the
// attempt is postponed and gathering continues. Saved state records the winner's kind and
// configuration next to its own state, and loading accepts only configurations that the candidate
// table can produce.
constexpr const char *kKind = "auto";
constexpr const char *kWhat = "auto state";
constexpr long long kMinTraining = 8;
constexpr long long kMaxTraining = 100000000;
constexpr long long kBufferCapacity = 300000;
constexpr long long kMaxHorizon = 10000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Settings {
    long long min_training = kMinTraining;
    long long horizon = 1;
};

Settings read_settings(const Json &config) {
    config_check_keys(config, {"min_training_data", "error_history_length"}, kKind);
    const auto m = config_optional_count(config, "min_training_data", kKind);
    if (!m) fail(ErrorKind::IllegalArgument, kKind, ": min_training_data is required");
    // The request is checked as given and raised afterwards: 3 is accepted and becomes 8, whereas
    // 0 is refused.
    if (*m <= 0 || *m > kMaxTraining) {
        fail(ErrorKind::IllegalArgument, kKind, ": min_training_data=", *m,
             " must be between 1 and ", kMaxTraining);
    }
    Settings s;
    s.min_training = std::max(*m, kMinTraining);
    s.horizon = config_count(config, "error_history_length", 1, kKind);
    if (s.horizon < 0 || s.horizon > kMaxHorizon) {
        fail(ErrorKind::IllegalArgument, kKind, ": error_history_length=", s.horizon,
             " must be between 0 and ", kMaxHorizon);
    }
    return s;
}

// The candidates, in the order that breaks ties, each configured for n training values.
struct Candidate {
    const char *kind;
    // A plain function pointer, which works because the table's lambdas capture nothing.
    Json (*config)(long long n);
    // Set for a candidate that is skipped when the window holds a finite value of zero or less.
    bool needs_positive;
    const char *size_key;  // the setting that holds n

    // Whether `config` of `kind` is this candidate's configuration for some window size.
    bool configures(const std::string &model_kind, const Json &settings) const {
        if (model_kind != kind || !settings.is_object()) return false;
        const auto n = settings.find(size_key);
        if (n == settings.end() || !n->is_number_integer()) return false;
        const long long size = n->get<long long>();
        // Rebuilds the configuration from the size alone and compares it whole, so an extra,
        // absent or altered setting fails the match. This is also what tells the two holt-winters
        // entries apart.
        return size >= 2 && size <= kBufferCapacity && config(size) == settings;
    }
};

// One row per candidate. The position in this table settles ties, so reordering rows can change
// which model is chosen.
const Candidate kCandidates[] = {
    {"holt-winters",
     [](long long n) -> Json {
         return {
             {"is_season_length", false}, {"number_of_samples", n}, {"algorithm_type", "additive"}};
     },
     false, "number_of_samples"},
    {"holt-winters",
     [](long long n) -> Json {
         return {{"is_season_length", false},
                 {"number_of_samples", n},
                 {"algorithm_type", "multiplicative"}};
     },
     true, "number_of_samples"},
    {"arima",
     [](long long n) -> Json {
         // With min_training_data equal to n, the first fit attempt falls on the last value fed by
         // train(). Capping p and q at 3 keeps the order search smaller than that model's default
         // of 5.
         return {{"min_training_data", n}, {"p_max", 3}, {"q_max", 3}, {"d", -1}};
     },
     false, "min_training_data"},
    {"bats",
     [](long long n) -> Json {
         return {{"training_sample_size", n}, {"box_cox_transform", false}};
     },
     false, "training_sample_size"},
};

// A model of `candidate` fed with `values`; null when it throws or does not initialise.
std::unique_ptr<ForecastModel> train(const Candidate &candidate, const std::vector<double> &values,
                                     long long n) {
    try {
        auto model = make_model(candidate.kind, candidate.config(n));
        // Feeds the first n values as they are, gaps included; n must not exceed the number of
        // values.
        for (long long t = 0; t < n; ++t) model->update(values[t]);
        // A model that took every value but is still gathering counts as a failure, because it has
        // nothing to forecast with.
        if (model->initialized()) return model;
    } catch (const EngineException &) {
    }
    return nullptr;
}

// Mean squared one-step error of a trained model over values[from..]; +inf when it fails.
double score(ForecastModel &model, const std::vector<double> &values, std::size_t from) {
    // The model learns as it is scored, so each error is for a value it has not yet seen. Errors
    // of 1 and -3 give (1 + 9) / 2 = 5.
    double sse = 0.0;
    long long count = 0;
    try {
        for (std::size_t t = from; t < values.size(); ++t) {
            // A gap adds no error but is still passed to the model, which keeps it in step with
            // the series.
            if (std::isfinite(values[t])) {
                const double e = values[t] - model.forecast(1);
                // One non-finite forecast is enough to rule a candidate out; the caller drops
                // infinite scores.
                if (!std::isfinite(e)) return std::numeric_limits<double>::infinity();
                sse += e * e;
                ++count;
            }
            // Validation comes first, so a value the model refuses by throwing ends the run with
            // an infinite score.
            model.validate(values[t]);
            model.update(values[t]);
        }
    } catch (const EngineException &) {
        return std::numeric_limits<double>::infinity();
    }
    // If the scored part holds no finite value, each candidate that gets through scores 0 and the
    // table order decides.
    return count > 0 ? sse / static_cast<double>(count) : 0.0;
}

class AutoModel final : public ForecastModel {
  public:
    AutoModel(Json config, Settings settings)
        : config_(std::move(config)),
          settings_(settings),
          window_(settings.min_training, detail::quarter_of(settings.min_training),
                  kBufferCapacity) {}

    // Written by hand because chosen_ is a unique_ptr: the copy must clone the chosen model, and
    // update() relies on such an independent copy for its attempt.
    AutoModel(const AutoModel &other)
        : config_(other.config_),
          settings_(other.settings_),
          window_(other.window_),
          chosen_(other.chosen_ ? other.chosen_->clone() : nullptr),
          chosen_mse_(other.chosen_mse_) {}
    // Has to be requested, since declaring the copy constructor suppresses the implicit move
    // operations; update() and load_state() use it to swap in the finished model.
    AutoModel &operator=(AutoModel &&) = default;

    std::unique_ptr<ForecastModel> clone() const override {
        return std::make_unique<AutoModel>(*this);
    }
    std::string kind() const override { return kKind; }
    Json config() const override { return config_; }
    long long error_horizon_length() const override { return settings_.horizon; }
    bool initialized() const override { return chosen_ != nullptr; }

    void reset() override {
        chosen_.reset();
        window_.clear();
    }

    void validate(double value) const override {
        // While values are still gathering nothing is refused here. The candidates see them later,
        // and one that cannot take them drops out.
        if (chosen_) chosen_->validate(value);
    }

    void update(double value) override {
        if (chosen_) {
            chosen_->update(value);
            return;
        }
        // Copying the model is left to the values that trigger an attempt; the others are just
        // added.
        if (!window_.attempt_due_next()) {
            window_.add(value);
            return;
        }
        // The attempt runs on a copy that replaces this model once it returns, fitted or
        // postponed: a fit stopped by Ctrl-C leaves this model as it was.
        AutoModel next(*this);
        next.window_.add(value);
        // When every candidate fails, the window is kept with the new value in it and the next
        // attempt is put off.
        if (!next.initialise()) next.window_.postpone();
        *this = std::move(next);
    }

    double held_magnitude() const override { return window_.largest_magnitude(); }
    void rescale_held(int shift) override { window_.rescale(shift); }

    double forecast(long long h) const override { return chosen_ ? chosen_->forecast(h) : kNaN; }
    double variance_factor(long long h) const override {
        return chosen_ ? chosen_->variance_factor(h) : kNaN;
    }
    double residual_variance() const override {
        return chosen_ ? chosen_->residual_variance() : kNaN;
    }
    long long residual_count() const override { return chosen_ ? chosen_->residual_count() : 0; }

    std::string describe() const override {
        std::string out =
            std::string(kKind) + " min_training_data=" + std::to_string(settings_.min_training);
        if (!chosen_) return out;
        // The error shown dates from the comparison and is not updated as further values arrive.
        return out + " chose=" + chosen_->describe() + " mse=" + detail::short_number(chosen_mse_);
    }

    Json state() const override {
        if (!chosen_) return {{"initialized", false}, {"window", window_.to_json()}};
        // The kind and configuration must be saved because the winner and its training size depend
        // on the data, not on this model's settings.
        return {{"initialized", true},
                {"kind", chosen_->kind()},
                {"config", chosen_->config()},
                {"state", chosen_->state()},
                {"mse", double_to_json(chosen_mse_)}};
    }

    void load_state(const Json &state) override {
        // Loaded into a separate model first, so a failure at any check leaves this one untouched.
        AutoModel loaded(config_, settings_);
        if (json_bool(state, "initialized", kWhat)) {
            const std::string kind = json_text(state, "kind", kWhat);
            const Json &config = json_member(state, "config", kWhat);
            // Checked before the model is built, so a state can bring in no kind or setting
            // outside the table.
            const bool known =
                std::any_of(std::begin(kCandidates), std::end(kCandidates),
                            [&](const Candidate &c) { return c.configures(kind, config); });
            if (!known) {
                fail(ErrorKind::Format, kWhat, ": ", kind, " with ", config.dump(),
                     " is not a candidate this model configures");
            }
            loaded.chosen_ = make_model(kind, config);
            loaded.chosen_->load_state(json_member(state, "state", kWhat));
            loaded.chosen_mse_ = json_double(state, "mse", kWhat);
            // Only finite scores are ever ranked, so any other saved value cannot come from a real
            // choice.
            detail::check_field(loaded.chosen_mse_ >= 0.0 && std::isfinite(loaded.chosen_mse_),
                                kWhat, "mse", loaded.chosen_mse_, "must be finite and >= 0");
        } else {
            loaded.window_.load(json_member(state, "window", kWhat), kWhat);
        }
        *this = std::move(loaded);
    }

  private:
    bool initialise() {
        // Called on the copy made by update(). On failure chosen_ stays null and the window is
        // kept for the next attempt.
        if (window_.finite_count() < 2) return false;
        // Takes the values with their gaps; how to treat those is left to each candidate.
        const std::vector<double> values(window_.values().begin(), window_.values().end());
        const auto n = static_cast<long long>(values.size());
        // Rounds down, so at least one value is left for scoring: 8 values give 6 for training and
        // 2 for scoring, 10 give 8 and 2.
        const long long head = std::min(n - 1, n * 4 / 5);
        // Gaps are ignored, but a single zero is enough to exclude the candidate that needs
        // positive data.
        const bool positive = std::all_of(values.begin(), values.end(),
                                          [](double v) { return !std::isfinite(v) || v > 0.0; });
        // Holds an index instead of the trial model, because the trial model is thrown away and
        // the winner is trained anew.
        struct Ranked {
            double mse;
            std::size_t index;
        };
        std::vector<Ranked> ranked;
        for (std::size_t i = 0; i < std::size(kCandidates); ++i) {
            if (kCandidates[i].needs_positive && !positive) continue;
            auto model = train(kCandidates[i], values, head);
            if (!model) continue;
            const double mse = score(*model, values, static_cast<std::size_t>(head));
            if (std::isfinite(mse)) ranked.push_back({mse, i});
        }
        // The sort is stable so that equal errors keep the table order.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Ranked &a, const Ranked &b) { return a.mse < b.mse; });
        for (const Ranked &r : ranked) {
            // Training on the full window can fail even after a good trial; the loop then moves on
            // to the next best candidate.
            auto model = train(kCandidates[r.index], values, n);
            if (!model) continue;
            chosen_ = std::move(model);
            // This is the error of the trial run, as the refitted model has seen all the values
            // and leaves none to score.
            chosen_mse_ = r.mse;
            window_.clear();
            return true;
        }
        return false;
    }

    Json config_;
    Settings settings_;
    detail::TrainingWindow window_;
    // Null until an attempt succeeds; its presence is what marks this model as initialised.
    std::unique_ptr<ForecastModel> chosen_;
    double chosen_mse_ = kNaN;
};

std::unique_ptr<ForecastModel> make_auto(const Json &config) {
    return std::make_unique<AutoModel>(config, read_settings(config));
}

}  // namespace

TSE_REGISTER_FORECAST_MODEL(kKind, make_auto);

}  // namespace tse::forecasting

// engine/src/forecasting/bats_online.cc
// BATS as an online forecasting model: the training sample, its seasonal periods from the
// season selector, the fit, and online updates with the parameters fixed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "describe_text.h"
#include "state_check.h"
#include "training_window.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/forecasting/bats.h"
#include "tse/forecasting/config.h"
#include "tse/forecasting/model.h"
#include "tse/forecasting/season_selector.h"

namespace tse::forecasting {

namespace {

using detail::short_number;
// Collects raw values in a window until a fit succeeds, then drops the window and lets the fitted
// model take over. Whether the model is set decides what nearly every method does: updates go to
// the window or to the model, and forecasts are NaN or real. Fitting and loading both build a
// second object and move it in at the end, so an exception on the way leaves the current one
// intact. Parameters are estimated once and stay fixed until a reset or a load.
constexpr const char *kKind = "bats";
constexpr long long kMinSample = 8;
constexpr long long kMaxSample = 100000000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// After read_settings the sample lies between kMinSample and kMaxSample.
struct Settings {
    long long sample = kMinSample;
    bool box_cox = false;
};

Settings read_settings(const Json &config) {
    config_check_keys(config, {"training_sample_size", "box_cox_transform"}, kKind);
    const auto sample = config_optional_count(config, "training_sample_size", kKind);
    if (!sample) fail(ErrorKind::IllegalArgument, kKind, ": training_sample_size is required");
    if (*sample <= 0 || *sample > kMaxSample) {
        fail(ErrorKind::IllegalArgument, kKind, ": training_sample_size=", *sample,
             " must be between 1 and ", kMaxSample);
    }
    Settings s;
    // A request from 1 to 7 is accepted but raised to 8, while config() still returns the value as
    // it was given.
    s.sample = std::max(*sample, kMinSample);
    s.box_cox = config_flag(config, "box_cox_transform", false, kKind);
    return s;
}

const char *trend_text(BatsTrend t) {
    return t == BatsTrend::None ? "none" : t == BatsTrend::Linear ? "linear" : "damped";
}

class BatsOnline final : public ForecastModel {
  public:
    BatsOnline(Json config, Settings settings)
        : config_(std::move(config)),
          settings_(settings),
          window_(settings.sample, 1, settings.sample) {}

    std::unique_ptr<ForecastModel> clone() const override {
        return std::make_unique<BatsOnline>(*this);
    }
    std::string kind() const override { return kKind; }
    Json config() const override { return config_; }
    bool initialized() const override { return model_.has_value(); }

    // Goes back to collecting; the configuration and settings stay, so the next fit follows the
    // same rules.
    void reset() override {
        model_.reset();
        window_.clear();
    }

    // Rejects only what the fitted transform cannot take. Before a fit nothing is refused, because
    // a non-positive value in the sample makes fit_bats turn the transform off, and non-finite
    // values pass as gaps.
    void validate(double value) const override {
        if (model_ && model_->parameters().box_cox && std::isfinite(value) && !(value > 0.0)) {
            fail(ErrorKind::IllegalArgument, kKind,
                 " with a Box-Cox transform (lambda=", format_double(model_->parameters().lambda),
                 "): value ", format_double(value), " must be > 0");
        }
    }

    // Takes one of four paths: feed the fitted model, store the value when no attempt is due,
    // store and postpone when fewer than two finite values would be held, or try a fit.
    void update(double value) override {
        if (model_) {
            model_->update(value);
            return;
        }
        // Until a fit succeeds, the latest training sample is kept and tried at every value.
        if (!window_.attempt_due_next()) {
            window_.add(value);
            return;
        }
        if (window_.finite_count_after(value) < 2) {
            // An attempt that fails before any fit cannot be stopped: spare it the copy,
            // which would cost a whole sample at every value of a long gap.
            window_.add(value);
            window_.postpone();
            return;
        }
        // The attempt runs on a copy that replaces this model once it returns, fitted or
        // postponed: a fit stopped by Ctrl-C leaves this model as it was.
        BatsOnline next(*this);
        next.window_.add(value);
        // A failed attempt is postponed on the copy too, so the move below keeps both the new
        // value and the postponement.
        if (!next.initialise()) next.window_.postpone();
        *this = std::move(next);
    }

    double held_magnitude() const override { return window_.largest_magnitude(); }
    // Reaches only the raw values waiting in the window; the states of a fitted model are not
    // rescaled.
    void rescale_held(int shift) override { window_.rescale(shift); }

    double forecast(long long h) const override { return model_ ? model_->forecast(h) : kNaN; }
    double variance_factor(long long h) const override {
        return model_ ? model_->variance_factor(h) : kNaN;
    }
    // Set by the fit from one-step errors on the original scale; later updates do not change it.
    double residual_variance() const override { return model_ ? model_->sigma2() : kNaN; }
    // The fit sees exactly the training sample.
    long long residual_count() const override { return model_ ? settings_.sample : 0; }

    // Before a fit the text shows the requested Box-Cox setting, afterwards what the fit did with
    // it: the lambda, off, or off because of non-positive data. Periods 7 and 365 print as
    // periods=[7,365], with the gammas following in the same order.
    std::string describe() const override {
        std::string out =
            std::string(kKind) + " training_sample_size=" + std::to_string(settings_.sample);
        if (!model_) return out + (settings_.box_cox ? " boxcox=on" : " boxcox=off");
        const BatsParameters &p = model_->parameters();
        if (p.box_cox_refused) {
            out += " boxcox=off(non-positive)";
        } else if (p.box_cox) {
            out += " boxcox=" + short_number(p.lambda);
        } else {
            out += " boxcox=off";
        }
        out += " periods=[";
        for (std::size_t i = 0; i < p.periods.size(); ++i) {
            out += (i ? "," : "") + std::to_string(p.periods[i]);
        }
        out += std::string("] trend=") + trend_text(p.trend) + " alpha=" + short_number(p.alpha);
        if (p.trend != BatsTrend::None) out += " beta=" + short_number(p.beta);
        if (p.trend == BatsTrend::Damped) out += " phi=" + short_number(p.phi);
        for (double g : p.gamma) out += " gamma=" + short_number(g);
        // Testing ar alone is enough, since the fit and the loader both give ar and ma the same
        // length.
        if (!p.ar.empty())
            out += " arma=(" + short_number(p.ar[0]) + "," + short_number(p.ma[0]) + ")";
        return out;
    }

    // Saves the model or the window but not both, because a successful fit empties the window.
    Json state() const override {
        if (model_) return {{"initialized", true}, {"model", model_->to_json()}};
        return {{"initialized", false}, {"window", window_.to_json()}};
    }

    // Starts from a fresh object with the current configuration. The saved state carries no
    // settings of its own and is checked against these.
    void load_state(const Json &state) override {
        const char *what = "BATS state";
        BatsOnline loaded(config_, settings_);
        if (json_bool(state, "initialized", what)) {
            loaded.model_ = BatsModel::from_json(json_member(state, "model", what));
            // A transform is used or refused only when asked for.
            const BatsParameters &p = loaded.model_->parameters();
            // With the option off, a saved model may neither use nor have refused the transform.
            // With it on, one of the two must hold; the check after this one covers that side.
            detail::check_field(settings_.box_cox || !(p.box_cox || p.box_cox_refused), what,
                                "box_cox", p.box_cox || p.box_cox_refused,
                                "contradicts box_cox_transform=false");
            detail::check_field(!settings_.box_cox || p.box_cox || p.box_cox_refused, what,
                                "box_cox", false, "contradicts box_cox_transform=true");
        } else {
            loaded.window_.load(json_member(state, "window", what), what);
        }
        *this = std::move(loaded);
    }

  private:
    // Finds the seasonal periods in the filled window and fits on the same values. Each false
    // return comes before model_ and window_ are touched, so the caller can simply postpone and
    // try again later.
    bool initialise() {
        if (window_.finite_count() < 2) return false;
        const auto window = window_.filled();
        if (!window) return false;
        std::vector<long> periods;
        const auto n = static_cast<long long>(window->size());
        for (long long m :
             SeasonSelector(0.0, n / 2).multi_season_length(BatsLimits::kMaxPeriods, *window)) {
            periods.push_back(static_cast<long>(m));
        }
        auto fit = fit_bats(*window, periods, settings_.box_cox);
        if (!fit) return false;
        model_ = std::move(fit);
        // The history is no longer needed: from here on update feeds the model, whose states carry
        // the past.
        window_.clear();
        return true;
    }

    Json config_;
    Settings settings_;
    detail::TrainingWindow window_;
    // Empty until a fit or a load supplies it; being set is what initialized() reports.
    std::optional<BatsModel> model_;
};

// Settings are read before the object is built, so a bad configuration throws without creating a
// model.
std::unique_ptr<ForecastModel> make_bats(const Json &config) {
    return std::make_unique<BatsOnline>(config, read_settings(config));
}

}  // namespace

TSE_REGISTER_FORECAST_MODEL(kKind, make_bats);

}  // namespace tse::forecasting

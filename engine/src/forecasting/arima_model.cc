// engine/src/forecasting/arima_model.cc
// ARIMA and ARMA as online forecasting models: settings, the first fit (with retries), the
// fixed-parameter filter afterwards, and the model text.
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
#include "tse/forecasting/arima.h"
#include "tse/forecasting/config.h"
#include "tse/forecasting/model.h"

namespace tse::forecasting {

namespace {

using detail::short_list;
using detail::short_number;
// Serves ARIMA and ARMA through one model class that lives in two phases. At first, values only
// gather in a training window; when an attempt is due, an order search runs on it, and success
// replaces the window by a filter that takes every later value. A failed attempt postpones the
// next one and gathering goes on. Forecasts and variances are NaN until the filter exists. Saved
// state holds whichever of the two is in use, and loading checks a saved fit against the
// configured orders.
constexpr long long kDefaultMaxOrder = 5;
constexpr long long kBufferCapacity = 300000;
constexpr long long kMaxHorizon = 10000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Settings after validation. The defaults matter for ARMA, which does not accept the horizon,
// history and force keys and so keeps the values given here.
struct Settings {
    bool arma = false;
    long long horizon = 1;
    bool full_history = true;
    bool force = false;
    // Stays -1 when not configured; first_attempt() turns it into a real length.
    long long min_training = -1;  // as configured
    OrderRange orders;

    const char *kind() const { return arma ? "arma" : "arima"; }
    long long first_attempt() const {
        if (min_training > 0) return min_training;
        // Leaves several values per coefficient at the largest orders. Maximum orders of 5 and 5
        // give 4*11 + 2 = 46, while 1 and 1 give 14, which is raised to 20.
        return std::max(20LL, 4LL * (orders.p_max + orders.q_max + 1) + 2);
    }
};

long long read_order(const Json &config, const char *key, long long fallback, const char *owner) {
    const long long v = config_count(config, key, fallback, owner);
    // Passing true lets -1 through as "the engine decides"; the caller must resolve it before
    // using the value as an order.
    if (!arima_order_allowed(v, true)) {
        fail(ErrorKind::IllegalArgument, owner, ": ", key, "=", v,
             " must be -1 (the engine decides) or between 0 and ", kMaxArimaOrder);
    }
    return v;
}

Settings read_settings(const Json &config, bool arma) {
    Settings s;
    s.arma = arma;
    const char *owner = s.kind();
    if (arma) {
        // The ARMA key list has no d, so a configured d is refused instead of being ignored.
        config_check_keys(config, {"min_training_data", "p_min", "p_max", "q_min", "q_max"}, owner);
    } else {
        config_check_keys(config,
                          {"error_horizon_length", "use_full_error_history", "force_model",
                           "min_training_data", "p_min", "p_max", "d", "q_min", "q_max"},
                          owner);
        s.horizon = config_count(config, "error_horizon_length", 1, owner);
        if (s.horizon < 0 || s.horizon > kMaxHorizon) {
            fail(ErrorKind::IllegalArgument, owner, ": error_horizon_length=", s.horizon,
                 " must be between 0 and ", kMaxHorizon);
        }
        s.full_history = config_flag(config, "use_full_error_history", true, owner);
        s.force = config_flag(config, "force_model", false, owner);
    }
    s.min_training = config_count(config, "min_training_data", -1, owner);
    // Zero is refused separately because -1 is the only non-positive value with a meaning.
    if (s.min_training == 0 || s.min_training < -1) {
        fail(ErrorKind::IllegalArgument, owner, ": min_training_data=", s.min_training,
             " must be positive, or -1 (the engine decides)");
    }
    const long long default_max = arma ? kDefaultMaxOrder : -1;
    const long long p_min = read_order(config, "p_min", 0, owner);
    const long long p_max = read_order(config, "p_max", default_max, owner);
    const long long q_min = read_order(config, "q_min", 0, owner);
    const long long q_max = read_order(config, "q_max", default_max, owner);
    // A minimum of -1 becomes 0 and a maximum of -1 becomes kDefaultMaxOrder, so the ranges used
    // later hold no sentinel.
    s.orders.p_min = static_cast<int>(std::max(p_min, 0LL));
    s.orders.p_max = static_cast<int>(p_max < 0 ? kDefaultMaxOrder : p_max);
    s.orders.q_min = static_cast<int>(std::max(q_min, 0LL));
    s.orders.q_max = static_cast<int>(q_max < 0 ? kDefaultMaxOrder : q_max);
    // Unlike p and q, d keeps its -1 here: the order search receives it as it is, and initialise()
    // and describe() test for a negative value. ARMA fixes d at 0.
    s.orders.d = arma ? 0 : static_cast<int>(read_order(config, "d", -1, owner));
    // Compared after the defaults are filled in, so p_min = 7 with no p_max fails against 5 even
    // though only one of them was configured.
    if (s.orders.p_min > s.orders.p_max) {
        fail(ErrorKind::IllegalArgument, owner, ": p_min=", s.orders.p_min,
             " exceeds p_max=", s.orders.p_max);
    }
    if (s.orders.q_min > s.orders.q_max) {
        fail(ErrorKind::IllegalArgument, owner, ": q_min=", s.orders.q_min,
             " exceeds q_max=", s.orders.q_max);
    }
    return s;
}

std::string range_text(int lo, int hi) {
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
}

class ArimaModel final : public ForecastModel {
  public:
    // The window takes its lengths from the settings parameter; the first attempt length and a
    // quarter of it set when fits are tried.
    ArimaModel(Json config, Settings settings)
        : config_(std::move(config)),
          settings_(settings),
          window_(settings.first_attempt(), detail::quarter_of(settings.first_attempt()),
                  kBufferCapacity) {}

    std::unique_ptr<ForecastModel> clone() const override {
        return std::make_unique<ArimaModel>(*this);
    }
    std::string kind() const override { return settings_.kind(); }
    Json config() const override { return config_; }
    long long error_horizon_length() const override { return settings_.horizon; }
    bool use_full_error_history() const override { return settings_.full_history; }
    bool initialized() const override { return filter_.has_value(); }

    // Drops both phases but keeps the configuration, so the model gathers a new window and
    // searches for orders again.
    void reset() override {
        filter_.reset();
        window_.clear();
    }

    void update(double value) override {
        if (filter_) {
            filter_->update(value);
            return;
        }
        // Asks whether the value about to be added makes an attempt due. Ordinary values take the
        // cheap path and avoid copying the model.
        if (!window_.attempt_due_next()) {
            window_.add(value);
            return;
        }
        // The attempt runs on a copy that replaces this model once it returns, fitted or
        // postponed: a fit stopped by Ctrl-C leaves this model as it was.
        ArimaModel next(*this);
        next.window_.add(value);
        // A failed attempt keeps the gathered values, including the new one, and only moves the
        // next attempt further away.
        if (!next.initialise()) next.window_.postpone();
        *this = std::move(next);
    }

    // Looks at gathered values only. Once the filter exists the window has been cleared, and
    // rescaling does not touch the filter.
    double held_magnitude() const override { return window_.largest_magnitude(); }
    void rescale_held(int shift) override { window_.rescale(shift); }

    double forecast(long long h) const override { return filter_ ? filter_->forecast(h) : kNaN; }

    double variance_factor(long long h) const override {
        if (!filter_) return kNaN;
        double v = 0.0;
        // Multiplied by the residual variance, the sum of squared psi weights is the forecast
        // error variance at horizon h. Weights 1, 0.5 and 0.25 give 1 + 0.25 + 0.0625 = 1.3125.
        for (double psi : psi_weights(filter_->fit(), static_cast<long>(h))) v += psi * psi;
        return v;
    }

    // Both figures come from the fit and stay fixed afterwards, because filtering new values does
    // not change the fit.
    double residual_variance() const override { return filter_ ? filter_->fit().sigma2 : kNaN; }
    long long residual_count() const override { return filter_ ? filter_->fit().residuals : 0; }

    std::string describe() const override {
        std::string out = settings_.kind();
        if (!filter_) {
            const OrderRange &o = settings_.orders;
            // Before the fit the text shows what will be searched. A default ARIMA reads "arima
            // min_training_data=46 p=0..5 d=auto q=0..5".
            return out + " min_training_data=" + std::to_string(settings_.first_attempt()) +
                   " p=" + range_text(o.p_min, o.p_max) +
                   " d=" + (o.d < 0 ? std::string("auto") : std::to_string(o.d)) +
                   " q=" + range_text(o.q_min, o.q_max);
        }
        const ArimaFit &f = filter_->fit();
        out += " order=(" + std::to_string(f.p) + "," + std::to_string(f.d) + "," +
               std::to_string(f.q) + ")";
        if (f.has_mean) out += " mean=" + short_number(f.mean);
        out += " phi=" + short_list(f.phi) + " theta=" + short_list(f.theta) +
               " sigma2=" + short_number(f.sigma2);
        return out;
    }

    Json state() const override {
        // The configuration is not part of the state, so a state must be loaded into a model set
        // up with suitable order ranges.
        if (filter_) return {{"initialized", true}, {"filter", filter_->to_json()}};
        return {{"initialized", false}, {"window", window_.to_json()}};
    }

    void load_state(const Json &state) override {
        const char *what = "ARIMA state";
        // Everything is read into a fresh model that replaces this one at the very end, so a state
        // rejected halfway leaves this model unchanged.
        ArimaModel loaded(config_, settings_);
        if (json_bool(state, "initialized", what)) {
            // The first attempt's window is the smallest any fit of this model saw.
            loaded.filter_ = ArimaFilter::from_json(json_member(state, "filter", what),
                                                    settings_.first_attempt());
            check_orders(loaded.filter_->fit(), what);
        } else {
            loaded.window_.load(json_member(state, "window", what), what);
        }
        *this = std::move(loaded);
    }

  private:
    // The orders of a loaded fit must be ones this configuration can fit: from its ranges, or
    // the white-noise fallback of a forced model, and d as configured or chosen by the test.
    void check_orders(const ArimaFit &fit, const char *what) const {
        using detail::check_field;
        const OrderRange &o = settings_.orders;
        check_field(o.d >= 0 ? fit.d == o.d : fit.d <= 2, what, "d", fit.d,
                    o.d >= 0 ? "must be the configured d=" + std::to_string(o.d)
                             : std::string("must be 0, 1 or 2, as the differencing test chooses"));
        // The fallback has p = q = 0 whatever the ranges say. With p_min = 1 a saved (0, d, 0) fit
        // is therefore accepted for a forced model and refused for any other.
        const bool fallback = settings_.force && fit.p == 0 && fit.q == 0;
        check_field(fallback || (fit.p >= o.p_min && fit.p <= o.p_max), what, "p", fit.p,
                    "must lie in the configured range " + range_text(o.p_min, o.p_max));
        check_field(fallback || (fit.q >= o.q_min && fit.q <= o.q_max), what, "q", fit.q,
                    "must lie in the configured range " + range_text(o.q_min, o.q_max));
    }

    // One fit attempt on the gathered window; false leaves the model uninitialised.
    bool initialise() {
        // Runs on the copy made by update(). A constant window carries nothing to estimate, so it
        // goes on only when a model is forced.
        if (window_.finite_count() < 2 || (window_.constant() && !settings_.force)) return false;
        const auto window = window_.filled();
        if (!window) return false;
        std::optional<ArimaFit> fit = search_arima(*window, settings_.orders);
        if (!fit && settings_.force) {
            // The search hands back no d when it fails, so the fallback takes the configured one
            // or runs the differencing test itself.
            const int d =
                settings_.orders.d >= 0 ? settings_.orders.d : choose_differencing(*window);
            // Differencing d times uses up d values, and at least one must remain: with d = 2 a
            // window of 3 qualifies and a window of 2 does not.
            if (static_cast<long long>(window->size()) > d) fit = white_noise_arima(*window, d);
        }
        if (!fit) return false;
        // The filter replays the same window the fit used, so it is ready for the next value. Only
        // then may the window be cleared.
        filter_.emplace(*fit, *window);
        window_.clear();
        return true;
    }

    Json config_;
    Settings settings_;
    detail::TrainingWindow window_;
    // Empty until a fit succeeds; whether it holds a value is what decides the phase everywhere in
    // this class.
    std::optional<ArimaFilter> filter_;
};

std::unique_ptr<ForecastModel> make_arima(const Json &config) {
    return std::make_unique<ArimaModel>(config, read_settings(config, false));
}

std::unique_ptr<ForecastModel> make_arma(const Json &config) {
    return std::make_unique<ArimaModel>(config, read_settings(config, true));
}

}  // namespace

// Both names build the same class; the flag passed by each factory decides which keys are accepted
// and whether d is fixed at 0.
TSE_REGISTER_FORECAST_MODEL("arima", make_arima);
TSE_REGISTER_FORECAST_MODEL("arma", make_arma);

}  // namespace tse::forecasting

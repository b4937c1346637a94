// engine/src/forecasting/holt_winters.cc
#include "tse/forecasting/holt_winters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "describe_text.h"
#include "holt_winters_fit.h"
#include "state_check.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/forecasting/config.h"
#include "tse/forecasting/season_selector.h"
#include "tse/numeric/gaps.h"
#include "tse/numeric/scaling.h"

namespace tse::forecasting {

namespace {

using detail::short_number;

// Forecasts a series by Holt-Winters smoothing with additive or multiplicative seasonality. Raw
// values collect in a buffer until the initial window is full; then a season is settled, the
// parameters and states are estimated on the whole seasons, and the values left over are fed
// through the online step. From then on each value moves the level, trend and one seasonal index,
// and forecasts are read from these states. Settings are checked once at construction, and both
// fitting and loading work on a copy that replaces the model only on success.
constexpr const char *kKind = "holt-winters";
constexpr const char *kOwner = "hws";
constexpr const char *kWhat = "holt-winters state";
// Upper limit of the initial window in both forms, and so of the values the buffer holds.
constexpr long long kMaxWindow = 100000000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// season_form selects which fields matter: season and seasons when true, samples when false. The
// other group keeps its defaults.
struct Settings {
    bool season_form = true;
    long long season = 1;     // samples_per_season (season form)
    long long seasons = 2;    // initial_training_seasons (season form)
    long long samples = 100;  // number_of_samples (sample-count form)
    bool multiplicative = false;
    bool compute_seasonality = false;
    long long horizon = 1;  // error_history_length as reported (0: none)
    bool full_history = true;

    // The number of values collected before the first fit, at least 2 after read_settings.
    long long window() const { return season_form ? season * seasons : samples; }
};

Settings read_settings(const Json &config) {
    config_check_keys(
        config,
        {"samples_per_season", "initial_training_seasons", "algorithm_type", "compute_seasonality",
         "error_history_length", "use_full_error_history", "is_season_length", "number_of_samples"},
        kOwner);
    Settings out;
    auto season = config_optional_count(config, "samples_per_season", kOwner);
    // Without samples_per_season the sample-count form applies, even when is_season_length is
    // true.
    out.season_form = config_flag(config, "is_season_length", true, kOwner) && season.has_value();
    std::string type = config_text(config, "algorithm_type", "additive", kOwner);
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (type != "additive" && type != "multiplicative") {
        fail(ErrorKind::IllegalArgument, kOwner, ": algorithm_type='", type,
             "' must be 'additive' or 'multiplicative'");
    }
    out.multiplicative = type == "multiplicative";
    out.compute_seasonality = config_flag(config, "compute_seasonality", false, kOwner);
    out.full_history = config_flag(config, "use_full_error_history", true, kOwner);
    auto horizon = config_optional_count(config, "error_history_length", kOwner);
    // The default depends on the form, so season_form must be settled before this.
    out.horizon = horizon.value_or(out.season_form ? 1 : 0);
    if (out.horizon < 0 || out.horizon > 10000) {
        fail(ErrorKind::IllegalArgument, kOwner, ": error_history_length=", out.horizon,
             " must be between 0 and 10000");
    }
    if (out.season_form) {
        out.season = *season;
        out.seasons = config_count(config, "initial_training_seasons", 2, kOwner);
        if (out.season < 1)
            fail(ErrorKind::IllegalArgument, kOwner, ": samples_per_season=", out.season,
                 " must be >= 1");
        if (out.seasons < 1) {
            fail(ErrorKind::IllegalArgument, kOwner, ": initial_training_seasons=", out.seasons,
                 " must be >= 1");
        }
        // Dividing instead of multiplying keeps the test from overflowing: with 3 seasons the
        // limit is 33333333 samples each. The product on the right is formed only once it is known
        // to fit. It also turns away 1 * 1, as one value cannot start a fit.
        if (out.season > kMaxWindow / out.seasons || out.season * out.seasons < 2) {
            fail(ErrorKind::IllegalArgument, kOwner,
                 ": samples_per_season * initial_training_seasons = ", out.season, " * ",
                 out.seasons, " must be at least 2 and at most ", kMaxWindow);
        }
    } else {
        out.samples = config_count(config, "number_of_samples", 100, kOwner);
        if (out.samples < 2 || out.samples > kMaxWindow) {
            fail(ErrorKind::IllegalArgument, kOwner, ": number_of_samples=", out.samples,
                 " must be between 2 and ", kMaxWindow);
        }
    }
    return out;
}

class HoltWinters final : public ForecastModel {
  public:
    HoltWinters(Json config, Settings settings) : config_(std::move(config)), settings_(settings) {
        reset();
    }

    std::unique_ptr<ForecastModel> clone() const override {
        return std::make_unique<HoltWinters>(*this);
    }
    std::string kind() const override { return kKind; }
    Json config() const override { return config_; }
    long long error_horizon_length() const override { return settings_.horizon; }
    bool use_full_error_history() const override { return settings_.full_history; }
    bool initialized() const override { return initialized_; }

    void reset() override {
        initialized_ = false;
        buffer_.clear();
        // In the sample-count form the season is unknown until the fit, so 1 and 0 stand in for
        // it.
        season_ = settings_.season_form ? settings_.season : 1;
        seasons_ = settings_.season_form ? settings_.seasons : 0;
        fit_ = hw::Fit{};
        phase_ = 0;
        sigma2_ = kNaN;
    }

    // A multiplicative model needs values above zero. Missing values pass, because update accepts
    // them. update itself does not call this check.
    void validate(double value) const override {
        if (settings_.multiplicative && std::isfinite(value) && !(value > 0.0)) {
            fail(ErrorKind::IllegalArgument, kOwner, " multiplicative: value ",
                 format_double(value), " must be > 0");
        }
    }

    void update(double value) override {
        if (initialized_) {
            advance(value);
        } else if (static_cast<long long>(buffer_.size()) + 1 < settings_.window()) {
            // With a window of 24, the first 23 values end here and the 24th starts the fit.
            // Missing values are stored and count towards the window.
            buffer_.push_back(value);
        } else {
            // The value completes the window: fit a copy, so that a fit stopped by Ctrl-C
            // leaves this model as it was.
            HoltWinters next(*this);
            next.buffer_.push_back(value);
            // Happens when an earlier fit was put off for lack of usable values: the buffer is
            // already full, so the oldest value makes room and the window slides.
            if (static_cast<long long>(next.buffer_.size()) > settings_.window())
                next.buffer_.erase(next.buffer_.begin());
            next.initialise();
            *this = std::move(next);
        }
    }

    // Only the buffered values are held in raw form; after the fit the buffer is empty and
    // rescale_held leaves the fitted states alone.
    double held_magnitude() const override { return numeric::largest_magnitude(buffer_); }
    void rescale_held(int shift) override { buffer_ = numeric::scaled(std::move(buffer_), -shift); }

    // Needs a fitted model, since it reads the seasonal indices. phase_ is the index of the next
    // value, so h = 1 uses it directly; with season 4, phase 3 and h = 2 the index wraps to (3 + 2
    // - 1) % 4 = 0.
    double forecast(long long h) const override {
        double seasonal = fit_.seasonal[(phase_ + h - 1) % season_];
        double base = fit_.level + static_cast<double>(h) * fit_.trend;
        return settings_.multiplicative ? base * seasonal : base + seasonal;
    }

    // The variance of the h-step error relative to the one-step error: 1 plus the squared weight
    // with which each earlier error still acts. With alpha 0.5, beta 0.1, h = 3 and a season above
    // 2, the weights are 0.6 and 0.7, giving 1 + 0.36 + 0.49 = 1.85. gamma joins only at whole
    // seasons. The cost grows with h.
    double variance_factor(long long h) const override {
        double v = 1.0;
        for (long long j = 1; j < h; ++j) {
            double c = fit_.alpha + fit_.beta * static_cast<double>(j) +
                       (season_ > 1 && j % season_ == 0 ? fit_.gamma : 0.0);
            v += c * c;
        }
        return v;
    }

    double residual_variance() const override { return sigma2_; }
    // The same number that sigma2_ was divided by, so it serves as the weight of that variance.
    // Values taken in after the fit do not raise it.
    long long residual_count() const override { return initialized_ ? season_ * seasons_ : 0; }

    std::string describe() const override {
        std::string out =
            std::string(kKind) + (settings_.multiplicative ? " multiplicative" : " additive");
        // Before the fit this form has no season to report, only the size of its window.
        if (!settings_.season_form && !initialized_)
            return out + " samples=" + std::to_string(settings_.samples);
        out += " s=" + std::to_string(season_) + " k=" + std::to_string(seasons_);
        if (initialized_) {
            out += " alpha=" + short_number(fit_.alpha) + " beta=" + short_number(fit_.beta) +
                   " gamma=" + short_number(fit_.gamma);
        }
        return out;
    }

    // Writes the buffer or the fitted states, never both, as the buffer is empty once fitted. The
    // settings are left out; load_state takes them from the model it is called on.
    Json state() const override {
        Json out = {{"initialized", initialized_}};
        if (!initialized_) {
            out["buffer"] = doubles_to_json(buffer_);
            return out;
        }
        out["s"] = season_;
        out["k"] = seasons_;
        out["alpha"] = double_to_json(fit_.alpha);
        out["beta"] = double_to_json(fit_.beta);
        out["gamma"] = double_to_json(fit_.gamma);
        out["level"] = double_to_json(fit_.level);
        out["trend"] = double_to_json(fit_.trend);
        out["seasonal"] = doubles_to_json(fit_.seasonal);
        out["phase"] = phase_;
        out["sigma2"] = double_to_json(sigma2_);
        return out;
    }

    void load_state(const Json &state) override {
        // The copy brings the settings and reset clears the rest, so nothing of the old fit
        // survives in a field the state does not mention.
        HoltWinters loaded(*this);
        loaded.reset();
        loaded.initialized_ = json_bool(state, "initialized", kWhat);
        if (!loaded.initialized_) {
            loaded.buffer_ = json_to_doubles(json_member(state, "buffer", kWhat), kWhat);
            // A buffer of exactly the window's length is valid: a fit that was put off leaves one
            // behind.
            if (static_cast<long long>(loaded.buffer_.size()) > settings_.window()) {
                fail(ErrorKind::Format, kWhat, ": the buffer is longer than the initial window");
            }
            for (double v : loaded.buffer_) loaded.validate(v);
        } else {
            loaded.season_ = json_long(state, "s", kWhat);
            loaded.seasons_ = json_long(state, "k", kWhat);
            loaded.fit_.alpha = json_double(state, "alpha", kWhat);
            loaded.fit_.beta = json_double(state, "beta", kWhat);
            loaded.fit_.gamma = json_double(state, "gamma", kWhat);
            loaded.fit_.level = json_double(state, "level", kWhat);
            loaded.fit_.trend = json_double(state, "trend", kWhat);
            loaded.fit_.seasonal = json_to_doubles(json_member(state, "seasonal", kWhat), kWhat);
            loaded.phase_ = json_long(state, "phase", kWhat);
            loaded.sigma2_ = json_double(state, "sigma2", kWhat);
            loaded.check_fitted_state();
        }
        *this = std::move(loaded);
    }

  private:
    // The season of a fit is the configured one, or one the selector can find on the initial
    // window; the window holds k whole seasons and what is left over.
    void check_fitted_state() const {
        using detail::check_field;
        const long long window = settings_.window();
        const long long configured = settings_.season_form ? settings_.season : 1;
        // Only a model that may run the selector can have a season other than the configured one.
        const bool detected = !settings_.season_form || settings_.compute_seasonality;
        // Comes before the other checks because they divide by season_ or use it as a size. The
        // limit window / 2 matches the one given to the selector.
        check_field(
            season_ == configured || (detected && season_ >= 2 && season_ <= window / 2), kWhat,
            "s", season_,
            detected ? "must be " + std::to_string(configured) + " or a season from 2 to " +
                           std::to_string(window / 2)
                     : "must be the configured samples_per_season=" + std::to_string(configured));
        check_field(
            seasons_ == window / season_, kWhat, "k", seasons_,
            "must be the whole seasons of the " + std::to_string(window) + " initial values");
        detail::check_size(fit_.seasonal.size(), static_cast<std::size_t>(season_), kWhat,
                           "seasonal");
        check_field(phase_ >= 0 && phase_ < season_, kWhat, "phase", phase_, "must lie in [0, s)");
        if (!hw::admissible(fit_, season_)) {
            fail(ErrorKind::Format, kWhat, ": alpha=", format_double(fit_.alpha),
                 " beta=", format_double(fit_.beta), " gamma=", format_double(fit_.gamma),
                 " must satisfy 1e-4 <= alpha <= 1 - 1e-4, 0 <= beta <= alpha and "
                 "0 <= gamma <= 1 - alpha (0 without a season)");
        }
        // Written so that NaN passes, unlike a test for >= 0.
        check_field(!(sigma2_ < 0.0), kWhat, "sigma2", sigma2_, "must not be negative");
    }

    // Steps the index that phase_ points to before moving on, so that forecast(1) and the step
    // agree on the season position.
    void advance(double value) {
        // A missing value steps with the model's own forecast: a zero error, no correction.
        hw::step(fit_, season_, phase_, std::isfinite(value) ? value : forecast(1),
                 settings_.multiplicative);
        phase_ = (phase_ + 1) % season_;
    }

    void initialise() {
        // Gaps are filled in a copy, because the values left over at the end must still show which
        // ones were missing.
        std::vector<double> window = buffer_;
        if (numeric::fill_gaps(window) < 2)
            return;  // keep the latest window and try again at the next value
        long long n = static_cast<long long>(window.size());
        long long s = settings_.season_form ? settings_.season : 1;
        if (!settings_.season_form || settings_.compute_seasonality) {
            // The limit n / 2 leaves at least two whole seasons in the window. A result below 2
            // means no season: the configured one then stays, or 1 in the sample-count form.
            long long found = SeasonSelector(0.0, n / 2).season_length(window);
            if (found >= 2) {
                s = found;
            } else if (settings_.season_form) {
                s = settings_.season;
            }
        }
        if (s > n) s = n;
        // With 10 values and a season of 4, k = 2: the fit uses the first 8, and the last 2 go
        // through advance.
        long long k = n / s;
        std::vector<double> initial(window.begin(), window.begin() + k * s);
        hw::Fit fit = hw::estimate(initial, s, k, settings_.multiplicative);
        // Replays the window from the estimated starting states. This yields the one-step errors
        // and also carries level, trend and indices to the end of the window, where the online
        // steps take over.
        double sse = 0.0;
        for (long long t = 0; t < k * s; ++t) {
            double e = hw::step(fit, s, t % s, initial[t], settings_.multiplicative);
            sse += e * e;
        }
        season_ = s;
        seasons_ = k;
        fit_ = std::move(fit);
        // The replay covered whole seasons, so the next value takes index 0 again.
        phase_ = 0;
        sigma2_ = sse / static_cast<double>(k * s);
        initialized_ = true;
        // Moved out before the loop, which still reads the raw values while the model already has
        // its empty buffer. advance needs the season, fit and phase set above.
        std::vector<double> raw = std::move(buffer_);
        buffer_.clear();
        // The values after the last whole season update the model online, missing ones included.
        for (long long t = k * s; t < n; ++t) advance(raw[t]);
    }

    Json config_;
    Settings settings_;
    bool initialized_ = false;
    std::vector<double> buffer_;
    long long season_ = 1, seasons_ = 0;
    hw::Fit fit_;
    // Seasonal index of the next value, in [0, season_).
    long long phase_ = 0;
    double sigma2_ = kNaN;
};

}  // namespace

// Bad settings fail in read_settings, before a model is built. The config is kept as given, so
// config() returns it without the defaults filled in.
std::unique_ptr<ForecastModel> make_holt_winters(const Json &config) {
    return std::make_unique<HoltWinters>(config, read_settings(config));
}

// Registers under the name that kind() returns, so the two cannot drift apart.
TSE_REGISTER_FORECAST_MODEL(kKind, make_holt_winters);

}  // namespace tse::forecasting

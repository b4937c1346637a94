// engine/src/forecasting/arima_filter.cc
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "arma_kalman.h"
#include "state_check.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/arima.h"

namespace tse::forecasting {

namespace {

// Carries a fitted ARIMA forward one observation at a time, without estimating anything again.
// Each new value is differenced against the last d raw values, has the mean removed and goes
// through the Kalman step, which moves the state and its covariance on to the next time. Forecasts
// run the other way: they extend a copy of the state and undo the differencing with a copy of the
// raw values. Saving writes out the fit together with the running state, and loading checks sizes
// and ranges before handing back a filter.
constexpr const char *kWhat = "ARIMA state";

// Binomial weights of (1 - B)^d: w_t = sum_i c_i y_{t-i}.
std::vector<double> difference_weights(int d) {
    // Multiplies by (1 - B) once per pass. The inner loop runs downwards so that c[i - 1] still
    // holds the previous pass's value. For d = 2 the weights go from 1, 0, 0 to 1, -1, 0 and then
    // to 1, -2, 1.
    std::vector<double> c(d + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < d; ++k) {
        for (int i = k + 1; i > 0; --i) c[i] -= c[i - 1];
    }
    return c;
}

}  // namespace

// Replays the whole training window from the stationary covariance, so the filter ends up holding
// the prediction for the first value after the window.
ArimaFilter::ArimaFilter(const ArimaFit &fit, const std::vector<double> &window) : fit_(fit) {
    const detail::ArmaKalman kalman(fit.phi, fit.theta);
    state_.assign(kalman.dimension(), 0.0);
    covariance_ = kalman.stationary_covariance();
    const std::vector<double> w = difference(window, fit.d);
    double v, f;
    for (double x : w) kalman.step(state_, covariance_, x - fit.mean, v, f, steady_);
    // Keeps the last d raw values, oldest first. A window shorter than d leaves fewer, and
    // update() then fills the rest before it filters anything.
    recent_.assign(window.end() - std::min<std::size_t>(fit.d, window.size()), window.end());
}

void ArimaFilter::update(double y) {
    // A gap is replaced by the model's own one-step forecast. Differencing that value gives back
    // a[0] plus the mean, so the innovation is zero apart from rounding and the state just moves
    // on by its prediction.
    if (!std::isfinite(y)) y = forecast(1);
    if (static_cast<int>(recent_.size()) < fit_.d) {  // still filling the differencing memory
        recent_.push_back(y);
        return;
    }
    const std::vector<double> c = difference_weights(fit_.d);
    double w = c[0] * y;
    // The newest value sits at the back, so i = 1 reads recent_[d - 1]. With d = 2, recent values
    // 3 and 5 and y = 9, w = 9 - 2*5 + 3 = 2.
    for (int i = 1; i <= fit_.d; ++i) w += c[i] * recent_[fit_.d - i];
    step(w - fit_.mean);
    if (fit_.d > 0) {
        // The oldest value goes only after w has been computed, because w needs all d of them; the
        // length stays d.
        recent_.erase(recent_.begin());
        recent_.push_back(y);
    }
}

void ArimaFilter::step(double w) {
    const detail::ArmaKalman kalman(fit_.phi, fit_.theta);
    double v, f;
    kalman.step(state_, covariance_, w, v, f, steady_);
}

double ArimaFilter::forecast(long h) const {
    const detail::ArmaKalman kalman(fit_.phi, fit_.theta);
    const std::vector<double> c = difference_weights(fit_.d);
    // Forecasting works on copies, so asking for any horizon leaves the filter where it was. With
    // h below 1 the loop does not run and the result is NaN.
    std::vector<double> a = state_;
    std::vector<double> recent = recent_;
    double y = std::numeric_limits<double>::quiet_NaN();
    for (long j = 1; j <= h; ++j) {
        // The stored state is already the prediction for the next time, so the first step must not
        // advance it again.
        if (j > 1) kalman.predict(a);
        // y_t = w_t - sum_{i>=1} c_i y_{t-i}; missing history counts as 0.
        y = a[0] + fit_.mean;
        for (int i = 1; i <= fit_.d; ++i) {
            const int at = static_cast<int>(recent.size()) - i;
            if (at >= 0) y -= c[i] * recent[at];
        }
        if (fit_.d > 0) {
            // Later steps difference against earlier forecasts. With d = 1, a last value of 10 and
            // predicted differences 2 and 1, the forecasts are 12 and then 13.
            recent.push_back(y);
            recent.erase(recent.begin());
        }
    }
    return y;
}

Json ArimaFilter::to_json() const {
    return {{"p", fit_.p},
            {"d", fit_.d},
            {"q", fit_.q},
            {"has_mean", fit_.has_mean},
            {"mean", double_to_json(fit_.mean)},
            {"phi", doubles_to_json(fit_.phi)},
            {"theta", doubles_to_json(fit_.theta)},
            {"sigma2", double_to_json(fit_.sigma2)},
            {"residuals", fit_.residuals},
            {"loglik", double_to_json(fit_.loglik)},
            {"aicc", double_to_json(fit_.aicc)},
            {"state", doubles_to_json(state_)},
            {"covariance", doubles_to_json(covariance_)},
            {"steady", steady_},
            {"recent", doubles_to_json(recent_)}};
}

ArimaFilter ArimaFilter::from_json(const Json &in, long long fallback_window) {
    using detail::check_field;
    ArimaFilter f;
    ArimaFit &fit = f.fit_;
    for (auto [key, order] : {std::pair{"p", &fit.p}, {"d", &fit.d}, {"q", &fit.q}}) {
        const long long v = json_long(in, key, kWhat);
        // The range is checked on the wide integer, before the cast to int could change the value.
        check_field(arima_order_allowed(v, false), kWhat, key, v,
                    "must be between 0 and " + std::to_string(kMaxArimaOrder));
        *order = static_cast<int>(v);
    }
    fit.has_mean = json_bool(in, "has_mean", kWhat);
    fit.mean = json_double(in, "mean", kWhat);
    fit.phi = json_to_doubles(json_member(in, "phi", kWhat), kWhat);
    fit.theta = json_to_doubles(json_member(in, "theta", kWhat), kWhat);
    fit.sigma2 = json_double(in, "sigma2", kWhat);
    // A state without a residual count gets the number of differenced values in the fallback
    // window, at least 1: a window of 50 with d = 1 gives 49.
    fit.residuals = in.contains("residuals") ? json_long(in, "residuals", kWhat)
                                             : std::max(1LL, fallback_window - fit.d);
    fit.loglik = json_double(in, "loglik", kWhat);
    fit.aicc = json_double(in, "aicc", kWhat);
    f.state_ = json_to_doubles(json_member(in, "state", kWhat), kWhat);
    f.covariance_ = json_to_doubles(json_member(in, "covariance", kWhat), kWhat);
    f.steady_ = json_bool(in, "steady", kWhat);
    f.recent_ = json_to_doubles(json_member(in, "recent", kWhat), kWhat);

    // The mean is estimated exactly when there is no differencing.
    check_field(fit.has_mean == (fit.d == 0), kWhat, "has_mean", fit.has_mean,
                "must hold exactly when d is 0");
    check_field(fit.has_mean ? !std::isnan(fit.mean) : fit.mean == 0.0, kWhat, "mean", fit.mean,
                "must be a number, and 0 without a mean");
    // Written as >= so that NaN, for which the comparison is false, is rejected too.
    check_field(fit.sigma2 >= 0.0, kWhat, "sigma2", fit.sigma2, "must be >= 0");
    check_field(fit.residuals >= 0 && fit.residuals <= detail::kMaxCounter, kWhat, "residuals",
                fit.residuals, "must be between 0 and " + std::to_string(detail::kMaxCounter));
    detail::check_size(fit.phi.size(), fit.p, kWhat, "phi");
    detail::check_size(fit.theta.size(), fit.q, kWhat, "theta");
    detail::check_finite(fit.phi, kWhat, "phi");
    detail::check_finite(fit.theta, kWhat, "theta");
    if (!stationary_and_invertible(fit.phi, fit.theta)) {
        fail(ErrorKind::Format, kWhat, ": phi must be stationary and theta invertible");
    }
    // Must match the dimension ArmaKalman derives from the same coefficients, because its step
    // indexes both arrays without bounds checks. With p = 2 and q = 2, r is 3 and the covariance
    // has 9 entries.
    const std::size_t r = std::max<std::size_t>(fit.phi.size(), fit.theta.size() + 1);
    detail::check_size(f.state_.size(), r, kWhat, "state");
    detail::check_size(f.covariance_.size(), r * r, kWhat, "covariance");
    // Exactly d values are required, so a loaded filter never has to fill its differencing memory
    // first.
    detail::check_size(f.recent_.size(), fit.d, kWhat, "recent");
    detail::check_finite(f.covariance_, kWhat, "covariance");  // in units of sigma2
    return f;
}

}  // namespace tse::forecasting

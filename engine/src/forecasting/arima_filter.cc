// engine/src/forecasting/arima_filter.cc
#include <cmath>

#include "arma_kalman.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/forecasting/arima.h"

namespace tse::forecasting {

namespace {

constexpr const char *kWhat = "ARIMA state";

// Binomial weights of (1 - B)^d: w_t = sum_i c_i y_{t-i}.
std::vector<double> difference_weights(int d) {
    std::vector<double> c(d + 1, 0.0);
    c[0] = 1.0;
    for (int k = 0; k < d; ++k) {
        for (int i = k + 1; i > 0; --i) c[i] -= c[i - 1];
    }
    return c;
}

}  // namespace

ArimaFilter::ArimaFilter(const ArimaFit &fit, const std::vector<double> &window) : fit_(fit) {
    const detail::ArmaKalman kalman(fit.phi, fit.theta);
    state_.assign(kalman.dimension(), 0.0);
    covariance_ = kalman.stationary_covariance();
    const std::vector<double> w = difference(window, fit.d);
    double v, f;
    for (double x : w) kalman.step(state_, covariance_, x - fit.mean, v, f, steady_);
    recent_.assign(window.end() - std::min<std::size_t>(fit.d, window.size()), window.end());
}

void ArimaFilter::update(double y) {
    if (!std::isfinite(y)) y = forecast(1);
    if (static_cast<int>(recent_.size()) < fit_.d) {  // still filling the differencing memory
        recent_.push_back(y);
        return;
    }
    const std::vector<double> c = difference_weights(fit_.d);
    double w = c[0] * y;
    for (int i = 1; i <= fit_.d; ++i) w += c[i] * recent_[fit_.d - i];
    step(w - fit_.mean);
    if (fit_.d > 0) {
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
    std::vector<double> a = state_;
    std::vector<double> recent = recent_;
    double y = std::numeric_limits<double>::quiet_NaN();
    for (long j = 1; j <= h; ++j) {
        if (j > 1) kalman.predict(a);
        // y_t = w_t - sum_{i>=1} c_i y_{t-i}; missing history counts as 0.
        y = a[0] + fit_.mean;
        for (int i = 1; i <= fit_.d; ++i) {
            const int at = static_cast<int>(recent.size()) - i;
            if (at >= 0) y -= c[i] * recent[at];
        }
        if (fit_.d > 0) {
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
            {"loglik", double_to_json(fit_.loglik)},
            {"aicc", double_to_json(fit_.aicc)},
            {"state", doubles_to_json(state_)},
            {"covariance", doubles_to_json(covariance_)},
            {"steady", steady_},
            {"recent", doubles_to_json(recent_)}};
}

ArimaFilter ArimaFilter::from_json(const Json &in) {
    ArimaFilter f;
    f.fit_.p = static_cast<int>(json_long(in, "p", kWhat));
    f.fit_.d = static_cast<int>(json_long(in, "d", kWhat));
    f.fit_.q = static_cast<int>(json_long(in, "q", kWhat));
    f.fit_.has_mean = json_bool(in, "has_mean", kWhat);
    f.fit_.mean = json_double(in, "mean", kWhat);
    f.fit_.phi = json_to_doubles(json_member(in, "phi", kWhat), kWhat);
    f.fit_.theta = json_to_doubles(json_member(in, "theta", kWhat), kWhat);
    f.fit_.sigma2 = json_double(in, "sigma2", kWhat);
    f.fit_.loglik = json_double(in, "loglik", kWhat);
    f.fit_.aicc = json_double(in, "aicc", kWhat);
    f.state_ = json_to_doubles(json_member(in, "state", kWhat), kWhat);
    f.covariance_ = json_to_doubles(json_member(in, "covariance", kWhat), kWhat);
    f.steady_ = json_bool(in, "steady", kWhat);
    f.recent_ = json_to_doubles(json_member(in, "recent", kWhat), kWhat);
    const std::size_t r = std::max<std::size_t>(f.fit_.phi.size(), f.fit_.theta.size() + 1);
    if (f.fit_.p < 0 || f.fit_.d < 0 || f.fit_.q < 0 ||
        f.fit_.phi.size() != static_cast<std::size_t>(f.fit_.p) ||
        f.fit_.theta.size() != static_cast<std::size_t>(f.fit_.q) || f.state_.size() != r ||
        f.covariance_.size() != r * r || f.recent_.size() > static_cast<std::size_t>(f.fit_.d)) {
        fail(ErrorKind::Format, kWhat, ": orders and state sizes do not agree");
    }
    return f;
}

}  // namespace tse::forecasting

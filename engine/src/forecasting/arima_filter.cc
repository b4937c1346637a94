// engine/src/forecasting/arima_filter.cc
#include <cmath>

#include <nlohmann/json.hpp>

#include "arma_kalman.h"
#include "tse/core/error.h"
#include "tse/forecasting/arima.h"
#include "tse/forecasting/json_doubles.h"

namespace tse::forecasting {

namespace {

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

void ArimaFilter::to_json(nlohmann::json &out) const {
    out = {{"p", fit_.p},
           {"d", fit_.d},
           {"q", fit_.q},
           {"has_mean", fit_.has_mean},
           {"mean", doubles_to_json(fit_.mean)},
           {"phi", doubles_to_json(fit_.phi)},
           {"theta", doubles_to_json(fit_.theta)},
           {"sigma2", doubles_to_json(fit_.sigma2)},
           {"loglik", doubles_to_json(fit_.loglik)},
           {"aicc", doubles_to_json(fit_.aicc)},
           {"state", doubles_to_json(state_)},
           {"covariance", doubles_to_json(covariance_)},
           {"steady", steady_},
           {"recent", doubles_to_json(recent_)}};
}

ArimaFilter ArimaFilter::from_json(const nlohmann::json &in) {
    ArimaFilter f;
    f.fit_.p = in.at("p").get<int>();
    f.fit_.d = in.at("d").get<int>();
    f.fit_.q = in.at("q").get<int>();
    f.fit_.has_mean = in.at("has_mean").get<bool>();
    f.fit_.mean = double_from_json(in.at("mean"));
    f.fit_.phi = doubles_from_json(in.at("phi"));
    f.fit_.theta = doubles_from_json(in.at("theta"));
    f.fit_.sigma2 = double_from_json(in.at("sigma2"));
    f.fit_.loglik = double_from_json(in.at("loglik"));
    f.fit_.aicc = double_from_json(in.at("aicc"));
    f.state_ = doubles_from_json(in.at("state"));
    f.covariance_ = doubles_from_json(in.at("covariance"));
    f.steady_ = in.at("steady").get<bool>();
    f.recent_ = doubles_from_json(in.at("recent"));
    const std::size_t r = std::max<std::size_t>(f.fit_.phi.size(), f.fit_.theta.size() + 1);
    if (f.fit_.p < 0 || f.fit_.d < 0 || f.fit_.q < 0 ||
        f.fit_.phi.size() != static_cast<std::size_t>(f.fit_.p) ||
        f.fit_.theta.size() != static_cast<std::size_t>(f.fit_.q) || f.state_.size() != r ||
        f.covariance_.size() != r * r || f.recent_.size() > static_cast<std::size_t>(f.fit_.d)) {
        fail(ErrorKind::Format, "ARIMA state: inconsistent orders and state sizes");
    }
    return f;
}

}  // namespace tse::forecasting

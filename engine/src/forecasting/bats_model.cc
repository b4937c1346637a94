// engine/src/forecasting/bats_model.cc
// The BATS recursions with fixed parameters: one-step filtering, forecasts, the impulse
// response behind the variance factor, and the model text.
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "tse/core/error.h"
#include "tse/forecasting/bats.h"
#include "tse/forecasting/json_doubles.h"

namespace tse::forecasting {

namespace {

// Filters a series with fixed smoothing parameters and saves or restores the result as JSON. Each
// update is transformed if needed, compared with the prediction from the current states, and its
// error spread over level, trend and seasonal entries. Looking ahead reuses that step with missing
// values on a scratch model, so the const methods do not disturb the live states. The time counter
// ties the parts together: it picks the seasonal entry for both prediction and correction, and
// must advance last.
const char *trend_name(BatsTrend t) {
    switch (t) {
        case BatsTrend::None: return "none";
        case BatsTrend::Linear: return "linear";
        case BatsTrend::Damped: return "damped";
    }
    return "none";
}

BatsTrend trend_from_name(const std::string &name) {
    if (name == "none") return BatsTrend::None;
    if (name == "linear") return BatsTrend::Linear;
    if (name == "damped") return BatsTrend::Damped;
    fail(ErrorKind::Format, "BATS state: unknown trend '", name, "'");
}

// Maps the running time to a table index: with period 7, times 3 and 10 share slot 3. The period
// must not be 0, which from_json ensures for loaded models.
std::size_t slot(long time, long period) { return static_cast<std::size_t>(time % period); }

}  // namespace

BatsModel::BatsModel(BatsParameters params, BatsStates initial)
    : params_(std::move(params)), states_(std::move(initial)) {}

// Below this lambda the power form loses every digit to rounding; the log is its limit.
constexpr double kLogLambda = 1e-8;

// Lambda 1 only shifts the data, y = 5 giving 4, while lambda near 0 takes the log branch. The
// caller has to rule out y <= 0.
double box_cox(double y, double lambda) {
    return std::fabs(lambda) < kLogLambda ? std::log(y) : (std::pow(y, lambda) - 1.0) / lambda;
}

double box_cox_inverse(double z, double lambda) {
    if (std::fabs(lambda) < kLogLambda) return std::exp(z);
    const double base = lambda * z + 1.0;
    // A base of 0 or less has no real root in general, so the result stops at 0 instead of turning
    // into NaN.
    return base > 0.0 ? std::pow(base, 1.0 / lambda) : 0.0;
}

double BatsModel::transform(double y) const {
    if (!params_.box_cox) return y;
    if (!(y > 0.0)) {
        fail(ErrorKind::IllegalArgument, "BATS with a Box-Cox transform (lambda=", params_.lambda,
             ") needs positive values, got ", y);
    }
    return box_cox(y, params_.lambda);
}

double BatsModel::inverse(double z) const {
    return params_.box_cox ? box_cox_inverse(z, params_.lambda) : z;
}

// Both terms look one step back, to the last full error d and the last innovation e. An empty list
// drops its term.
double BatsModel::predicted_error() const {
    double d = 0.0;
    if (!params_.ar.empty()) d += params_.ar[0] * states_.last_d;
    if (!params_.ma.empty()) d += params_.ma[0] * states_.last_e;
    return d;
}

double BatsModel::one_step() const {
    const BatsParameters &p = params_;
    const BatsStates &s = states_;
    double prediction = s.level + predicted_error();
    if (p.trend != BatsTrend::None) prediction += p.phi * s.trend;
    for (std::size_t i = 0; i < p.periods.size(); ++i) {
        prediction += s.seasonal[i][slot(s.time, p.periods[i])];
    }
    return prediction;
}

// All corrections use d, the ARMA part plus the innovation, and not e alone. If the predicted
// error is 1.2 and the innovation 0.8, then d = 2 and alpha 0.1 lifts the level by 0.2.
double BatsModel::step(double z) {
    const BatsParameters &p = params_;
    BatsStates &s = states_;
    const double e = std::isfinite(z) ? z - one_step() : 0.0;
    const double d = predicted_error() + e;
    // Computed once from the old trend, as both the level and the new trend build on it. With phi
    // 0.9 and trend 2, each starts from 1.8.
    const double damped_trend = p.trend == BatsTrend::None ? 0.0 : p.phi * s.trend;
    s.level += damped_trend + p.alpha * d;
    if (p.trend != BatsTrend::None) s.trend = damped_trend + p.beta * d;
    for (std::size_t i = 0; i < p.periods.size(); ++i) {
        s.seasonal[i][slot(s.time, p.periods[i])] += p.gamma[i] * d;
    }
    s.last_d = d;
    s.last_e = e;
    ++s.time;
    return e;
}

// NaN and infinities count as a gap and skip the transform, so they pass even when Box-Cox demands
// positive values.
void BatsModel::update(double y) {
    if (!std::isfinite(y)) {
        step(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const double z = transform(y);  // throws before any state changes
    step(z);
}

double BatsModel::transformed_forecast(long h) const {
    if (h <= 1) return one_step();
    BatsModel ahead = *this;
    // With innovations of 0, each step moves the copy to where the model expects to be, ARMA error
    // and seasonal position included.
    for (long k = 1; k < h; ++k) ahead.step(std::numeric_limits<double>::quiet_NaN());
    return ahead.one_step();
}

double BatsModel::forecast(long h) const { return inverse(transformed_forecast(h)); }

double BatsModel::variance_factor(long h) const {
    // The response of the forecasts to one unit innovation, from an all-zero state.
    BatsModel impulse;
    impulse.params_ = params_;
    impulse.params_.box_cox = false;
    impulse.states_.time = states_.time;
    for (long m : params_.periods) impulse.states_.seasonal.emplace_back(m, 0.0);
    impulse.step(1.0);
    double v = 1.0;
    for (long j = 1; j < h; ++j) {
        const double c = impulse.one_step();
        v += c * c;
        impulse.step(std::numeric_limits<double>::quiet_NaN());
    }
    return v;
}

void BatsModel::to_json(nlohmann::json &out) const {
    nlohmann::json seasonal = nlohmann::json::array();
    for (const auto &s : states_.seasonal) seasonal.push_back(doubles_to_json(s));
    out = {{"box_cox", params_.box_cox},
           {"box_cox_refused", params_.box_cox_refused},
           {"lambda", doubles_to_json(params_.lambda)},
           {"trend", trend_name(params_.trend)},
           {"alpha", doubles_to_json(params_.alpha)},
           {"beta", doubles_to_json(params_.beta)},
           {"phi", doubles_to_json(params_.phi)},
           {"periods", params_.periods},
           {"gamma", doubles_to_json(params_.gamma)},
           {"ar", doubles_to_json(params_.ar)},
           {"ma", doubles_to_json(params_.ma)},
           {"level", doubles_to_json(states_.level)},
           {"slope", doubles_to_json(states_.trend)},
           {"seasonal", seasonal},
           {"time", states_.time},
           {"last_d", doubles_to_json(states_.last_d)},
           {"last_e", doubles_to_json(states_.last_e)},
           {"sigma2", doubles_to_json(sigma2_)},
           {"aic", doubles_to_json(aic_)}};
}

// Fills a local model and returns it only after the consistency test, so a failure leaves no
// half-read model behind. A missing key throws from at().
BatsModel BatsModel::from_json(const nlohmann::json &in) {
    BatsModel m;
    BatsParameters &p = m.params_;
    p.box_cox = in.at("box_cox").get<bool>();
    p.box_cox_refused = in.at("box_cox_refused").get<bool>();
    p.lambda = double_from_json(in.at("lambda"));
    p.trend = trend_from_name(in.at("trend").get<std::string>());
    p.alpha = double_from_json(in.at("alpha"));
    p.beta = double_from_json(in.at("beta"));
    p.phi = double_from_json(in.at("phi"));
    p.periods = in.at("periods").get<std::vector<long>>();
    p.gamma = doubles_from_json(in.at("gamma"));
    p.ar = doubles_from_json(in.at("ar"));
    p.ma = doubles_from_json(in.at("ma"));
    BatsStates &s = m.states_;
    s.level = double_from_json(in.at("level"));
    s.trend = double_from_json(in.at("slope"));
    for (const auto &v : in.at("seasonal")) s.seasonal.push_back(doubles_from_json(v));
    s.time = in.at("time").get<long>();
    s.last_d = double_from_json(in.at("last_d"));
    s.last_e = double_from_json(in.at("last_e"));
    m.sigma2_ = double_from_json(in.at("sigma2"));
    m.aic_ = double_from_json(in.at("aic"));
    bool consistent = p.gamma.size() == p.periods.size() && s.seasonal.size() == p.periods.size() &&
                      p.ar.size() <= 1 && p.ma.size() <= 1 && s.time >= 0;
    // Testing the flag in the loop condition stops the loop before it indexes a seasonal list of
    // the wrong length. A period of at least 1 keeps the remainder in slot defined.
    for (std::size_t i = 0; consistent && i < p.periods.size(); ++i) {
        consistent = p.periods[i] >= 1 && s.seasonal[i].size() == static_cast<std::size_t>(p.periods[i]);
    }
    if (!consistent) fail(ErrorKind::Format, "BATS state: inconsistent periods and states");
    return m;
}

}  // namespace tse::forecasting

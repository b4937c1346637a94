// engine/src/forecasting/bats.cc
// The BATS recursions with fixed parameters: one-step filtering, forecasts, the impulse
// response behind the variance factor, and the model text.
#include "tse/forecasting/bats.h"

#include <cmath>
#include <limits>
#include <string>

#include "state_check.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"

namespace tse::forecasting {

namespace {

// Carries a level, an optional trend, one seasonal table per period and an optional ARMA error
// forward one value at a time, on the transformed scale when Box-Cox is on. An observed value
// passes through the transform into the step, which measures it against the one-step prediction
// and then moves the states. Forecasts and variance factors run that same step with NaN on a
// separate model, so asking for them leaves this one unchanged. The recursion indexes the seasonal
// tables without checks, so the JSON reader tests sizes and ranges before it hands a model out.
constexpr const char *kWhat = "BATS state";

const char *trend_name(BatsTrend t) {
    switch (t) {
        case BatsTrend::None:
            return "none";
        case BatsTrend::Linear:
            return "linear";
        case BatsTrend::Damped:
            return "damped";
    }
    return "none";
}

// Accepts just the three words trend_name writes; other text, including a different case, fails as
// a format error instead of falling back to no trend.
BatsTrend trend_from_name(const std::string &name) {
    if (name == "none") return BatsTrend::None;
    if (name == "linear") return BatsTrend::Linear;
    if (name == "damped") return BatsTrend::Damped;
    fail(ErrorKind::Format, kWhat, ": unknown trend '", name, "'");
}

// Position within the cycle: time 14 with period 12 gives slot 2. Needs time >= 0 and period > 0,
// since a negative remainder would become a huge index.
std::size_t slot(long time, long period) { return static_cast<std::size_t>(time % period); }

}  // namespace

BatsModel::BatsModel(BatsParameters params, BatsStates initial)
    : params_(std::move(params)), states_(std::move(initial)) {}

// Below this lambda the power form loses every digit to rounding; the log is its limit.
constexpr double kLogLambda = 1e-8;

// Expects y > 0, which BatsModel::transform checks first. With lambda 0.5, y = 4 becomes (2 - 1) /
// 0.5 = 2.
double box_cox(double y, double lambda) {
    return std::fabs(lambda) < kLogLambda ? std::log(y) : (std::pow(y, lambda) - 1.0) / lambda;
}

double box_cox_inverse(double z, double lambda) {
    if (std::fabs(lambda) < kLogLambda) return std::exp(z);
    const double base = lambda * z + 1.0;
    // A forecast can fall where no positive y maps to it; it then becomes 0. With lambda 0.5, z =
    // 2 gives base 2 and returns 4, while z = -3 gives base -0.5 and returns 0.
    return base > 0.0 ? std::pow(base, 1.0 / lambda) : 0.0;
}

double BatsModel::transform(double y) const {
    if (!params_.box_cox) return y;
    // The negated test refuses NaN as well as zero and negative values.
    if (!(y > 0.0)) {
        fail(ErrorKind::IllegalArgument, "BATS with a Box-Cox transform (lambda=", params_.lambda,
             ") needs positive values, got ", y);
    }
    return box_cox(y, params_.lambda);
}

double BatsModel::inverse(double z) const {
    return params_.box_cox ? box_cox_inverse(z, params_.lambda) : z;
}

// The part of the next error already known from the last step: ar 0.5, ma 0.2, last_d 2 and last_e
// 1 give 1.0 + 0.2 = 1.2. It is 0 without ARMA terms.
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

double BatsModel::step(double z) {
    const BatsParameters &p = params_;
    BatsStates &s = states_;
    // A missing value counts as exactly as predicted. The innovation is 0, but the trend and the
    // ARMA part still move the states. This must run before any state changes, because one_step
    // reads them all.
    const double e = std::isfinite(z) ? z - one_step() : 0.0;
    // Reads last_d and last_e of the previous step, so it has to come before they are overwritten
    // below.
    const double d = predicted_error() + e;
    const double damped_trend = p.trend == BatsTrend::None ? 0.0 : p.phi * s.trend;
    s.level += damped_trend + p.alpha * d;
    if (p.trend != BatsTrend::None) s.trend = damped_trend + p.beta * d;
    for (std::size_t i = 0; i < p.periods.size(); ++i) {
        // Corrects the same slot that one_step read for this value, which holds only because time
        // advances after the loop.
        s.seasonal[i][slot(s.time, p.periods[i])] += p.gamma[i] * d;
    }
    s.last_d = d;
    s.last_e = e;
    ++s.time;
    return e;
}

void BatsModel::update(double y) {
    if (!std::isfinite(y)) {
        step(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    const double z = transform(y);  // throws before any state changes
    step(z);
}

// Plays h - 1 missing values on a copy and then predicts one step, so h = 3 steps twice and the
// cost grows with h. An h of 1 or less gives the one-step forecast.
double BatsModel::transformed_forecast(long h) const {
    if (h <= 1) return one_step();
    BatsModel ahead = *this;
    for (long k = 1; k < h; ++k) ahead.step(std::numeric_limits<double>::quiet_NaN());
    return ahead.one_step();
}

double BatsModel::forecast(long h) const { return inverse(transformed_forecast(h)); }

// Sums the squared responses on the transformed scale. With alpha 0.1 and no other terms each
// later response is 0.1, so h = 3 gives 1 + 0.01 + 0.01 = 1.02; h of 1 or less gives 1.
double BatsModel::variance_factor(long h) const {
    // The response of the forecasts to one unit innovation, from an all-zero state.
    BatsModel impulse;
    impulse.params_ = params_;
    impulse.params_.box_cox = false;
    impulse.states_.time = states_.time;
    for (long m : params_.periods) impulse.states_.seasonal.emplace_back(m, 0.0);
    // From zero states the prediction is 0, so feeding 1 makes the innovation exactly 1.
    impulse.step(1.0);
    double v = 1.0;
    for (long j = 1; j < h; ++j) {
        const double c = impulse.one_step();
        v += c * c;
        impulse.step(std::numeric_limits<double>::quiet_NaN());
    }
    return v;
}

// The trend state is stored under "slope" because "trend" already holds the name of the trend
// form.
Json BatsModel::to_json() const {
    Json seasonal = Json::array();
    for (const auto &s : states_.seasonal) seasonal.push_back(doubles_to_json(s));
    return {{"box_cox", params_.box_cox},
            {"box_cox_refused", params_.box_cox_refused},
            {"lambda", double_to_json(params_.lambda)},
            {"trend", trend_name(params_.trend)},
            {"alpha", double_to_json(params_.alpha)},
            {"beta", double_to_json(params_.beta)},
            {"phi", double_to_json(params_.phi)},
            {"periods", params_.periods},
            {"gamma", doubles_to_json(params_.gamma)},
            {"ar", doubles_to_json(params_.ar)},
            {"ma", doubles_to_json(params_.ma)},
            {"level", double_to_json(states_.level)},
            {"slope", double_to_json(states_.trend)},
            {"seasonal", seasonal},
            {"time", states_.time},
            {"last_d", double_to_json(states_.last_d)},
            {"last_e", double_to_json(states_.last_e)},
            {"sigma2", double_to_json(sigma2_)}};
}

BatsModel BatsModel::from_json(const Json &in) {
    using detail::check_field;
    using L = BatsLimits;
    BatsModel m;
    BatsParameters &p = m.params_;
    p.box_cox = json_bool(in, "box_cox", kWhat);
    p.box_cox_refused = json_bool(in, "box_cox_refused", kWhat);
    p.lambda = json_double(in, "lambda", kWhat);
    p.trend = trend_from_name(json_text(in, "trend", kWhat));
    p.alpha = json_double(in, "alpha", kWhat);
    p.beta = json_double(in, "beta", kWhat);
    p.phi = json_double(in, "phi", kWhat);
    const std::vector<double> periods = json_to_doubles(json_member(in, "periods", kWhat), kWhat);
    check_field(periods.size() <= L::kMaxPeriods, kWhat, "periods", periods.size(),
                "is more than " + std::to_string(L::kMaxPeriods) + " periods");
    for (double period : periods) {
        // The whole-number and range tests come before the cast, which would otherwise drop a
        // fraction silently; 1e9 also fits a 32-bit long.
        check_field(period >= 2.0 && period <= 1e9 && period == std::floor(period), kWhat,
                    "periods", period, "must be an integer from 2 to 1e9");
        p.periods.push_back(static_cast<long>(period));
    }
    p.gamma = json_to_doubles(json_member(in, "gamma", kWhat), kWhat);
    p.ar = json_to_doubles(json_member(in, "ar", kWhat), kWhat);
    p.ma = json_to_doubles(json_member(in, "ma", kWhat), kWhat);
    BatsStates &s = m.states_;
    s.level = json_double(in, "level", kWhat);
    s.trend = json_double(in, "slope", kWhat);
    const Json &seasonal = json_member(in, "seasonal", kWhat);
    if (!seasonal.is_array()) fail(ErrorKind::Format, kWhat, ": seasonal states are not a list");
    for (const auto &v : seasonal) s.seasonal.push_back(json_to_doubles(v, kWhat));
    s.time = json_long(in, "time", kWhat);
    s.last_d = json_double(in, "last_d", kWhat);
    s.last_e = json_double(in, "last_e", kWhat);
    m.sigma2_ = json_double(in, "sigma2", kWhat);

    // The ranges of the fit, with the same arithmetic for their ends.
    check_field(p.box_cox ? p.lambda >= 0.0 && p.lambda <= 1.0 : p.lambda == 1.0, kWhat, "lambda",
                p.lambda, "must lie in [0, 1] with a Box-Cox transform, else be 1");
    check_field(!(p.box_cox && p.box_cox_refused), kWhat, "box_cox_refused", true,
                "contradicts box_cox=true");
    // The upper end is spelled as the fit computes it. The logistic can round to 1, and then alpha
    // equals this very sum, which may differ in the last bit from 1 minus the floor.
    check_field(
        p.alpha >= L::kAlphaFloor && p.alpha <= L::kAlphaFloor + (1.0 - 2.0 * L::kAlphaFloor),
        kWhat, "alpha", p.alpha, "must lie in [1e-4, 1 - 1e-4]");
    const bool trended = p.trend != BatsTrend::None;
    check_field(trended ? p.beta >= 0.0 && p.beta <= p.alpha : p.beta == 0.0, kWhat, "beta", p.beta,
                "must lie in [0, alpha] with a trend, else be 0");
    check_field(p.trend == BatsTrend::Damped
                    ? p.phi >= L::kDampingLow && p.phi <= L::kDampingLow + L::kDampingSpan
                    : p.phi == 1.0,
                kWhat, "phi", p.phi, "must lie in [0.8, 0.98] for a damped trend, else be 1");
    check_field(trended || s.trend == 0.0, kWhat, "slope", s.trend, "must be 0 without a trend");
    detail::check_size(p.gamma.size(), p.periods.size(), kWhat, "gamma");
    for (double g : p.gamma)
        check_field(g >= 0.0 && g <= 1.0 - p.alpha, kWhat, "gamma", g,
                    "must lie in [0, 1 - alpha]");
    detail::check_size(s.seasonal.size(), p.periods.size(), kWhat, "seasonal");
    // Each table needs one entry per phase, as slot returns up to period - 1 and the recursion
    // indexes with it directly.
    for (std::size_t i = 0; i < p.periods.size(); ++i)
        detail::check_size(s.seasonal[i].size(), static_cast<std::size_t>(p.periods[i]), kWhat,
                           "seasonal");
    // ARMA errors are (0, 0) or (1, 1).
    check_field(p.ar.size() <= 1, kWhat, "ar", p.ar.size(), "coefficients are more than 1");
    detail::check_size(p.ma.size(), p.ar.size(), kWhat, "ma");
    for (const auto *coefficients : {&p.ar, &p.ma})
        for (double c : *coefficients)
            check_field(std::fabs(c) <= L::kArmaBound, kWhat, coefficients == &p.ar ? "ar" : "ma",
                        c, "must lie in [-0.98, 0.98]");
    // A negative time would give slot a negative remainder and send the seasonal lookup out of
    // range.
    check_field(s.time >= 0 && s.time <= detail::kMaxCounter, kWhat, "time", s.time,
                "must be between 0 and " + std::to_string(detail::kMaxCounter));
    check_field(m.sigma2_ >= 0.0, kWhat, "sigma2", m.sigma2_, "must be >= 0");
    return m;
}

}  // namespace tse::forecasting

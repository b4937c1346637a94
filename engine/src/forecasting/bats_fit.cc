// engine/src/forecasting/bats_fit.cc
// Estimation of BATS: initial states from a classical decomposition of the first stretch,
// smoothing, damping, ARMA and Box-Cox parameters by minimising the profile likelihood
// n log(SSE) - 2 (lambda - 1) sum log y, and the AIC choice among trend x ARMA forms.
#include <algorithm>
#include <cmath>
#include <limits>

#include "tse/core/cancel.h"
#include "tse/forecasting/bats.h"
#include "tse/numeric/optimize.h"

namespace tse::forecasting {

namespace {

double logistic(double u) { return 1.0 / (1.0 + std::exp(-u)); }
double logit(double p) { return std::log(p / (1.0 - p)); }

constexpr double kAlphaFloor = BatsLimits::kAlphaFloor;

struct Form {
    BatsTrend trend;
    bool arma;
};

// Free parameters of one form, in a fixed order, mapped into their admissible ranges.
struct Layout {
    Form form;
    std::size_t periods;
    bool box_cox;

    std::size_t size() const {
        return 1 + (form.trend != BatsTrend::None) + (form.trend == BatsTrend::Damped) + periods +
               (form.arma ? 2 : 0) + box_cox;
    }

    void apply(const std::vector<double> &u, BatsParameters &p) const {
        std::size_t k = 0;
        p.alpha = kAlphaFloor + (1.0 - 2.0 * kAlphaFloor) * logistic(u[k++]);
        p.trend = form.trend;
        p.beta = form.trend != BatsTrend::None ? p.alpha * logistic(u[k++]) : 0.0;
        p.phi = form.trend == BatsTrend::Damped
                    ? BatsLimits::kDampingLow + BatsLimits::kDampingSpan * logistic(u[k++])
                    : 1.0;
        p.gamma.assign(periods, 0.0);
        for (double &g : p.gamma) g = (1.0 - p.alpha) * logistic(u[k++]);
        p.ar.clear();
        p.ma.clear();
        if (form.arma) {
            p.ar.push_back(BatsLimits::kArmaBound * std::tanh(u[k++]));
            p.ma.push_back(BatsLimits::kArmaBound * std::tanh(u[k++]));
        }
        if (box_cox) p.lambda = logistic(u[k++]);
    }

    std::vector<double> start() const {
        std::vector<double> u;
        const double alpha = 0.1;
        u.push_back(logit((alpha - kAlphaFloor) / (1.0 - 2.0 * kAlphaFloor)));
        if (form.trend != BatsTrend::None) u.push_back(logit(0.1));
        if (form.trend == BatsTrend::Damped) u.push_back(0.0);
        for (std::size_t i = 0; i < periods; ++i) u.push_back(logit(0.05));
        if (form.arma) {
            u.push_back(0.0);
            u.push_back(0.0);
        }
        if (box_cox) u.push_back(0.0);
        return u;
    }
};

// Centred moving average of order m (2 x m when m is even) at t, or NaN near the ends.
double centred_average(const std::vector<double> &x, std::size_t t, long m) {
    const std::size_t half = static_cast<std::size_t>(m / 2);
    if (t < half || t + half >= x.size()) return std::numeric_limits<double>::quiet_NaN();
    double s = 0.0;
    for (std::size_t i = t - half; i <= t + half; ++i) s += x[i];
    if (m % 2 == 0) s -= 0.5 * (x[t - half] + x[t + half]);
    return s / static_cast<double>(m);
}

// Classical decomposition of the first stretch: per period, the phase means of the series
// less its centred moving average (normalised to sum 0), each period taken out before the
// next; then a line through what is left gives the level and slope.
BatsStates initial_states(const std::vector<double> &z, const BatsParameters &p) {
    long longest = 0;
    for (long m : p.periods) longest = std::max(longest, m);
    const std::size_t k =
        std::min(z.size(), longest > 0 ? static_cast<std::size_t>(2 * longest) : std::size_t{20});
    BatsStates s;
    std::vector<double> rest(z.begin(), z.begin() + k);
    for (long m : p.periods) {
        std::vector<double> sum(m, 0.0), count(m, 0.0);
        for (std::size_t t = 0; t < k; ++t) {
            const double trend = centred_average(rest, t, m);
            if (std::isnan(trend)) continue;
            sum[t % m] += rest[t] - trend;
            count[t % m] += 1.0;
        }
        double total = 0.0;
        for (long j = 0; j < m; ++j) {
            sum[j] = count[j] > 0 ? sum[j] / count[j] : 0.0;
            total += sum[j];
        }
        for (double &v : sum) v -= total / m;
        for (std::size_t t = 0; t < k; ++t) rest[t] -= sum[t % m];
        s.seasonal.push_back(sum);
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t t = 0; t < k; ++t) {
        sx += t;
        sy += rest[t];
        sxx += static_cast<double>(t) * t;
        sxy += t * rest[t];
    }
    const double kd = static_cast<double>(k);
    const double denom = kd * sxx - sx * sx;
    const double slope = denom > 0 ? (kd * sxy - sx * sy) / denom : 0.0;
    const double intercept = (sy - slope * sx) / kd;
    if (p.trend == BatsTrend::None) {
        s.level = sy / kd;
    } else {
        s.level = intercept - slope;  // one step before the first value
        s.trend = slope;
    }
    return s;
}

double transform(double y, const BatsParameters &p) { return p.box_cox ? box_cox(y, p.lambda) : y; }

}  // namespace

std::optional<BatsModel> fit_bats(const std::vector<double> &y, const std::vector<long> &periods,
                                  bool box_cox) {
    if (y.size() < 4) return std::nullopt;
    BatsParameters base;
    base.periods = periods;
    base.box_cox = box_cox;
    if (box_cox && std::any_of(y.begin(), y.end(), [](double v) { return !(v > 0.0); })) {
        base.box_cox = false;
        base.box_cox_refused = true;
    }
    double sum_log = 0.0;
    if (base.box_cox) {
        for (double v : y) sum_log += std::log(v);
    }
    const double n = static_cast<double>(y.size());
    std::vector<double> z(y.size());

    // Runs the recursion from the initial states; returns the model with its SSE. On a long
    // sample one run is long too, so it polls for Ctrl-C itself, not only between runs.
    auto run = [&](const BatsParameters &p, double &sse) {
        for (std::size_t t = 0; t < y.size(); ++t) z[t] = transform(y[t], p);
        BatsModel model(p, initial_states(z, p));
        sse = 0.0;
        for (std::size_t t = 0; t < z.size(); ++t) {
            if (t % 65536 == 65535) check_cancelled();
            const double e = model.step(z[t]);
            sse += e * e;
        }
        return model;
    };
    // A perfect fit (constant data) keeps a finite criterion.
    auto criterion = [&](const BatsParameters &p) {
        double sse;
        run(p, sse);
        return n * std::log(std::max(sse, n * std::numeric_limits<double>::min())) -
               2.0 * (p.lambda - 1.0) * sum_log;
    };

    std::optional<BatsModel> best;
    double best_aic = std::numeric_limits<double>::infinity();
    for (BatsTrend trend : {BatsTrend::None, BatsTrend::Linear, BatsTrend::Damped}) {
        for (bool arma : {false, true}) {
            const Layout layout{{trend, arma}, periods.size(), base.box_cox};
            auto objective = [&](const std::vector<double> &u) {
                BatsParameters p = base;
                layout.apply(u, p);
                return criterion(p);
            };
            const auto result = numeric::nelder_mead(objective, layout.start());
            long states = 1 + (trend != BatsTrend::None);
            for (long m : periods) states += m - 1;
            const double aic = result.value + 2.0 * (layout.size() + states);
            if (!std::isfinite(aic) || !(aic < best_aic)) continue;
            BatsParameters p = base;
            layout.apply(result.x, p);
            double sse;
            best = run(p, sse);
            best_aic = aic;
        }
    }
    if (!best) return std::nullopt;
    // Residual variance on the original scale, for bounds before errors are tracked.
    const BatsParameters &p = best->params_;
    for (std::size_t t = 0; t < y.size(); ++t) z[t] = transform(y[t], p);
    BatsModel replay(p, initial_states(z, p));
    double ss = 0.0;
    for (double v : y) {
        const double e = v - replay.forecast(1);
        ss += e * e;
        replay.update(v);
    }
    best->sigma2_ = ss / n;
    return best;
}

}  // namespace tse::forecasting

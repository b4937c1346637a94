// engine/src/forecasting/holt_winters_fit.cc
#include "holt_winters_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "tse/numeric/optimize.h"

namespace tse::forecasting::hw {

namespace {

constexpr size_t kFullBfgsSize = 40;
constexpr double kInf = std::numeric_limits<double>::infinity();

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
double logit(double p) { return std::log(p / (1.0 - p)); }

// Position of each entry of the unconstrained parameter vector.
struct Layout {
    bool seasonal;     // s > 1: gamma and s - 1 free seasonal indices
    bool free_states;  // the states are estimated too
    long long s;
    size_t size() const {
        return (seasonal ? 3 : 2) + (free_states ? 2 + (seasonal ? s - 1 : 0) : 0);
    }
};

}  // namespace

double one_step_sse(const std::vector<double> &y, long long s, bool multiplicative,
                    const std::vector<double> &nat, std::vector<double> &grad) {
    const size_t n = y.size();
    const size_t p = natural_size(s);
    const double alpha = nat[0], beta = nat[1], gamma = s > 1 ? nat[2] : 0.0;
    std::vector<double> seasonal(s, multiplicative ? 1.0 : 0.0);
    if (s > 1) {
        double total = 0.0;
        for (long long i = 0; i + 1 < s; ++i) {
            seasonal[i] = nat[5 + i];
            total += nat[5 + i];
        }
        seasonal[s - 1] = (multiplicative ? static_cast<double>(s) : 0.0) - total;
    }
    // Forward pass, keeping what the reverse pass needs: the errors, and for the
    // multiplicative form the level-plus-trend and seasonal factor of each step.
    std::vector<double> errors(n), bases(multiplicative ? n : 0), factors(multiplicative ? n : 0);
    double level = nat[3], trend = nat[4], sse = 0.0;
    for (size_t t = 0; t < n; ++t) {
        const size_t j = t % static_cast<size_t>(s);
        const double sj = seasonal[j];
        double e;
        if (!multiplicative) {
            e = y[t] - (level + trend + sj);
            level += trend + alpha * e;
            trend += beta * e;
            seasonal[j] = sj + gamma * e;
        } else {
            const double u = level + trend;
            if (!(u > 0.0) || !(sj > 0.0)) return kInf;
            e = y[t] - u * sj;
            bases[t] = u;
            factors[t] = sj;
            level = u + alpha * e / sj;
            trend += beta * e / sj;
            seasonal[j] = sj + gamma * e / u;
        }
        errors[t] = e;
        sse += e * e;
    }
    if (!std::isfinite(sse)) return kInf;

    // Reverse pass (adjoints of the states after each step), O(n + s) for the whole gradient.
    grad.assign(p, 0.0);
    double adj_level = 0.0, adj_trend = 0.0;
    std::vector<double> adj_seasonal(s, 0.0);
    for (size_t t = n; t-- > 0;) {
        const size_t j = t % static_cast<size_t>(s);
        const double e = errors[t];
        const double a_l = adj_level, a_b = adj_trend, a_s = adj_seasonal[j];
        if (!multiplicative) {
            const double adj_e = 2.0 * e + alpha * a_l + beta * a_b + gamma * a_s;
            grad[0] += e * a_l;
            grad[1] += e * a_b;
            grad[2] += e * a_s;
            adj_level = a_l - adj_e;
            adj_trend = a_l + a_b - adj_e;
            adj_seasonal[j] = a_s - adj_e;
        } else {
            const double u = bases[t], sj = factors[t];
            const double adj_e = 2.0 * e + (alpha * a_l + beta * a_b) / sj + gamma * a_s / u;
            grad[0] += a_l * e / sj;
            grad[1] += a_b * e / sj;
            grad[2] += a_s * e / u;
            const double adj_u = a_l - a_s * gamma * e / (u * u) - adj_e * sj;
            adj_seasonal[j] = a_s - (alpha * a_l + beta * a_b) * e / (sj * sj) - adj_e * u;
            adj_level = adj_u;
            adj_trend = a_b + adj_u;
        }
    }
    if (s == 1) grad[2] = 0.0;
    grad[3] = adj_level;
    grad[4] = adj_trend;
    for (long long i = 0; i + 1 < s; ++i) grad[5 + i] = adj_seasonal[i] - adj_seasonal[s - 1];
    return sse;
}

size_t natural_size(long long s) { return 5 + static_cast<size_t>(s > 1 ? s - 1 : 0); }

double step(Fit &fit, long long s, long long j, double y, bool multiplicative) {
    double sj = fit.seasonal[j];
    if (!multiplicative) {
        double e = y - (fit.level + fit.trend + sj);
        fit.level += fit.trend + fit.alpha * e;
        fit.trend += fit.beta * e;
        if (s > 1) fit.seasonal[j] = sj + fit.gamma * e;
        return e;
    }
    double u = fit.level + fit.trend;
    double e = y - u * sj;
    fit.level = u + fit.alpha * e / sj;
    fit.trend += fit.beta * e / sj;
    if (s > 1) fit.seasonal[j] = sj + fit.gamma * e / u;
    return e;
}

Fit classical_states(const std::vector<double> &y, long long s, long long seasons,
                     bool multiplicative) {
    Fit fit;
    auto season_mean = [&](long long m) {
        double total = 0.0;
        for (long long i = 0; i < s; ++i) total += y[m * s + i];
        return total / static_cast<double>(s);
    };
    double first = season_mean(0);
    fit.trend = seasons > 1
                    ? (season_mean(seasons - 1) - first) / static_cast<double>((seasons - 1) * s)
                    : 0.0;
    fit.level = first - fit.trend * static_cast<double>(s + 1) / 2.0;
    fit.seasonal.assign(s, multiplicative ? 1.0 : 0.0);
    if (s > 1) {
        for (long long i = 0; i < s; ++i) {
            double total = 0.0;
            for (long long m = 0; m < seasons; ++m) {
                double t = static_cast<double>(m * s + i + 1);
                double base = fit.level + fit.trend * t;
                total += multiplicative ? y[m * s + i] / base : y[m * s + i] - base;
            }
            fit.seasonal[i] = total / static_cast<double>(seasons);
        }
        double mean =
            std::accumulate(fit.seasonal.begin(), fit.seasonal.end(), 0.0) / static_cast<double>(s);
        for (double &v : fit.seasonal) v = multiplicative ? v / mean : v - mean;
    }
    return fit;
}

Fit estimate(const std::vector<double> &y, long long s, long long seasons, bool multiplicative) {
    const Fit start = classical_states(y, s, seasons, multiplicative);
    const size_t n = y.size();
    Layout layout{s > 1, false, s};
    layout.free_states =
        layout.size() + 2 + (s > 1 ? s - 1 : 0) < n;  // enough data for the states too
    const size_t p = natural_size(s);

    // Mean and spread of y / largest, so that values near the double range do not overflow.
    double largest = 0.0;
    for (double v : y) largest = std::max(largest, std::fabs(v));
    if (largest == 0.0) largest = 1.0;
    double mean = 0.0, spread = 0.0;
    for (double v : y) mean += v / largest;
    mean /= static_cast<double>(n);
    for (double v : y) spread += (v / largest - mean) * (v / largest - mean);
    spread = largest * std::sqrt(spread / static_cast<double>(n));
    mean *= largest;
    const double scale = spread > 0.0 ? spread : (std::fabs(mean) > 0.0 ? std::fabs(mean) : 1.0);
    const double norm = 1.0 / (scale * scale * static_cast<double>(n));

    std::vector<double> base(p);  // classical natural parameters: the offset of the state entries
    base[3] = start.level;
    base[4] = start.trend;
    for (long long i = 0; i + 1 < s; ++i) base[5 + i] = start.seasonal[i];

    auto natural = [&](const std::vector<double> &x, std::vector<double> &nat) {
        nat = base;
        double sa = sigmoid(x[0]), sb = sigmoid(x[1]);
        nat[0] = kLow + (kHigh - kLow) * sa;
        nat[1] = nat[0] * sb;
        nat[2] = layout.seasonal ? (1.0 - nat[0]) * sigmoid(x[2]) : 0.0;
        if (layout.free_states) {
            size_t k = layout.seasonal ? 3 : 2;
            nat[3] += scale * x[k];
            nat[4] += scale * x[k + 1];
            for (long long i = 0; i + 1 < s; ++i) nat[5 + i] += scale * x[k + 2 + i];
        }
    };

    std::vector<double> nat, grad_nat;
    auto objective = [&](const std::vector<double> &x, std::vector<double> &grad) {
        natural(x, nat);
        double sse = one_step_sse(y, s, multiplicative, nat, grad_nat);
        if (!std::isfinite(sse)) return kInf;
        double sa = sigmoid(x[0]), sb = sigmoid(x[1]);
        double dalpha = (kHigh - kLow) * sa * (1.0 - sa);
        grad[0] = grad_nat[0] * dalpha + grad_nat[1] * sb * dalpha;
        grad[1] = grad_nat[1] * nat[0] * sb * (1.0 - sb);
        if (layout.seasonal) {
            double sg = sigmoid(x[2]);
            grad[0] -= grad_nat[2] * sg * dalpha;
            grad[2] = grad_nat[2] * (1.0 - nat[0]) * sg * (1.0 - sg);
        }
        if (layout.free_states) {
            size_t k = layout.seasonal ? 3 : 2;
            grad[k] = grad_nat[3] * scale;
            grad[k + 1] = grad_nat[4] * scale;
            for (long long i = 0; i + 1 < s; ++i) grad[k + 2 + i] = grad_nat[5 + i] * scale;
        }
        for (double &g : grad) {
            g *= norm;
            if (!std::isfinite(g)) return kInf;
        }
        return sse * norm;
    };

    numeric::BfgsOptions options;
    options.max_iterations = 200;
    options.gradient_tolerance = 1e-10;
    // Full BFGS converges in fewer steps; its O(p^2) steps only pay off for short seasons.
    auto search = [&](const std::vector<double> &x0) {
        return x0.size() <= kFullBfgsSize ? numeric::bfgs(objective, x0, options)
                                          : numeric::lbfgs(objective, x0, options);
    };
    auto start_point = [&](double alpha, double beta, double gamma) {
        std::vector<double> x0(layout.size(), 0.0);
        x0[0] = logit((alpha - kLow) / (kHigh - kLow));
        x0[1] = logit(beta / alpha);
        if (layout.seasonal) x0[2] = logit(gamma / (1.0 - alpha));
        return x0;
    };
    auto best = search(start_point(start.alpha, start.beta, start.gamma));
    // On a long window that start can make the recursion unstable (errors that grow without
    // bound, e.g. s = 50 over 100000 values) and the search stalls there. Smaller smoothing
    // parameters damp it: a search also begins at each that is already better.
    std::vector<double> unused(layout.size());
    for (double alpha : {0.1, 0.01}) {
        auto x0 = start_point(alpha, alpha / 10.0, alpha / 10.0);
        if (!(objective(x0, unused) < best.value)) continue;
        auto found = search(x0);
        if (found.value < best.value) best = std::move(found);
    }

    natural(best.x, nat);
    Fit fit;
    fit.alpha = nat[0];
    fit.beta = nat[1];
    fit.gamma = nat[2];
    fit.level = nat[3];
    fit.trend = nat[4];
    fit.seasonal.assign(s, multiplicative ? 1.0 : 0.0);
    if (s > 1) {
        double total = 0.0;
        for (long long i = 0; i + 1 < s; ++i) {
            fit.seasonal[i] = nat[5 + i];
            total += nat[5 + i];
        }
        fit.seasonal[s - 1] = (multiplicative ? static_cast<double>(s) : 0.0) - total;
    }
    return fit;
}

}  // namespace tse::forecasting::hw

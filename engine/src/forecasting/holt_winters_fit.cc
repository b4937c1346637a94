// engine/src/forecasting/holt_winters_fit.cc
#include "holt_winters_fit.h"

#include <cmath>
#include <limits>
#include <numeric>

#include "tse/numeric/optimize.h"

namespace tse::forecasting::hw {

namespace {

constexpr double kLow = 1e-4, kHigh = 1.0 - 1e-4;
constexpr double kInf = std::numeric_limits<double>::infinity();

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
double logit(double p) { return std::log(p / (1.0 - p)); }

// Position of each entry of the unconstrained parameter vector.
struct Layout {
    bool seasonal;         // s > 1: gamma and s - 1 free seasonal indices
    bool free_states;      // the states are estimated too
    long long s;
    size_t size() const {
        return (seasonal ? 3 : 2) + (free_states ? 2 + (seasonal ? s - 1 : 0) : 0);
    }
};

// Sum of squared one-step errors and its gradient with respect to the natural parameters
// (alpha, beta, gamma, level0, trend0, f_0..f_{s-2}), by forward sensitivities of the recursion.
class Recursion {
public:
    Recursion(const std::vector<double> &y, long long s, bool multiplicative)
        : y_(y), s_(s), mult_(multiplicative), p_(5 + (s > 1 ? s - 1 : 0)) {}

    size_t size() const { return p_; }

    // Natural parameters in `nat`; writes d(sse)/d(nat) into `grad` (size p_).
    double run(const std::vector<double> &nat, std::vector<double> &grad) {
        const size_t p = p_;
        const long long s = s_;
        const double alpha = nat[0], beta = nat[1], gamma = s > 1 ? nat[2] : 0.0;
        double level = nat[3], trend = nat[4];
        seasonal_.assign(s, mult_ ? 1.0 : 0.0);
        dl_.assign(p, 0.0);
        db_.assign(p, 0.0);
        ds_.assign(static_cast<size_t>(s) * p, 0.0);
        dl_[3] = 1.0;
        db_[4] = 1.0;
        if (s > 1) {
            double total = 0.0;
            for (long long i = 0; i + 1 < s; ++i) {
                seasonal_[i] = nat[5 + i];
                total += nat[5 + i];
                ds_[i * p + 5 + i] = 1.0;
                ds_[(s - 1) * p + 5 + i] = -1.0;
            }
            seasonal_[s - 1] = (mult_ ? static_cast<double>(s) : 0.0) - total;
        }
        grad.assign(p, 0.0);
        de_.assign(p, 0.0);
        double sse = 0.0;
        for (size_t t = 0; t < y_.size(); ++t) {
            const long long j = static_cast<long long>(t % static_cast<size_t>(s));
            double *dsj = &ds_[j * p];
            const double sj = seasonal_[j];
            if (!mult_) {
                double e = y_[t] - (level + trend + sj);
                for (size_t i = 0; i < p; ++i) de_[i] = -(dl_[i] + db_[i] + dsj[i]);
                sse += e * e;
                for (size_t i = 0; i < p; ++i) {
                    grad[i] += 2.0 * e * de_[i];
                    double dl = dl_[i] + db_[i] + alpha * de_[i];
                    db_[i] += beta * de_[i];
                    dl_[i] = dl;
                    dsj[i] += gamma * de_[i];
                }
                dl_[0] += e;
                db_[1] += e;
                if (s > 1) dsj[2] += e;
                level += trend + alpha * e;
                trend += beta * e;
                seasonal_[j] = sj + gamma * e;
            } else {
                double u = level + trend;
                if (!(u > 0.0) || !(sj > 0.0)) return kInf;
                double e = y_[t] - u * sj;
                for (size_t i = 0; i < p; ++i) de_[i] = -((dl_[i] + db_[i]) * sj + u * dsj[i]);
                sse += e * e;
                const double inv_s = 1.0 / sj, inv_u = 1.0 / u;
                for (size_t i = 0; i < p; ++i) {
                    grad[i] += 2.0 * e * de_[i];
                    double du = dl_[i] + db_[i];
                    double dl = du + alpha * (de_[i] - e * dsj[i] * inv_s) * inv_s;
                    db_[i] += beta * (de_[i] - e * dsj[i] * inv_s) * inv_s;
                    dl_[i] = dl;
                    dsj[i] += gamma * (de_[i] - e * du * inv_u) * inv_u;
                }
                dl_[0] += e * inv_s;
                db_[1] += e * inv_s;
                if (s > 1) dsj[2] += e * inv_u;
                level = u + alpha * e * inv_s;
                trend += beta * e * inv_s;
                seasonal_[j] = sj + gamma * e * inv_u;
            }
        }
        return std::isfinite(sse) ? sse : kInf;
    }

private:
    const std::vector<double> &y_;
    long long s_;
    bool mult_;
    size_t p_;
    std::vector<double> seasonal_, dl_, db_, ds_, de_;
};

}  // namespace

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

Fit classical_states(const std::vector<double> &y, long long s, long long seasons, bool multiplicative) {
    Fit fit;
    auto season_mean = [&](long long m) {
        double total = 0.0;
        for (long long i = 0; i < s; ++i) total += y[m * s + i];
        return total / static_cast<double>(s);
    };
    double first = season_mean(0);
    fit.trend = seasons > 1 ? (season_mean(seasons - 1) - first) / static_cast<double>((seasons - 1) * s) : 0.0;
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
        double mean = std::accumulate(fit.seasonal.begin(), fit.seasonal.end(), 0.0) / static_cast<double>(s);
        for (double &v : fit.seasonal) v = multiplicative ? v / mean : v - mean;
    }
    return fit;
}

Fit estimate(const std::vector<double> &y, long long s, long long seasons, bool multiplicative) {
    const Fit start = classical_states(y, s, seasons, multiplicative);
    const size_t n = y.size();
    Layout layout{s > 1, false, s};
    layout.free_states = layout.size() + 2 + (s > 1 ? s - 1 : 0) < n;  // enough data for the states too
    Recursion recursion(y, s, multiplicative);
    const size_t p = recursion.size();

    double mean = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(n);
    double spread = 0.0;
    for (double v : y) spread += (v - mean) * (v - mean);
    spread = std::sqrt(spread / static_cast<double>(n));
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
        double sse = recursion.run(nat, grad_nat);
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
        for (double &g : grad) g *= norm;
        return sse * norm;
    };

    std::vector<double> x0(layout.size(), 0.0);
    x0[0] = logit((start.alpha - kLow) / (kHigh - kLow));
    x0[1] = logit(start.beta / start.alpha);
    if (layout.seasonal) x0[2] = logit(start.gamma / (1.0 - start.alpha));
    numeric::BfgsOptions options;
    options.max_iterations = 200;
    options.gradient_tolerance = 1e-10;
    auto best = numeric::bfgs(objective, x0, options);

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
    fit.sse = best.value / norm;
    return fit;
}

}  // namespace tse::forecasting::hw

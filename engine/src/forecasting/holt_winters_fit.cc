// engine/src/forecasting/holt_winters_fit.cc
#include "holt_winters_fit.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tse::forecasting::hw {

using namespace natural;

namespace {

// Computes the one-step squared error of an additive or multiplicative Holt-Winters model with its
// gradient, and supplies the update step and starting states that go with it. one_step_sse expands
// the natural vector through seasonal_indices, runs the recurrence over the observations, then
// walks back through the stored steps to gather derivatives. step applies the same recurrence to
// one observation held against a Fit, so a change to an update rule must be made in both.
// classical_states produces seasonal indices that meet the constraint seasonal_indices imposes.
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

double one_step_sse(const std::vector<double> &y, long long s, bool multiplicative,
                    const std::vector<double> &nat, std::vector<double> &grad) {
    const size_t n = y.size();
    const size_t p = natural_size(s);
    // Without a season gamma is 0 whatever nat holds, so the single index keeps its neutral value.
    const double alpha = nat[kAlpha], beta = nat[kBeta], gamma = s > 1 ? nat[kGamma] : 0.0;
    std::vector<double> seasonal = seasonal_indices(nat, s, multiplicative);
    // Forward pass, keeping what the reverse pass needs: the errors, and for the
    // multiplicative form the level-plus-trend and seasonal factor of each step.
    std::vector<double> errors(n), bases(multiplicative ? n : 0), factors(multiplicative ? n : 0);
    double level = nat[kLevel], trend = nat[kTrend], sse = 0.0;
    for (size_t t = 0; t < n; ++t) {
        const size_t j = t % static_cast<size_t>(s);
        const double sj = seasonal[j];
        double e;
        if (!multiplicative) {
            e = y[t] - (level + trend + sj);
            // The level goes first because it needs the trend from before this step; swapped, it
            // would also absorb beta * e.
            level += trend + alpha * e;
            trend += beta * e;
            seasonal[j] = sj + gamma * e;
        } else {
            const double u = level + trend;
            // The negated comparisons make NaN leave here too. grad is untouched on this return,
            // so read it only after a finite result.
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
    // Each turn starts with the derivatives for the states after step t and turns them into those
    // for the states before it.
    for (size_t t = n; t-- > 0;) {
        const size_t j = t % static_cast<size_t>(s);
        const double e = errors[t];
        const double a_l = adj_level, a_b = adj_trend, a_s = adj_seasonal[j];
        if (!multiplicative) {
            // e counts through its own square and through the three states it corrects. With e =
            // 2, alpha = 0.5, a_l = 3 and the other adjoints 0, this is 4 + 1.5 = 5.5, and the
            // level adjoint becomes 3 - 5.5 = -2.5.
            const double adj_e = 2.0 * e + alpha * a_l + beta * a_b + gamma * a_s;
            grad[kAlpha] += e * a_l;
            grad[kBeta] += e * a_b;
            grad[kGamma] += e * a_s;
            adj_level = a_l - adj_e;
            adj_trend = a_l + a_b - adj_e;
            adj_seasonal[j] = a_s - adj_e;
        } else {
            const double u = bases[t], sj = factors[t];
            const double adj_e = 2.0 * e + (alpha * a_l + beta * a_b) / sj + gamma * a_s / u;
            grad[kAlpha] += a_l * e / sj;
            grad[kBeta] += a_b * e / sj;
            grad[kGamma] += a_s * e / u;
            // u enters the new level, the divisor of the seasonal correction and the prediction
            // inside e, giving one term each.
            const double adj_u = a_l - a_s * gamma * e / (u * u) - adj_e * sj;
            adj_seasonal[j] = a_s - (alpha * a_l + beta * a_b) * e / (sj * sj) - adj_e * u;
            adj_level = adj_u;
            adj_trend = a_b + adj_u;
        }
    }
    if (s == 1) grad[kGamma] = 0.0;
    grad[kLevel] = adj_level;
    grad[kTrend] = adj_trend;
    // Raising a free index lowers the last one by the same amount, hence the difference.
    for (long long i = 0; i + 1 < s; ++i)
        grad[kSeasonal + i] = adj_seasonal[i] - adj_seasonal[s - 1];
    return sse;
}

size_t natural_size(long long s) { return kSeasonal + static_cast<size_t>(s > 1 ? s - 1 : 0); }

std::vector<double> seasonal_indices(const std::vector<double> &nat, long long s,
                                     bool multiplicative) {
    std::vector<double> seasonal(s, multiplicative ? 1.0 : 0.0);
    if (s > 1) {
        double total = 0.0;
        for (long long i = 0; i + 1 < s; ++i) {
            seasonal[i] = nat[kSeasonal + i];
            total += nat[kSeasonal + i];
        }
        // With s = 4 and free indices 1.1, 0.9 and 1.2, the multiplicative last index is 4 - 3.2 =
        // 0.8.
        seasonal[s - 1] = (multiplicative ? static_cast<double>(s) : 0.0) - total;
    }
    return seasonal;
}

// Updates fit in place; the returned error is measured against the states before the correction.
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
    // The first and last season means lie (seasons - 1) * s steps apart, which makes this a slope
    // per observation.
    fit.trend = seasons > 1
                    ? (season_mean(seasons - 1) - first) / static_cast<double>((seasons - 1) * s)
                    : 0.0;
    // Observations count from 1, so the first season is centred at (s + 1) / 2; stepping back from
    // there gives the level at time 0. For y = 1..8 with s = 4, the means 2.5 and 6.5 give trend 1
    // and level 0.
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

}  // namespace tse::forecasting::hw

// engine/src/forecasting/holt_winters_fit.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse::forecasting::hw {

// Smoothing parameters and states of a Holt-Winters model. `seasonal[i]` is the index of
// position i of the season, the position of the first observation being 0.
struct Fit {
    double alpha = 0.3, beta = 0.1, gamma = 0.1;
    double level = 0.0, trend = 0.0;
    std::vector<double> seasonal;
};

// The smoothing parameters the estimate keeps: alpha in [kLow, kHigh], 0 <= beta <= alpha and
// 0 <= gamma <= 1 - alpha (gamma = 0 without a season). Model texts must hold such values too.
constexpr double kLow = 1e-4, kHigh = 1.0 - 1e-4;
inline bool admissible(const Fit &fit, long long s) {
    return fit.alpha >= kLow && fit.alpha <= kLow + (kHigh - kLow) && fit.beta >= 0.0 &&
           fit.beta <= fit.alpha && fit.gamma >= 0.0 &&
           (s > 1 ? fit.gamma <= 1.0 - fit.alpha : fit.gamma == 0.0);
}

// Classical initial states from the first `seasons` seasons of `y` (season length `s`).
Fit classical_states(const std::vector<double> &y, long long s, long long seasons,
                     bool multiplicative);

// Jointly estimates the smoothing parameters and initial states by minimising the one-step
// squared error over `y` (finite values, length s * seasons). Returns the initial states
// (before the first observation) with the estimated parameters.
Fit estimate(const std::vector<double> &y, long long s, long long seasons, bool multiplicative);

// The natural parameter vector: alpha, beta, gamma, the initial level and trend, then s - 1
// free seasonal indices (the last index makes them sum to 0, or average 1 when
// multiplicative). Free index i sits at kSeasonal + i.
namespace natural {
constexpr size_t kAlpha = 0, kBeta = 1, kGamma = 2, kLevel = 3, kTrend = 4, kSeasonal = 5;
}  // namespace natural

// Number of natural parameters.
size_t natural_size(long long s);

// The s seasonal indices of the natural parameters `nat`, the last one completing them.
std::vector<double> seasonal_indices(const std::vector<double> &nat, long long s,
                                     bool multiplicative);

// Sum of squared one-step errors over `y` for the natural parameters `nat`, and its gradient
// with respect to them (reverse mode); +inf where a multiplicative model leaves its domain.
double one_step_sse(const std::vector<double> &y, long long s, bool multiplicative,
                    const std::vector<double> &nat, std::vector<double> &grad);

// One error-correction step with `y` at season position `j`; returns the one-step error.
double step(Fit &fit, long long s, long long j, double y, bool multiplicative);

}  // namespace tse::forecasting::hw

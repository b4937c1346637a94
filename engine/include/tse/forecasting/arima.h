// engine/include/tse/forecasting/arima.h
// Implemented in src/forecasting/: arima.cc (estimation), arima_filter.cc (ArimaFilter); the
// model registered as "arima" and "arma" is arima_model.cc.
#pragma once

#include <optional>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting {

// One fitted ARIMA(p, d, q): phi(B) (1-B)^d (y - mean) = theta(B) e, with the sign
// conventions phi(B) = 1 - sum phi_i B^i and theta(B) = 1 + sum theta_i B^i. The mean is
// only estimated when d = 0.
struct ArimaFit {
    int p = 0;
    int d = 0;
    int q = 0;
    bool has_mean = false;
    double mean = 0.0;
    std::vector<double> phi;
    std::vector<double> theta;
    double sigma2 = 0.0;      // in-sample one-step residual variance
    long long residuals = 0;  // how many: the values of the differenced fitting window
    double loglik = 0.0;
    double aicc = 0.0;
};

// The highest order p, d or q: the factories refuse more, and so do model texts.
constexpr int kMaxArimaOrder = 10;
// Whether `order` may be set: 0..kMaxArimaOrder, or -1 (the engine decides) where allowed.
inline bool arima_order_allowed(long long order, bool engine_decides) {
    return order >= (engine_decides ? -1 : 0) && order <= kMaxArimaOrder;
}

// Whether phi is stationary and theta invertible, with the margin from the unit circle that
// the estimation keeps.
bool stationary_and_invertible(const std::vector<double> &phi, const std::vector<double> &theta);

// Orders allowed to the search; d = -1 lets the KPSS test choose it.
struct OrderRange {
    int p_min = 0;
    int p_max = 5;
    int d = -1;
    int q_min = 0;
    int q_max = 5;
};

// KPSS level-stationarity statistic with Bartlett weights and ceil(12 (n/100)^(1/4)) lags.
// A constant series gives 0.
double kpss_level_statistic(const std::vector<double> &x);

// The smallest d in {0, 1, 2} whose d-th difference passes the KPSS test at 5 %.
int choose_differencing(const std::vector<double> &y);

std::vector<double> difference(const std::vector<double> &y, int d);

// Exact-likelihood fit of one order (Hannan-Rissanen start, Kalman filter likelihood,
// stationary and invertible by construction). Empty when the order cannot be estimated on
// this series: too few values, a non-finite likelihood, or a root within 1.001 of the unit
// circle.
std::optional<ArimaFit> fit_arima_order(const std::vector<double> &y, int p, int d, int q);

// The lowest-AICc order of the range (ties to the smaller p + q), or empty when no order
// could be fitted (always so for a constant series). The orders are fitted on `threads`
// threads (0: one per hardware thread); the answer does not depend on their number.
std::optional<ArimaFit> search_arima(const std::vector<double> &y, const OrderRange &range,
                                     unsigned threads = 0);

// ARIMA(0, d, 0), with a mean when d = 0: the fallback that always exists.
ArimaFit white_noise_arima(const std::vector<double> &y, int d);

// psi weights 0..h-1 of the integrated model's MA(infinity) form.
std::vector<double> psi_weights(const ArimaFit &fit, long h);

// The online state of a fitted model: the Kalman filter of the differenced ARMA part, with
// the parameters fixed, and the last d raw values to integrate forecasts back.
class ArimaFilter {
  public:
    ArimaFilter() = default;
    // Runs the filter through the (finite) window the model was fitted on.
    ArimaFilter(const ArimaFit &fit, const std::vector<double> &window);

    // One new observation; a non-finite value is replaced by the one-step forecast.
    void update(double y);
    // Point forecast h >= 1 steps after the last observation.
    double forecast(long h) const;

    const ArimaFit &fit() const { return fit_; }

    Json to_json() const;
    // A text without the residual count (written before it was kept) gets the values of a
    // fitting window of `fallback_window`, differenced.
    static ArimaFilter from_json(const Json &in, long long fallback_window);

  private:
    void step(double w);

    ArimaFit fit_;
    std::vector<double> state_;       // predicted state for the next time step
    std::vector<double> covariance_;  // its r x r covariance, row-major, in units of sigma2
    bool steady_ = false;             // covariance has converged and is no longer updated
    std::vector<double> recent_;      // last d raw values, oldest first
};

}  // namespace tse::forecasting

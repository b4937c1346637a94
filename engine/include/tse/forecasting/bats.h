// engine/include/tse/forecasting/bats.h
// Implemented in src/forecasting/: bats.cc (BatsModel, Box-Cox), bats_fit.cc (fit_bats); the
// model registered as "bats" is bats_online.cc.
#pragma once

#include <optional>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting {

enum class BatsTrend { None, Linear, Damped };

// The ranges the fit keeps its parameters in, which model texts must respect too.
struct BatsLimits {
    static constexpr std::size_t kMaxPeriods = 2;
    static constexpr double kAlphaFloor = 1e-4;                      // alpha in [floor, 1 - floor]
    static constexpr double kDampingLow = 0.8, kDampingSpan = 0.18;  // phi when damped
    static constexpr double kArmaBound = 0.98;                       // |ar|, |ma| <= bound
};

// Parameters of one BATS model: Box-Cox lambda, level, trend, one seasonal vector per period
// and ARMA(p, q) errors with p, q <= 1.
struct BatsParameters {
    bool box_cox = false;          // false: the identity transform (lambda reported as 1)
    bool box_cox_refused = false;  // asked for, but the training data were not all positive
    double lambda = 1.0;
    BatsTrend trend = BatsTrend::None;
    double alpha = 0.0;
    double beta = 0.0;
    double phi = 1.0;           // trend damping (1 for a linear trend)
    std::vector<long> periods;  // seasonal periods
    std::vector<double> gamma;  // one per period
    std::vector<double> ar;     // 0 or 1 coefficient
    std::vector<double> ma;     // 0 or 1 coefficient
};

// The states after the latest observation, on the transformed scale.
struct BatsStates {
    double level = 0.0;
    double trend = 0.0;
    std::vector<std::vector<double>> seasonal;  // per period, indexed by time mod period
    long time = 0;                              // index of the next observation
    double last_d = 0.0;                        // latest ARMA error term
    double last_e = 0.0;                        // latest innovation
};

// Box-Cox transform of y > 0 and its inverse (0 where the inverse does not exist).
double box_cox(double y, double lambda);
double box_cox_inverse(double z, double lambda);

class BatsModel {
  public:
    BatsModel() = default;
    BatsModel(BatsParameters params, BatsStates initial);

    const BatsParameters &parameters() const { return params_; }
    double sigma2() const { return sigma2_; }

    // One observation on the original scale; a non-finite value advances with the forecast
    // standing in. Throws for a non-positive value when a Box-Cox transform is in use.
    void update(double y);
    // Point forecast h >= 1 steps ahead on the original scale.
    double forecast(long h) const;
    // 1 + sum_{j<h} c_j^2, c_j the effect of a unit innovation on the j-step forecast.
    double variance_factor(long h) const;

    Json to_json() const;
    static BatsModel from_json(const Json &in);

  private:
    friend std::optional<BatsModel> fit_bats(const std::vector<double> &, const std::vector<long> &,
                                             bool);
    double predicted_error() const;  // the ARMA part of the next prediction
    double one_step() const;         // next prediction, transformed scale
    double transformed_forecast(long h) const;
    double transform(double y) const;
    double inverse(double z) const;
    // Filters one transformed value and returns its one-step error.
    double step(double z);

    BatsParameters params_;
    BatsStates states_;
    double sigma2_ = 0.0;  // in-sample one-step residual variance, original scale
};

// Fits the six trend x ARMA combinations on y (finite values) with the given seasonal periods
// and keeps the lowest AIC; the states are then run through y. Empty when y is too short or
// no combination has a finite criterion.
std::optional<BatsModel> fit_bats(const std::vector<double> &y, const std::vector<long> &periods,
                                  bool box_cox);

}  // namespace tse::forecasting

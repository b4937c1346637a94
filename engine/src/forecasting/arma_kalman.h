// engine/src/forecasting/arma_kalman.h
// The state-space form of a zero-mean ARMA(p, q) shared by the likelihood and the online
// filter: state dimension r = max(p, q + 1), transition with phi in the first column and
// an upper shift, disturbance loading (1, theta_1, ..., theta_{r-1}), observation of the
// first state. Covariances are in units of the innovation variance.
#pragma once

#include <vector>

namespace tse::forecasting::detail {

class ArmaKalman {
  public:
    ArmaKalman(const std::vector<double> &phi, const std::vector<double> &theta);

    int dimension() const { return r_; }

    // Unconditional covariance of the state (throws when phi is not stationary).
    std::vector<double> stationary_covariance() const;

    // Filters one demeaned observation w: a and p move from the prediction for this time
    // to the prediction for the next. Returns the innovation v and its variance f through
    // the references. Once p stops changing (to 1e-12) steady is set and p is no longer
    // updated: the filter has reached its steady state.
    void step(std::vector<double> &a, std::vector<double> &p, double w, double &v, double &f,
              bool &steady) const;

    // a -> T a (the state prediction one step further without an observation).
    void predict(std::vector<double> &a) const;

  private:
    int r_;
    std::vector<double> phi_;   // length r, zero padded
    std::vector<double> load_;  // length r: 1, theta_1, ...
    mutable std::vector<double> scratch_;
};

}  // namespace tse::forecasting::detail

// engine/src/forecasting/arma_kalman.cc
#include "arma_kalman.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "tse/numeric/linalg.h"

namespace tse::forecasting::detail {

// Runs the Kalman recursion for an ARMA process in plain row-major vectors. The caller owns the
// state and covariance, usually starting from zeros and the stationary covariance, and passes them
// to every step; the object itself holds just the padded coefficients and a scratch matrix. Taking
// r as at least q + 1 leaves room for the leading 1 before theta.
ArmaKalman::ArmaKalman(const std::vector<double> &phi, const std::vector<double> &theta)
    : r_(static_cast<int>(std::max(phi.size(), theta.size() + 1))),
      phi_(r_, 0.0),
      load_(r_, 0.0),
      scratch_(static_cast<std::size_t>(r_) * r_) {
    std::copy(phi.begin(), phi.end(), phi_.begin());
    load_[0] = 1.0;
    std::copy(theta.begin(), theta.end(), load_.begin() + 1);
}

std::vector<double> ArmaKalman::stationary_covariance() const {
    Eigen::MatrixXd t = Eigen::MatrixXd::Zero(r_, r_);
    for (int i = 0; i < r_; ++i) {
        t(i, 0) = phi_[i];
        if (i + 1 < r_) t(i, i + 1) = 1.0;
    }
    const Eigen::Map<const Eigen::VectorXd> load(load_.data(), r_);
    // Solves P = T P T' + load load'. For an AR(1) with phi = 0.5 this is P = 0.25 P + 1, so P =
    // 4/3.
    const Eigen::MatrixXd p = numeric::solve_discrete_lyapunov(t, load * load.transpose());
    std::vector<double> out(static_cast<std::size_t>(r_) * r_);
    for (int i = 0; i < r_; ++i) {
        for (int j = 0; j < r_; ++j) out[i * r_ + j] = p(i, j);
    }
    return out;
}

void ArmaKalman::predict(std::vector<double> &a) const {
    // a[0] is overwritten first but every row needs it. Going upwards reads a[i + 1] before it
    // changes.
    const double first = a[0];
    for (int i = 0; i + 1 < r_; ++i) a[i] = phi_[i] * first + a[i + 1];
    a[r_ - 1] = phi_[r_ - 1] * first;
}

void ArmaKalman::step(std::vector<double> &a, std::vector<double> &p, double w, double &v,
                      double &f, bool &steady) const {
    const int r = r_;
    v = w - a[0];
    f = p[0];
    // Measurement update: a += P[:,0] v / f.
    for (int i = 0; i < r; ++i) a[i] += p[i * r] * v / f;
    predict(a);
    // f stays valid here because p is left as it is.
    if (steady) return;
    // P <- P - P[:,0] P[0,:] / f, then T P T' + load load', using the shift structure of T.
    std::vector<double> &m = scratch_;
    // Built in scratch, since each entry needs the old first row and column of p.
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < r; ++j) m[i * r + j] = p[i * r + j] - p[i * r] * p[j] / f;
    }
    // First M <- T M (rows), then P <- M T' (columns).
    for (int j = 0; j < r; ++j) {
        // Saved because row 0 is overwritten first.
        const double top = m[j];
        for (int i = 0; i + 1 < r; ++i) m[i * r + j] = phi_[i] * top + m[(i + 1) * r + j];
        m[(r - 1) * r + j] = phi_[r - 1] * top;
    }
    double change = 0.0;
    for (int i = 0; i < r; ++i) {
        const double left = m[i * r];
        for (int j = 0; j < r; ++j) {
            const double shifted = j + 1 < r ? m[i * r + j + 1] : 0.0;
            const double next = phi_[j] * left + shifted + load_[i] * load_[j];
            change = std::max(change, std::fabs(next - p[i * r + j]));
            p[i * r + j] = next;
        }
    }
    // For an AR(1) with phi = 0.5, p goes from 4/3 to 1 and then stays at 1, so the second step
    // sets steady.
    steady = change < 1e-12;
}

}  // namespace tse::forecasting::detail

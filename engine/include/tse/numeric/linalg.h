// engine/include/tse/numeric/linalg.h
#pragma once

#include <Eigen/Dense>
#include <vector>

namespace tse::numeric {

// Smallest modulus among the roots of 1 + c[0] z + c[1] z^2 + ...; +inf when the polynomial
// is constant (trailing zero coefficients are dropped).
double min_root_modulus(const std::vector<double> &c);

// The X with X = A X A' + Q, for A with spectral radius below 1 (throws otherwise).
Eigen::MatrixXd solve_discrete_lyapunov(const Eigen::MatrixXd &a, const Eigen::MatrixXd &q);

}  // namespace tse::numeric

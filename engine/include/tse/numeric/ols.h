// engine/include/tse/numeric/ols.h
#pragma once

#include <Eigen/Dense>

namespace tse::numeric {

struct LeastSquares {
    Eigen::VectorXd coefficients;
    Eigen::VectorXd residuals;
    double residual_sum_squares = 0.0;
};

// Ordinary least squares of y on the columns of x, by column-pivoted QR, so a rank-deficient
// design still gives a finite (minimum-pivot) answer. Rows of x must match y.
LeastSquares least_squares(const Eigen::MatrixXd &x, const Eigen::VectorXd &y);

}  // namespace tse::numeric

// engine/include/tse/numeric/ols.h
#pragma once

#include <Eigen/Dense>

namespace tse::numeric {

struct LeastSquares {
    Eigen::VectorXd coefficients;
    Eigen::VectorXd residuals;
    double residual_sum_squares = 0.0;
    // The diagonal of (x'x)^-1: times the residual variance, the coefficients' variances.
    // NaN when the columns are linearly dependent.
    Eigen::VectorXd inverse_gram_diagonal;
};

// Ordinary least squares of y on the columns of x, by column-pivoted QR, so a rank-deficient
// design still gives a finite (minimum-pivot) answer. Each column is first scaled by a power
// of two to unit size, so that the answer does not depend on the columns' units. Rows of x
// must match y.
LeastSquares least_squares(const Eigen::MatrixXd &x, const Eigen::VectorXd &y);

}  // namespace tse::numeric

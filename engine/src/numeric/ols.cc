// engine/src/numeric/ols.cc
#include "tse/numeric/ols.h"

#include "tse/core/error.h"

namespace tse::numeric {

LeastSquares least_squares(const Eigen::MatrixXd &x, const Eigen::VectorXd &y) {
    if (x.rows() != y.size()) {
        fail(ErrorKind::IllegalArgument, "least_squares: ", x.rows(), " rows but ", y.size(),
             " observations");
    }
    LeastSquares fit;
    fit.coefficients = x.colPivHouseholderQr().solve(y);
    fit.residuals = y - x * fit.coefficients;
    fit.residual_sum_squares = fit.residuals.squaredNorm();
    return fit;
}

}  // namespace tse::numeric

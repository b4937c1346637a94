// engine/src/numeric/ols.cc
#include "tse/numeric/ols.h"

#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/numeric/scaling.h"

namespace tse::numeric {

LeastSquares least_squares(const Eigen::MatrixXd &x, const Eigen::VectorXd &y) {
    if (x.rows() != y.size()) {
        fail(ErrorKind::IllegalArgument, "least_squares: ", x.rows(), " rows but ", y.size(),
             " observations");
    }
    // The QR's rank cut-off is relative to the largest column: a column of small values beside
    // the column of ones would be dropped as zero, and one of large values would drop the ones.
    const Eigen::Index k = x.cols();
    Eigen::VectorXd unit(k);
    for (Eigen::Index j = 0; j < k; ++j)
        unit(j) = std::ldexp(1.0, -unit_exponent(x.rows() ? x.col(j).cwiseAbs().maxCoeff() : 0.0));
    const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(x * unit.asDiagonal());
    LeastSquares fit;
    fit.coefficients = unit.asDiagonal() * qr.solve(y);
    fit.residuals = y - x * fit.coefficients;
    fit.residual_sum_squares = fit.residuals.squaredNorm();
    // (x'x)^-1 = D P R^-1 R^-T P' D for x D P = Q R: the squared row norms of R^-1.
    fit.inverse_gram_diagonal =
        Eigen::VectorXd::Constant(k, std::numeric_limits<double>::quiet_NaN());
    if (qr.rank() == k) {
        const Eigen::MatrixXd r = qr.matrixR().topLeftCorner(k, k).triangularView<Eigen::Upper>();
        const Eigen::MatrixXd r_inv =
            r.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(k, k));
        for (Eigen::Index i = 0; i < k; ++i) {
            const Eigen::Index j = qr.colsPermutation().indices()(i);
            fit.inverse_gram_diagonal(j) = r_inv.row(i).squaredNorm() * unit(j) * unit(j);
        }
    }
    return fit;
}

}  // namespace tse::numeric

// engine/src/numeric/linalg.cc
#include "tse/numeric/linalg.h"

#include <Eigen/Eigenvalues>
#include <cmath>
#include <limits>

#include "tse/core/error.h"

namespace tse::numeric {

double min_root_modulus(const std::vector<double> &c) {
    std::size_t degree = c.size();
    while (degree > 0 && c[degree - 1] == 0.0) --degree;
    if (degree == 0) return std::numeric_limits<double>::infinity();
    // The companion matrix of z^k + c[0] z^(k-1) + ... + c[k-1] has as eigenvalues the
    // reciprocals of the roots asked for.
    Eigen::MatrixXd companion = Eigen::MatrixXd::Zero(degree, degree);
    for (std::size_t i = 0; i < degree; ++i) companion(0, i) = -c[i];
    for (std::size_t i = 1; i < degree; ++i) companion(i, i - 1) = 1.0;
    const Eigen::VectorXcd eigenvalues = companion.eigenvalues();
    double largest = 0.0;
    for (Eigen::Index i = 0; i < eigenvalues.size(); ++i) {
        largest = std::max(largest, std::abs(eigenvalues[i]));
    }
    return largest > 0.0 ? 1.0 / largest : std::numeric_limits<double>::infinity();
}

Eigen::MatrixXd solve_discrete_lyapunov(const Eigen::MatrixXd &a, const Eigen::MatrixXd &q) {
    const Eigen::Index n = a.rows();
    if (a.cols() != n || q.rows() != n || q.cols() != n) {
        fail(ErrorKind::IllegalArgument, "solve_discrete_lyapunov: shapes do not match");
    }
    // Doubling: X = sum_k A^k Q A'^k, summed in blocks of 2^j terms. Converges when the
    // spectral radius of A is below 1; otherwise the powers of A never vanish.
    Eigen::MatrixXd result = q;
    Eigen::MatrixXd power = a;
    for (int j = 0; j < 100; ++j) {
        result += power * result * power.transpose();
        power = power * power;
        const double size = power.cwiseAbs().maxCoeff();
        if (!std::isfinite(size) || size > 1e100) break;
        if (size < 1e-30) {
            if (!result.allFinite()) break;
            return 0.5 * (result + result.transpose());
        }
    }
    fail(ErrorKind::Numeric, "solve_discrete_lyapunov: A is not stable");
}

}  // namespace tse::numeric

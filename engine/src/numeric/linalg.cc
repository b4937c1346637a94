// engine/src/numeric/linalg.cc
#include "tse/numeric/linalg.h"

#include <cmath>
#include <limits>

#include <Eigen/Eigenvalues>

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
    // vec(X) = (I - A kron A)^-1 vec(Q); the state dimensions met here are small.
    const Eigen::Index m = n * n;
    Eigen::MatrixXd system = Eigen::MatrixXd::Identity(m, m);
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            for (Eigen::Index k = 0; k < n; ++k) {
                for (Eigen::Index l = 0; l < n; ++l) {
                    // Column-major vec: X(k, l) sits at k + l*n.
                    system(i + j * n, k + l * n) -= a(i, k) * a(j, l);
                }
            }
        }
    }
    const Eigen::Map<const Eigen::VectorXd> rhs(q.data(), m);
    Eigen::VectorXd x = system.partialPivLu().solve(Eigen::VectorXd(rhs));
    Eigen::MatrixXd result = Eigen::Map<Eigen::MatrixXd>(x.data(), n, n);
    for (Eigen::Index i = 0; i < result.size(); ++i) {
        if (!std::isfinite(result.data()[i])) {
            fail(ErrorKind::Numeric, "solve_discrete_lyapunov: A is not stable");
        }
    }
    return 0.5 * (result + result.transpose());
}

}  // namespace tse::numeric

// engine/tests/numeric/linalg_test.cc
#include "tse/numeric/linalg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tse/core/error.h"
#include "tse/numeric/ols.h"

namespace {

using namespace tse::numeric;

TEST(LeastSquares, RecoversExactLineAndRefusesShapeMismatch) {
    Eigen::MatrixXd x(4, 2);
    x << 1, 0, 1, 1, 1, 2, 1, 3;
    Eigen::VectorXd y(4);
    y << 1, 3, 5, 7;
    const auto fit = least_squares(x, y);
    EXPECT_NEAR(fit.coefficients[0], 1.0, 1e-12);
    EXPECT_NEAR(fit.coefficients[1], 2.0, 1e-12);
    EXPECT_NEAR(fit.residual_sum_squares, 0.0, 1e-20);
    EXPECT_THROW(least_squares(x, Eigen::VectorXd(3)), tse::EngineException);
}

TEST(Linalg, RootModulusAndLyapunov) {
    // 1 - 1.5z + 0.5z^2 = (1 - z)(1 - 0.5z): roots 1 and 2.
    EXPECT_NEAR(min_root_modulus({-1.5, 0.5}), 1.0, 1e-12);
    EXPECT_NEAR(min_root_modulus({-0.5}), 2.0, 1e-12);
    EXPECT_TRUE(std::isinf(min_root_modulus({0.0, 0.0})));
    // AR(1) variance: x = 0.81 x + 1  ->  1/(1-0.81).
    Eigen::MatrixXd a(1, 1), q(1, 1);
    a << 0.9;
    q << 1.0;
    EXPECT_NEAR(solve_discrete_lyapunov(a, q)(0, 0), 1.0 / 0.19, 1e-12);
    Eigen::MatrixXd a2(2, 2), q2 = Eigen::MatrixXd::Identity(2, 2);
    a2 << 0.5, 0.2, -0.3, 0.4;
    const Eigen::MatrixXd p = solve_discrete_lyapunov(a2, q2);
    EXPECT_LT((p - (a2 * p * a2.transpose() + q2)).norm(), 1e-12);
    a << 1.0;
    EXPECT_THROW(solve_discrete_lyapunov(a, q), tse::EngineException);
}

}  // namespace

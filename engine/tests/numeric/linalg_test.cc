// engine/tests/numeric/linalg_test.cc
#include "tse/numeric/linalg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tse/core/error.h"
#include "tse/numeric/ols.h"

namespace {

using namespace tse::numeric;

// Checks least squares, polynomial roots and the discrete Lyapunov equation on small problems
// whose answers can be derived by hand. The fits cover an exact line, rescaled columns and a
// dependent column, comparing coefficients, residuals and the diagonal of (x'x)^-1. Inputs without
// a usable answer are covered too: mismatched shapes and a unit root must throw, while dependent
// columns yield NaN in that diagonal.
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

// A column far smaller or larger than the column of ones is kept, and (x'x)^-1 scales with it.
TEST(LeastSquares, AnswerDoesNotDependOnAColumnsUnit) {
    Eigen::MatrixXd x(6, 3);
    x << 1, 0.3, -1.0, 1, -1.2, 0.5, 1, 2.0, 0.25, 1, 0.7, -0.8, 1, -0.4, 1.5, 1, 1.1, 0.1;
    Eigen::VectorXd y(6);
    y << 0.9, -1.7, 3.1, 0.2, 1.4, -0.6;
    const auto unit = least_squares(x, y);
    // The explicit inverse is an independent reference for the diagonal that the fit reports.
    const Eigen::VectorXd direct =
        (x.transpose() * x).inverse().diagonal();  // well conditioned at unit scale
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(unit.inverse_gram_diagonal[j], direct[j], 1e-12 * direct[j]);
    // The powers of two scale the column without rounding, while the powers of ten also round its
    // entries.
    for (double scale : {1e-20, std::ldexp(1.0, -192), 1e20, std::ldexp(1.0, 180)}) {
        SCOPED_TRACE(scale);
        Eigen::MatrixXd scaled = x;
        // Multiplying a column by s divides its coefficient by s and its diagonal entry by s
        // squared. The checks multiply those factors back and expect the unscaled answers; the
        // residual must not move at all beyond rounding.
        scaled.col(1) *= scale;
        const auto fit = least_squares(scaled, y);
        EXPECT_NEAR(fit.coefficients[0], unit.coefficients[0], 1e-12);
        EXPECT_NEAR(fit.coefficients[1] * scale, unit.coefficients[1], 1e-12);
        EXPECT_NEAR(fit.residual_sum_squares, unit.residual_sum_squares, 1e-12);
        EXPECT_NEAR(fit.inverse_gram_diagonal[1] * scale * scale, direct[1], 1e-12 * direct[1]);
    }
    Eigen::MatrixXd dependent = x;
    // An exact multiple makes x'x singular. The NaN is expected even in entry 0, although the
    // column of ones takes no part in the dependence.
    dependent.col(2) = 2.0 * x.col(1);
    EXPECT_TRUE(std::isnan(least_squares(dependent, y).inverse_gram_diagonal[0]));
}

TEST(Linalg, RootModulusAndLyapunov) {
    // 1 - 1.5z + 0.5z^2 = (1 - z)(1 - 0.5z): roots 1 and 2.
    EXPECT_NEAR(min_root_modulus({-1.5, 0.5}), 1.0, 1e-12);
    EXPECT_NEAR(min_root_modulus({-0.5}), 2.0, 1e-12);
    // With zero coefficients the polynomial is the constant 1, which has no roots, so the smallest
    // modulus is infinite.
    EXPECT_TRUE(std::isinf(min_root_modulus({0.0, 0.0})));
    // AR(1) variance: x = 0.81 x + 1  ->  1/(1-0.81).
    Eigen::MatrixXd a(1, 1), q(1, 1);
    a << 0.9;
    q << 1.0;
    EXPECT_NEAR(solve_discrete_lyapunov(a, q)(0, 0), 1.0 / 0.19, 1e-12);
    Eigen::MatrixXd a2(2, 2), q2 = Eigen::MatrixXd::Identity(2, 2);
    a2 << 0.5, 0.2, -0.3, 0.4;
    const Eigen::MatrixXd p = solve_discrete_lyapunov(a2, q2);
    // With no closed form at hand, the solution is put back into P = A P A' + Q and the difference
    // measured.
    EXPECT_LT((p - (a2 * p * a2.transpose() + q2)).norm(), 1e-12);
    // At a = 1 the equation reads p = p + 1, which has no solution.
    a << 1.0;
    EXPECT_THROW(solve_discrete_lyapunov(a, q), tse::EngineException);
}

}  // namespace

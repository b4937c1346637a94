// engine/tests/numeric_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tse/core/error.h"
#include "tse/numeric/acf.h"
#include "tse/numeric/bfgs.h"
#include "tse/numeric/distributions.h"
#include "tse/numeric/linalg.h"
#include "tse/numeric/ols.h"

namespace {

using namespace tse::numeric;

// Compares normal quantiles, autocorrelations, least squares, matrix equations and BFGS with
// reference values, brute force or answers known in closed form. Quantiles are also sent back
// through the distribution function, and the Lyapunov solution is put back into its equation.
// Failure handling differs by case: bad probabilities, mismatched shapes and a unit root must
// throw, whereas a NaN objective is something the minimiser has to step back from.
TEST(NormalQuantile, MatchesReferenceValuesInEveryBranch) {
    // Reference values from scipy.stats.norm.ppf.
    struct Case { double p, z; };
    for (const Case c : {Case{0.5, 0.0}, Case{0.975, 1.959963984540054},
                         Case{0.025, -1.959963984540054}, Case{0.9, 1.2815515655446004},
                         Case{1e-10, -6.361340902404056}, Case{1e-300, -37.0470962993612}}) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(normal_quantile(c.p), c.z, 1e-13 * std::max(1.0, std::fabs(c.z)));
        EXPECT_NEAR(normal_cdf(normal_quantile(c.p)), c.p, 1e-13 * c.p + 1e-300);
    }
    EXPECT_EQ(normal_quantile(1.0), std::numeric_limits<double>::infinity());
    EXPECT_THROW(normal_quantile(1.5), tse::EngineException);
    EXPECT_THROW(normal_quantile(std::nan("")), tse::EngineException);
}

TEST(Autocorrelations, MatchBruteForceAndHandleConstants) {
    const std::vector<double> x = {1, 3, 2, 5, 4, 6, 5, 8};
    // Nine lags are requested from eight values, so lag 8 has no pair to multiply and must be 0.
    const auto r = autocorrelations(x, 9);
    double mean = 0;
    // The mean is 34 / 8 = 4.25, and the squared deviations below add up to 35.5.
    for (double v : x) mean += v / x.size();
    double denom = 0;
    for (double v : x) denom += (v - mean) * (v - mean);
    for (std::size_t k = 0; k < x.size(); ++k) {
        double num = 0;
        // Writing the bound as t + k < size avoids an unsigned subtraction. The sum is divided by
        // the full denominator, not adjusted for the fewer pairs: lag 7 has the single pair (1, 8)
        // and gives -3.25 * 3.75 / 35.5, about -0.343.
        for (std::size_t t = 0; t + k < x.size(); ++t) num += (x[t] - mean) * (x[t + k] - mean);
        EXPECT_NEAR(r[k], num / denom, 1e-14);
        // The single-lag function must agree with the whole series to the last bit, hence no
        // tolerance.
        EXPECT_EQ(autocorrelation(x, k), r[k]);
    }
    EXPECT_EQ(r[8], 0.0);
    // A constant series has zero variance, so the ratio would be 0 / 0. The result is fixed
    // instead at 1 for lag 0 and 0 beyond.
    EXPECT_EQ(autocorrelations({2, 2, 2}, 2), (std::vector<double>{1, 0, 0}));
}

TEST(LeastSquares, RecoversExactLineAndRefusesShapeMismatch) {
    Eigen::MatrixXd x(4, 2);
    x << 1, 0, 1, 1, 1, 2, 1, 3;
    Eigen::VectorXd y(4);
    y << 1, 3, 5, 7;
    const auto fit = least_squares(x, y);
    EXPECT_NEAR(fit.coefficients[0], 1.0, 1e-12);
    EXPECT_NEAR(fit.coefficients[1], 2.0, 1e-12);
    EXPECT_NEAR(fit.residual_sum_squares, 0.0, 1e-20);
    // Three responses cannot match four rows, so the fit must refuse them.
    EXPECT_THROW(least_squares(x, Eigen::VectorXd(3)), tse::EngineException);
}

TEST(Linalg, RootModulusAndLyapunov) {
    // 1 - 1.5z + 0.5z^2 = (1 - z)(1 - 0.5z): roots 1 and 2.
    EXPECT_NEAR(min_root_modulus({-1.5, 0.5}), 1.0, 1e-12);
    EXPECT_NEAR(min_root_modulus({-0.5}), 2.0, 1e-12);
    // Zero coefficients leave the constant 1, which has no root; infinity stands for that.
    EXPECT_TRUE(std::isinf(min_root_modulus({0.0, 0.0})));
    // AR(1) variance: x = 0.81 x + 1  ->  1/(1-0.81).
    Eigen::MatrixXd a(1, 1), q(1, 1);
    a << 0.9;
    q << 1.0;
    EXPECT_NEAR(solve_discrete_lyapunov(a, q)(0, 0), 1.0 / 0.19, 1e-12);
    Eigen::MatrixXd a2(2, 2), q2 = Eigen::MatrixXd::Identity(2, 2);
    a2 << 0.5, 0.2, -0.3, 0.4;
    const Eigen::MatrixXd p = solve_discrete_lyapunov(a2, q2);
    // The norm of what remains after substituting P into P = A P A' + Q measures the error without
    // a known answer.
    EXPECT_LT((p - (a2 * p * a2.transpose() + q2)).norm(), 1e-12);
    a << 1.0;
    // A coefficient of 1 gives p = p + 1, so no finite variance exists.
    EXPECT_THROW(solve_discrete_lyapunov(a, q), tse::EngineException);
}

TEST(Bfgs, MinimisesRosenbrockAndSurvivesInfiniteRegions) {
    const Objective rosen = [](const std::vector<double> &v) {
        return 100 * std::pow(v[1] - v[0] * v[0], 2) + std::pow(1 - v[0], 2);
    };
    const auto r = minimize_bfgs(rosen, {-1.2, 1.0}, 500, 1e-8);
    EXPECT_NEAR(r.x[0], 1.0, 1e-4);
    EXPECT_NEAR(r.x[1], 1.0, 1e-4);
    // A barrier the line search must step back from.
    const Objective barrier = [](const std::vector<double> &v) {
        // The slope 1 - 1/x vanishes at x = 1, which is the minimum. At 0 and below the logarithm
        // has no finite value, so NaN marks those points.
        return v[0] <= 0 ? std::nan("") : v[0] - std::log(v[0]);
    };
    // The start at 5 is on the feasible side with slope 0.8, so descent heads towards the barrier
    // and a step longer than 5 would cross it.
    const auto b = minimize_bfgs(barrier, {5.0});
    EXPECT_NEAR(b.x[0], 1.0, 1e-4);
}

}  // namespace

// engine/tests/numeric/numeric_test.cc
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/numeric/normal.h"
#include "tse/numeric/optimize.h"

namespace {

using tse::numeric::Objective;

// Exercises the minimisers, the normal quantile and the cancellation of long searches. This
// function, a curved valley with its minimum of 0 at (1, 1), is the shared target: Nelder-Mead
// takes it as it stands, and BFGS and L-BFGS take it with a handwritten and a numeric gradient. A
// one-dimensional objective with a NaN region tests retreat from infeasible points. The
// cancellation test installs a throwing hook for a scope and checks that the search stops inside
// it and ignores the hook afterwards.
double rosenbrock(const std::vector<double> &x) {
    return 100.0 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1.0 - x[0], 2);
}

TEST(NelderMead, FindsTheRosenbrockMinimum) {
    tse::numeric::NelderMeadOptions options;
    options.max_iterations = 5000;
    options.tolerance = 1e-16;
    auto result = tse::numeric::nelder_mead(rosenbrock, {-1.2, 1.0}, options);
    EXPECT_NEAR(result.x[0], 1.0, 1e-4);
    EXPECT_NEAR(result.x[1], 1.0, 1e-4);
    EXPECT_TRUE(result.converged);
}

TEST(NelderMead, StepsBackFromInfeasiblePoints) {
    // Minimum at x = 2 on the domain x > 1; non-finite outside.
    Objective f = [](const std::vector<double> &x) {
        // The start at 1.5 is feasible, but a step of more than 0.5 downward lands on NaN. The
        // search must treat that as a bad point and go on.
        return x[0] > 1.0 ? (x[0] - 2.0) * (x[0] - 2.0) : std::nan("");
    };
    auto result = tse::numeric::nelder_mead(f, {1.5});
    EXPECT_NEAR(result.x[0], 2.0, 1e-4);
}

TEST(Bfgs, BothFormsMinimiseWithAnalyticAndNumericGradients) {
    // Returns the value and fills g in place, so g must already hold two elements. At (-1.2, 1),
    // x[1] - x[0]^2 is -0.44 and the gradient is (-215.6, -88).
    auto analytic = [](const std::vector<double> &x, std::vector<double> &g) {
        g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
        g[1] = 200.0 * (x[1] - x[0] * x[0]);
        return rosenbrock(x);
    };
    tse::numeric::BfgsOptions options;
    options.max_iterations = 500;
    // The two gradient sources are crossed with the two minimisers, four runs from the same start.
    for (const auto &f : {tse::numeric::ObjectiveWithGradient(analytic),
                          tse::numeric::with_numeric_gradient(rosenbrock)}) {
        for (const auto &result : {tse::numeric::bfgs(f, {-1.2, 1.0}, options),
                                   tse::numeric::lbfgs(f, {-1.2, 1.0}, options, 5)}) {
            EXPECT_NEAR(result.x[0], 1.0, 1e-5);
            EXPECT_NEAR(result.x[1], 1.0, 1e-5);
        }
    }
}

TEST(NormalQuantile, MatchesKnownValues) {
    // Values from scipy.stats.norm.ppf.
    EXPECT_NEAR(tse::numeric::normal_quantile(0.975), 1.959963984540054, 1e-14);
    EXPECT_NEAR(tse::numeric::normal_quantile(0.5), 0.0, 1e-16);
    EXPECT_NEAR(tse::numeric::normal_quantile(0.05), -1.6448536269514729, 1e-14);
    EXPECT_NEAR(tse::numeric::normal_quantile(1e-10), -6.361340902404056, 1e-12);
    // The quantile at probability 1 is infinite, while a value above 1 is no probability and gives
    // NaN.
    EXPECT_EQ(tse::numeric::normal_quantile(1.0), INFINITY);
    EXPECT_TRUE(std::isnan(tse::numeric::normal_quantile(1.5)));
}

}  // namespace

namespace {

// Counts before it throws, so the count survives the exception and shows how often the hook was
// reached.
struct StopAtFirstPoll final : tse::CancellationHook {
    int polls = 0;
    void poll() override {
        ++polls;
        throw std::runtime_error("stopped");
    }
};

TEST(Cancellation, LongLoopsPollTheThreadsHookAndStop) {
    Objective slow = [](const std::vector<double> &x) { return x[0] * x[0]; };
    tse::numeric::NelderMeadOptions options;
    options.max_iterations = 100000;
    // A zero tolerance and a large iteration limit leave the search room to run until it is
    // cancelled.
    options.tolerance = 0.0;
    StopAtFirstPoll hook;
    {
        // The zero interval lets a poll come due at once. The scope must enclose the call, since
        // its end detaches the hook.
        tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
        EXPECT_THROW(tse::numeric::nelder_mead(slow, {1.0}, options), std::runtime_error);
    }
    // Exactly one poll shows that the exception ended the search and was not swallowed and
    // retried.
    EXPECT_EQ(hook.polls, 1);
    // Outside the scope nothing polls the hook.
    options.max_iterations = 5;
    tse::numeric::nelder_mead(slow, {1.0}, options);
    EXPECT_EQ(hook.polls, 1);
}

}  // namespace

// engine/include/tse/numeric/optimize.h
#pragma once

#include <functional>
#include <vector>

namespace tse::numeric {

struct OptimizeResult {
    std::vector<double> x;  // the best point found
    double value = 0.0;     // the objective there
    int iterations = 0;
    int evaluations = 0;
    bool converged = false;  // met the tolerance before the iteration limit
};

// Objective of an unconstrained minimisation. A non-finite value marks an infeasible point;
// the minimisers step back from it.
using Objective = std::function<double(const std::vector<double> &x)>;

// Objective with its gradient: returns f(x) and writes the gradient into `gradient`
// (already sized like x).
using ObjectiveWithGradient =
    std::function<double(const std::vector<double> &x, std::vector<double> &gradient)>;

struct NelderMeadOptions {
    int max_iterations = 1000;
    double initial_step = 0.1;  // relative step of the initial simplex (absolute for zeros)
    double tolerance = 1e-10;   // on the spread of the simplex values
};

// Nelder-Mead with the standard coefficients (1, 2, 0.5, 0.5); deterministic.
OptimizeResult nelder_mead(const Objective &f, std::vector<double> x0,
                           const NelderMeadOptions &options = {});

struct BfgsOptions {
    int max_iterations = 200;
    double gradient_tolerance = 1e-10;  // stop when the largest |gradient| falls below it
    double value_tolerance = 1e-14;     // stop when the relative decrease falls below it
};

// BFGS with an Armijo backtracking line search on a user gradient; deterministic.
OptimizeResult bfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                    const BfgsOptions &options = {});

// Limited-memory BFGS (the last `memory` steps) with the same line search: O(memory * n) per
// iteration instead of O(n^2), for problems with many parameters.
OptimizeResult lbfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                     const BfgsOptions &options = {}, int memory = 10);

// Wraps a plain objective with a central-difference gradient (step h = 1e-6 * max(1, |x_i|)).
ObjectiveWithGradient with_numeric_gradient(Objective f);

}  // namespace tse::numeric

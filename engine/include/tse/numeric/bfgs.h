// engine/include/tse/numeric/bfgs.h
#pragma once

#include <functional>
#include <vector>

namespace tse::numeric {

struct BfgsResult {
    std::vector<double> x;
    double value = 0.0;
    int iterations = 0;
    bool converged = false;  // gradient or step small enough before the iteration cap
};

using Objective = std::function<double(const std::vector<double> &)>;

// Unconstrained quasi-Newton minimisation with central-difference gradients and a
// backtracking line search. A non-finite objective value counts as +inf, so the search
// backs away from it. Deterministic: the same input gives the same answer bit for bit.
BfgsResult minimize_bfgs(const Objective &f, std::vector<double> x0, int max_iterations = 200,
                         double gradient_tolerance = 1e-6);

}  // namespace tse::numeric

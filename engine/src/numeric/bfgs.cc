// engine/src/numeric/bfgs.cc
#include "tse/numeric/bfgs.h"

#include <cmath>
#include <limits>

#include <Eigen/Dense>

namespace tse::numeric {

namespace {

// NaN and both infinities become +infinity, so a point where the objective breaks down ranks as
// worst and the line search backs away from it.
double safe(const Objective &f, const Eigen::VectorXd &x) {
    const double value = f(std::vector<double>(x.data(), x.data() + x.size()));
    return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

Eigen::VectorXd gradient(const Objective &f, const Eigen::VectorXd &x, double fx) {
    Eigen::VectorXd g(x.size());
    Eigen::VectorXd probe = x;
    for (Eigen::Index i = 0; i < x.size(); ++i) {
        // Grows with the coordinate, so that it is not lost to rounding: 6e-3 at x = 1000, but
        // never below 6e-6 near zero.
        const double step = 6e-6 * std::max(1.0, std::fabs(x[i]));
        probe[i] = x[i] + step;
        const double up = safe(f, probe);
        probe[i] = x[i] - step;
        const double down = safe(f, probe);
        probe[i] = x[i];
        // Central difference where both sides are finite, otherwise one-sided against fx. With
        // neither side usable the coordinate counts as flat and does not move the gradient.
        if (std::isfinite(up) && std::isfinite(down)) {
            g[i] = (up - down) / (2.0 * step);
        } else if (std::isfinite(up)) {
            g[i] = (up - fx) / step;
        } else if (std::isfinite(down)) {
            g[i] = (fx - down) / step;
        } else {
            g[i] = 0.0;
        }
    }
    return g;
}

}  // namespace

BfgsResult minimize_bfgs(const Objective &f, std::vector<double> x0, int max_iterations,
                         double gradient_tolerance) {
    const Eigen::Index n = static_cast<Eigen::Index>(x0.size());
    Eigen::VectorXd x = Eigen::Map<Eigen::VectorXd>(x0.data(), n);
    BfgsResult result;
    double fx = safe(f, x);
    // An infinite start gives the differences and the line search nothing to compare with, so x0
    // is handed back.
    if (n == 0 || !std::isfinite(fx)) {
        result.x = x0;
        result.value = fx;
        result.converged = n == 0 && std::isfinite(fx);
        return result;
    }
    Eigen::MatrixXd h = Eigen::MatrixXd::Identity(n, n);  // inverse Hessian estimate
    Eigen::VectorXd g = gradient(f, x, fx);
    int it = 0;
    for (; it < max_iterations; ++it) {
        if (g.lpNorm<Eigen::Infinity>() < gradient_tolerance) {
            result.converged = true;
            break;
        }
        Eigen::VectorXd direction = -h * g;
        double slope = g.dot(direction);
        // The negation also catches a NaN slope.
        if (!(slope < 0.0)) {  // lost descent: restart from the gradient
            h.setIdentity();
            direction = -g;
            slope = -g.squaredNorm();
        }
        double step = 1.0;
        Eigen::VectorXd candidate;
        double f_candidate = std::numeric_limits<double>::infinity();
        // Halves the step until the decrease is at least 1e-4 of what the slope predicts. The
        // fortieth try has a step of 2^-39, about 1.8e-12.
        for (int tries = 0; tries < 40; ++tries, step *= 0.5) {
            candidate = x + step * direction;
            f_candidate = safe(f, candidate);
            if (f_candidate <= fx + 1e-4 * step * slope) break;
        }
        // After forty failed tries the last candidate is still taken if it lowers the value at
        // all.
        if (!(f_candidate < fx)) {
            result.converged = true;  // no decrease along any step: a (numerical) minimum
            break;
        }
        // The step and the change of gradient need the old x and g, so both are formed before
        // these are overwritten.
        const Eigen::VectorXd s = candidate - x;
        const Eigen::VectorXd g_new = gradient(f, candidate, f_candidate);
        const Eigen::VectorXd y = g_new - g;
        const double improvement = fx - f_candidate;
        x = candidate;
        g = g_new;
        fx = f_candidate;
        const double sy = s.dot(y);
        // The update keeps h positive definite only when s and y have a positive product;
        // otherwise the previous estimate stays.
        if (sy > 1e-12 * s.norm() * y.norm()) {
            const double rho = 1.0 / sy;
            const Eigen::MatrixXd left = Eigen::MatrixXd::Identity(n, n) - rho * s * y.transpose();
            h = left * h * left.transpose() + rho * s * s.transpose();
        }
        // Both the gain and the move must be negligible, so a long step across a flat stretch does
        // not end the search.
        if (improvement <= 1e-12 * (std::fabs(fx) + 1e-12) &&
            s.lpNorm<Eigen::Infinity>() < 1e-10) {
            result.converged = true;
            // The break skips the loop's own increment, and this step was completed.
            ++it;
            break;
        }
    }
    result.x.assign(x.data(), x.data() + n);
    result.value = fx;
    result.iterations = it;
    return result;
}

}  // namespace tse::numeric

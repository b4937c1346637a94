// engine/src/numeric/optimize.cc
#include "tse/numeric/optimize.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numeric>

#include "tse/core/cancel.h"

namespace tse::numeric {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double finite_or_inf(double v) { return std::isfinite(v) ? v : kInf; }

double dot(const std::vector<double> &a, const std::vector<double> &b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

}  // namespace

OptimizeResult nelder_mead(const Objective &f, std::vector<double> x0,
                           const NelderMeadOptions &options) {
    const size_t n = x0.size();
    OptimizeResult result;
    auto eval = [&](const std::vector<double> &x) {
        ++result.evaluations;
        return finite_or_inf(f(x));
    };
    std::vector<std::vector<double>> simplex(n + 1, x0);
    std::vector<double> values(n + 1);
    for (size_t i = 0; i < n; ++i) {
        double &xi = simplex[i + 1][i];
        xi = xi != 0.0 ? xi * (1.0 + options.initial_step) : options.initial_step;
    }
    for (size_t i = 0; i <= n; ++i) values[i] = eval(simplex[i]);

    std::vector<size_t> order(n + 1);
    std::vector<double> centroid(n), trial(n), trial2(n);
    for (result.iterations = 0; result.iterations < options.max_iterations; ++result.iterations) {
        check_cancelled();
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return values[a] < values[b]; });
        size_t best = order.front(), worst = order.back(), second = order[n - 1];
        double spread = values[worst] - values[best];
        if (std::isfinite(values[worst]) &&
            std::fabs(spread) <=
                options.tolerance * (std::fabs(values[best]) + options.tolerance)) {
            result.converged = true;
            break;
        }
        std::fill(centroid.begin(), centroid.end(), 0.0);
        for (size_t i = 0; i <= n; ++i) {
            if (i == worst) continue;
            for (size_t j = 0; j < n; ++j) centroid[j] += simplex[i][j] / static_cast<double>(n);
        }
        auto along = [&](double t, std::vector<double> &out) {
            for (size_t j = 0; j < n; ++j)
                out[j] = centroid[j] + t * (simplex[worst][j] - centroid[j]);
            return eval(out);
        };
        double reflected = along(-1.0, trial);
        if (reflected < values[best]) {
            double expanded = along(-2.0, trial2);
            if (expanded < reflected) {
                simplex[worst] = trial2;
                values[worst] = expanded;
            } else {
                simplex[worst] = trial;
                values[worst] = reflected;
            }
        } else if (reflected < values[second]) {
            simplex[worst] = trial;
            values[worst] = reflected;
        } else {
            bool outside = reflected < values[worst];
            double contracted = along(outside ? -0.5 : 0.5, trial2);
            if (contracted < (outside ? reflected : values[worst])) {
                simplex[worst] = trial2;
                values[worst] = contracted;
            } else {
                for (size_t i = 0; i <= n; ++i) {
                    if (i == best) continue;
                    for (size_t j = 0; j < n; ++j)
                        simplex[i][j] = simplex[best][j] + 0.5 * (simplex[i][j] - simplex[best][j]);
                    values[i] = eval(simplex[i]);
                }
            }
        }
    }
    size_t best =
        static_cast<size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    result.x = simplex[best];
    result.value = values[best];
    return result;
}

OptimizeResult bfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                    const BfgsOptions &options) {
    const size_t n = x0.size();
    OptimizeResult result;
    std::vector<double> x = std::move(x0), g(n), x_new(n), g_new(n), direction(n), s(n), y(n),
                        hy(n);
    double fx = f(x, g);
    ++result.evaluations;
    result.x = x;
    result.value = fx;
    if (!std::isfinite(fx)) return result;
    std::vector<double> h(n * n, 0.0);  // inverse Hessian estimate, row-major
    for (size_t i = 0; i < n; ++i) h[i * n + i] = 1.0;

    for (result.iterations = 0; result.iterations < options.max_iterations; ++result.iterations) {
        check_cancelled();
        double gmax = 0.0;
        for (double gi : g) gmax = std::max(gmax, std::fabs(gi));
        if (gmax < options.gradient_tolerance) {
            result.converged = true;
            break;
        }
        for (size_t i = 0; i < n; ++i) {
            double d = 0.0;
            for (size_t j = 0; j < n; ++j) d -= h[i * n + j] * g[j];
            direction[i] = d;
        }
        double slope = dot(direction, g);
        if (!(slope < 0.0)) {  // not a descent direction: restart from steepest descent
            std::fill(h.begin(), h.end(), 0.0);
            for (size_t i = 0; i < n; ++i) {
                h[i * n + i] = 1.0;
                direction[i] = -g[i];
            }
            slope = -dot(g, g);
        }
        double step = 1.0, f_new = kInf;
        bool accepted = false;
        for (int tries = 0; tries < 60; ++tries) {
            for (size_t i = 0; i < n; ++i) x_new[i] = x[i] + step * direction[i];
            f_new = f(x_new, g_new);
            ++result.evaluations;
            if (std::isfinite(f_new) && f_new <= fx + 1e-4 * step * slope) {
                accepted = true;
                break;
            }
            step *= 0.5;
        }
        if (!accepted) break;
        double decrease = fx - f_new;
        for (size_t i = 0; i < n; ++i) {
            s[i] = x_new[i] - x[i];
            y[i] = g_new[i] - g[i];
        }
        x.swap(x_new);
        g.swap(g_new);
        fx = f_new;
        if (decrease <= options.value_tolerance * std::max(1.0, std::fabs(fx))) {
            result.converged = true;
            ++result.iterations;
            break;
        }
        double sy = dot(s, y);
        if (sy > 1e-12 * std::sqrt(dot(s, s) * dot(y, y))) {
            if (result.iterations == 0) {
                // Scale the first inverse Hessian to the observed curvature.
                double gamma = sy / dot(y, y);
                for (size_t i = 0; i < n; ++i) h[i * n + i] = gamma;
            }
            for (size_t i = 0; i < n; ++i) {
                double v = 0.0;
                for (size_t j = 0; j < n; ++j) v += h[i * n + j] * y[j];
                hy[i] = v;
            }
            double yhy = dot(y, hy);
            double scale = (sy + yhy) / (sy * sy);
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = 0; j < n; ++j) {
                    h[i * n + j] += scale * s[i] * s[j] - (hy[i] * s[j] + s[i] * hy[j]) / sy;
                }
            }
        }
    }
    result.x = x;
    result.value = fx;
    return result;
}

OptimizeResult lbfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                     const BfgsOptions &options, int memory) {
    const size_t n = x0.size();
    OptimizeResult result;
    std::vector<double> x = std::move(x0), g(n), x_new(n), g_new(n), direction(n);
    double fx = f(x, g);
    ++result.evaluations;
    result.x = x;
    result.value = fx;
    if (!std::isfinite(fx)) return result;
    std::deque<std::vector<double>> steps, changes;  // s_k and y_k, newest last
    std::deque<double> rhos;
    std::vector<double> alphas;

    for (result.iterations = 0; result.iterations < options.max_iterations; ++result.iterations) {
        check_cancelled();
        double gmax = 0.0;
        for (double gi : g) gmax = std::max(gmax, std::fabs(gi));
        if (gmax < options.gradient_tolerance) {
            result.converged = true;
            break;
        }
        // Two-loop recursion: direction = -H g.
        direction = g;
        alphas.assign(steps.size(), 0.0);
        for (size_t k = steps.size(); k-- > 0;) {
            alphas[k] = rhos[k] * dot(steps[k], direction);
            for (size_t i = 0; i < n; ++i) direction[i] -= alphas[k] * changes[k][i];
        }
        if (!steps.empty()) {
            double scale = dot(steps.back(), changes.back()) / dot(changes.back(), changes.back());
            for (double &d : direction) d *= scale;
        }
        for (size_t k = 0; k < steps.size(); ++k) {
            double beta = rhos[k] * dot(changes[k], direction);
            for (size_t i = 0; i < n; ++i) direction[i] += (alphas[k] - beta) * steps[k][i];
        }
        for (double &d : direction) d = -d;
        double slope = dot(direction, g);
        if (!(slope < 0.0)) {
            steps.clear();
            changes.clear();
            rhos.clear();
            for (size_t i = 0; i < n; ++i) direction[i] = -g[i];
            slope = -dot(g, g);
        }
        double step = 1.0, f_new = kInf;
        bool accepted = false;
        for (int tries = 0; tries < 60; ++tries) {
            for (size_t i = 0; i < n; ++i) x_new[i] = x[i] + step * direction[i];
            f_new = f(x_new, g_new);
            ++result.evaluations;
            if (std::isfinite(f_new) && f_new <= fx + 1e-4 * step * slope) {
                accepted = true;
                break;
            }
            step *= 0.5;
        }
        double step_length = step;
        // A full step that still descends steeply is too short for a useful curvature pair:
        // lengthen it while the sufficient decrease holds (the curvature condition of Wolfe).
        for (int tries = 0;
             accepted && step == 1.0 && tries < 30 && dot(g_new, direction) < 0.9 * slope;
             ++tries) {
            std::vector<double> x_far(n), g_far(n);
            double far = 2.0 * step_length;
            for (size_t i = 0; i < n; ++i) x_far[i] = x[i] + far * direction[i];
            double f_far = f(x_far, g_far);
            ++result.evaluations;
            if (!std::isfinite(f_far) || f_far > fx + 1e-4 * far * slope || f_far > f_new) break;
            step_length = far;
            x_new.swap(x_far);
            g_new.swap(g_far);
            f_new = f_far;
        }
        if (!accepted) break;
        double decrease = fx - f_new;
        std::vector<double> s_k(n), y_k(n);
        for (size_t i = 0; i < n; ++i) {
            s_k[i] = x_new[i] - x[i];
            y_k[i] = g_new[i] - g[i];
        }
        x.swap(x_new);
        g.swap(g_new);
        fx = f_new;
        if (decrease <= options.value_tolerance * std::max(1.0, std::fabs(fx))) {
            result.converged = true;
            ++result.iterations;
            break;
        }
        double sy = dot(s_k, y_k);
        if (sy > 1e-12 * std::sqrt(dot(s_k, s_k) * dot(y_k, y_k))) {
            steps.push_back(std::move(s_k));
            changes.push_back(std::move(y_k));
            rhos.push_back(1.0 / sy);
            if (static_cast<int>(steps.size()) > memory) {
                steps.pop_front();
                changes.pop_front();
                rhos.pop_front();
            }
        }
    }
    result.x = x;
    result.value = fx;
    return result;
}

ObjectiveWithGradient with_numeric_gradient(Objective f) {
    return [f = std::move(f)](const std::vector<double> &x, std::vector<double> &gradient) {
        std::vector<double> probe = x;
        for (size_t i = 0; i < x.size(); ++i) {
            double h = 1e-6 * std::max(1.0, std::fabs(x[i]));
            probe[i] = x[i] + h;
            double up = f(probe);
            probe[i] = x[i] - h;
            double down = f(probe);
            probe[i] = x[i];
            gradient[i] = (up - down) / (2.0 * h);
        }
        return f(x);
    };
}

}  // namespace tse::numeric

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

// Minimises a function of several variables, either by a simplex search that needs values only or
// by a quasi-Newton iteration that also needs a gradient. bfgs and lbfgs differ in the
// InverseHessian they hand to the shared loop and in whether full steps may be lengthened. That
// loop asks the object for a direction, searches along it and feeds the step and gradient change
// back through update. with_numeric_gradient adapts a plain objective to the form the loop takes.
constexpr double kInf = std::numeric_limits<double>::infinity();

// NaN and minus infinity also become plus infinity, so the simplex ranks such points last and its
// sort never compares a NaN, which would break the ordering.
double finite_or_inf(double v) { return std::isfinite(v) ? v : kInf; }

double dot(const std::vector<double> &a, const std::vector<double> &b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

}  // namespace

// Keeps n + 1 vertices and in each round replaces the worst by a reflected, expanded or contracted
// point, or else shrinks the simplex towards the best. Reaching max_iterations returns the best
// vertex with converged left unset by this loop.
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
        // A relative step would leave a zero coordinate unmoved and the simplex flat in that
        // direction, hence the absolute step there. With initial_step 0.05, a 2 becomes 2.1 and a
        // 0 becomes 0.05.
        xi = xi != 0.0 ? xi * (1.0 + options.initial_step) : options.initial_step;
    }
    for (size_t i = 0; i <= n; ++i) values[i] = eval(simplex[i]);

    std::vector<size_t> order(n + 1);
    std::vector<double> centroid(n), trial(n), trial2(n);
    for (result.iterations = 0; result.iterations < options.max_iterations; ++result.iterations) {
        check_cancelled();
        std::iota(order.begin(), order.end(), 0);
        // Stability keeps tied vertices in index order, so the choice of best and worst is
        // reproducible.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return values[a] < values[b]; });
        size_t best = order.front(), worst = order.back(), second = order[n - 1];
        double spread = values[worst] - values[best];
        // The limit is relative to the best value, with the squared tolerance as a floor: at
        // tolerance 1e-8 and a best value of 0, the spread must be at most 1e-16.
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
        // The parameter t runs along the line through the centroid and the worst vertex: 1 is that
        // vertex, 0 the centroid, -1 its mirror image and -2 twice as far out. The point stays in
        // out, so trial must not be reused while the reflected point may still be accepted.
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
            // Contracts on the reflected side if reflection at least beat the worst vertex,
            // otherwise on the worst vertex's own side. The new point must improve on the one it
            // was pulled in from.
            bool outside = reflected < values[worst];
            double contracted = along(outside ? -0.5 : 0.5, trial2);
            if (contracted < (outside ? reflected : values[worst])) {
                simplex[worst] = trial2;
                values[worst] = contracted;
            } else {
                // Halves the distance of the other vertices to the best one, at a cost of n
                // evaluations. The best vertex is the fixed anchor and keeps its value.
                for (size_t i = 0; i <= n; ++i) {
                    if (i == best) continue;
                    for (size_t j = 0; j < n; ++j)
                        simplex[i][j] = simplex[best][j] + 0.5 * (simplex[i][j] - simplex[best][j]);
                    values[i] = eval(simplex[i]);
                }
            }
        }
    }
    // Searched afresh because order is out of date once the last round has replaced a vertex.
    size_t best =
        static_cast<size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    result.x = simplex[best];
    result.value = values[best];
    return result;
}

namespace {

using Vector = std::vector<double>;

// The search direction of a quasi-Newton method, -H g, for its estimate H of the inverse Hessian.
class InverseHessian {
  public:
    virtual ~InverseHessian() = default;
    virtual void direction(const Vector &g, Vector &d) = 0;
    virtual void reset() = 0;  // back to the identity
    // Takes the step s, the gradient change y and their product sy > 0; `first` on the first step.
    virtual void update(Vector s, Vector y, double sy, bool first) = 0;
};

// The full n x n estimate, row-major.
class DenseInverseHessian final : public InverseHessian {
  public:
    explicit DenseInverseHessian(size_t n) : n_(n), h_(n * n), hy_(n) { reset(); }

    void direction(const Vector &g, Vector &d) override {
        for (size_t i = 0; i < n_; ++i) {
            double v = 0.0;
            for (size_t j = 0; j < n_; ++j) v -= h_[i * n_ + j] * g[j];
            d[i] = v;
        }
    }

    void reset() override {
        std::fill(h_.begin(), h_.end(), 0.0);
        for (size_t i = 0; i < n_; ++i) h_[i * n_ + i] = 1.0;
    }

    void update(Vector s, Vector y, double sy, bool first) override {
        if (first) {
            // Scale the first estimate to the observed curvature.
            double gamma = sy / dot(y, y);
            // Writing the diagonal alone is enough while h_ is still the identity. In one
            // dimension with s = 1 and y = 4, gamma is 4 / 16 = 0.25, the inverse of the curvature
            // 4.
            for (size_t i = 0; i < n_; ++i) h_[i * n_ + i] = gamma;
        }
        // H y is finished before any entry of h_ changes, since the update below needs the old
        // estimate throughout.
        for (size_t i = 0; i < n_; ++i) {
            double v = 0.0;
            for (size_t j = 0; j < n_; ++j) v += h_[i * n_ + j] * y[j];
            hy_[i] = v;
        }
        double yhy = dot(y, hy_);
        // The BFGS update makes the new H map y to s. With H = 1, s = 1 and y = 4, scale is 20 /
        // 16 = 1.25 and the entry becomes 1 + 1.25 - 2 = 0.25.
        double scale = (sy + yhy) / (sy * sy);
        for (size_t i = 0; i < n_; ++i) {
            for (size_t j = 0; j < n_; ++j) {
                h_[i * n_ + j] += scale * s[i] * s[j] - (hy_[i] * s[j] + s[i] * hy_[j]) / sy;
            }
        }
    }

  private:
    size_t n_;
    Vector h_, hy_;
};

// The last `memory` step pairs, applied by the two-loop recursion.
class LimitedMemoryInverseHessian final : public InverseHessian {
  public:
    explicit LimitedMemoryInverseHessian(int memory) : memory_(memory) {}

    // Visits the pairs from newest to oldest and then back, so no matrix is formed and the cost is
    // proportional to n per pair. With no pairs held the result is plain -g.
    void direction(const Vector &g, Vector &d) override {
        const size_t n = g.size();
        d = g;
        alphas_.assign(steps_.size(), 0.0);
        for (size_t k = steps_.size(); k-- > 0;) {
            // The alphas are kept because the second loop combines each with the beta of the same
            // pair.
            alphas_[k] = rhos_[k] * dot(steps_[k], d);
            for (size_t i = 0; i < n; ++i) d[i] -= alphas_[k] * changes_[k][i];
        }
        if (!steps_.empty()) {
            // The newest pair sets the starting diagonal, by the same ratio the dense estimate
            // uses on its first step but renewed on every call.
            double scale =
                dot(steps_.back(), changes_.back()) / dot(changes_.back(), changes_.back());
            for (double &v : d) v *= scale;
        }
        for (size_t k = 0; k < steps_.size(); ++k) {
            double beta = rhos_[k] * dot(changes_[k], d);
            for (size_t i = 0; i < n; ++i) d[i] += (alphas_[k] - beta) * steps_[k][i];
        }
        for (double &v : d) v = -v;
    }

    // The three deques are parallel and have to be cleared together; alphas_ is resized on each
    // call of direction.
    void reset() override {
        steps_.clear();
        changes_.clear();
        rhos_.clear();
    }

    void update(Vector s, Vector y, double sy, bool) override {
        steps_.push_back(std::move(s));
        changes_.push_back(std::move(y));
        rhos_.push_back(1.0 / sy);
        // A memory of zero or less drops each pair at once, which leaves steepest descent.
        if (static_cast<int>(steps_.size()) > memory_) {
            steps_.pop_front();
            changes_.pop_front();
            rhos_.pop_front();
        }
    }

  private:
    int memory_;
    std::deque<Vector> steps_, changes_;  // s_k and y_k, newest last
    std::deque<double> rhos_;
    Vector alphas_;
};

// The quasi-Newton iteration both minimisers share: an Armijo backtracking line search along
// -H g, restarting from steepest descent when that is no descent direction.
// `lengthen_full_steps` lengthens a full step that still descends steeply (the curvature
// condition of Wolfe), which a short memory needs for useful step pairs.
OptimizeResult quasi_newton(const ObjectiveWithGradient &f, Vector x0, const BfgsOptions &options,
                            InverseHessian &h, bool lengthen_full_steps) {
    const size_t n = x0.size();
    OptimizeResult result;
    Vector x = std::move(x0), g(n), x_new(n), g_new(n), direction(n);
    double fx = f(x, g);
    ++result.evaluations;
    result.x = x;
    result.value = fx;
    // A non-finite start gives no value to measure a decrease against, so x0 is returned as it is.
    if (!std::isfinite(fx)) return result;

    for (result.iterations = 0; result.iterations < options.max_iterations; ++result.iterations) {
        check_cancelled();
        double gmax = 0.0;
        for (double gi : g) gmax = std::max(gmax, std::fabs(gi));
        if (gmax < options.gradient_tolerance) {
            result.converged = true;
            break;
        }
        h.direction(g, direction);
        double slope = dot(direction, g);
        // Written as a negation so that a NaN slope also triggers the restart.
        if (!(slope < 0.0)) {  // not a descent direction: restart from steepest descent
            h.reset();
            for (size_t i = 0; i < n; ++i) direction[i] = -g[i];
            slope = -dot(g, g);
        }
        double step = 1.0, f_new = kInf;
        bool accepted = false;
        // Sixty tries halve the step down to 2^-59, about 1.7e-18 of the full one.
        for (int tries = 0; tries < 60; ++tries) {
            for (size_t i = 0; i < n; ++i) x_new[i] = x[i] + step * direction[i];
            f_new = f(x_new, g_new);
            ++result.evaluations;
            // Demands at least 1e-4 of the decrease the slope predicts: with slope -2 and step
            // 0.5, f_new must be at most fx - 1e-4.
            if (std::isfinite(f_new) && f_new <= fx + 1e-4 * step * slope) {
                accepted = true;
                break;
            }
            step *= 0.5;
        }
        double step_length = step;
        // Entered only when the very first try was accepted. The test on step stays true because
        // doubling changes step_length alone, and the slope is measured again at each newly
        // accepted point.
        for (int tries = 0; lengthen_full_steps && accepted && step == 1.0 && tries < 30 &&
                            dot(g_new, direction) < 0.9 * slope;
             ++tries) {
            Vector x_far(n), g_far(n);
            double far = 2.0 * step_length;
            for (size_t i = 0; i < n; ++i) x_far[i] = x[i] + far * direction[i];
            double f_far = f(x_far, g_far);
            ++result.evaluations;
            // The trial lives in x_far and g_far, so stopping here leaves the last good point in
            // x_new and g_new.
            if (!std::isfinite(f_far) || f_far > fx + 1e-4 * far * slope || f_far > f_new) break;
            step_length = far;
            x_new.swap(x_far);
            g_new.swap(g_far);
            f_new = f_far;
        }
        // No acceptable step was found: x is still the previous point and the result is not marked
        // as converged.
        if (!accepted) break;
        double decrease = fx - f_new;
        // Both differences must be taken before the swaps below replace x and g.
        Vector s(n), y(n);
        for (size_t i = 0; i < n; ++i) {
            s[i] = x_new[i] - x[i];
            y[i] = g_new[i] - g[i];
        }
        x.swap(x_new);
        g.swap(g_new);
        fx = f_new;
        // The tolerance is relative to |fx| above 1 and absolute below it.
        if (decrease <= options.value_tolerance * std::max(1.0, std::fabs(fx))) {
            result.converged = true;
            // The break skips the loop's own increment, so the completed step is counted here.
            ++result.iterations;
            break;
        }
        double sy = dot(s, y);
        // Only a clearly positive s'y, relative to both lengths, may enter the estimate: it keeps
        // H positive definite and the divisions by sy sound. A skipped pair leaves H as it was.
        if (sy > 1e-12 * std::sqrt(dot(s, s) * dot(y, y))) {
            h.update(std::move(s), std::move(y), sy, result.iterations == 0);
        }
    }
    result.x = x;
    result.value = fx;
    return result;
}

}  // namespace

OptimizeResult bfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                    const BfgsOptions &options) {
    DenseInverseHessian h(x0.size());
    return quasi_newton(f, std::move(x0), options, h, false);
}

OptimizeResult lbfgs(const ObjectiveWithGradient &f, std::vector<double> x0,
                     const BfgsOptions &options, int memory) {
    LimitedMemoryInverseHessian h(memory);
    return quasi_newton(f, std::move(x0), options, h, true);
}

// Uses central differences, so one call costs 2n + 1 evaluations of f, though quasi_newton counts
// it as one. The gradient must already have the size of x, as its entries are only assigned.
ObjectiveWithGradient with_numeric_gradient(Objective f) {
    return [f = std::move(f)](const std::vector<double> &x, std::vector<double> &gradient) {
        std::vector<double> probe = x;
        for (size_t i = 0; i < x.size(); ++i) {
            // The step grows with the coordinate: 1e-6 up to magnitude 1, and 1e-3 at 1000.
            double h = 1e-6 * std::max(1.0, std::fabs(x[i]));
            probe[i] = x[i] + h;
            double up = f(probe);
            probe[i] = x[i] - h;
            double down = f(probe);
            // Copied back from x, since adding h again could leave a rounding error in the later
            // probes.
            probe[i] = x[i];
            gradient[i] = (up - down) / (2.0 * h);
        }
        return f(x);
    };
}

}  // namespace tse::numeric

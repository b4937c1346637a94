// kernels/src/window_fits.h
// Least-squares features of a window: the autoregressive coefficient of lag 1 at order n / 2,
// the augmented Dickey-Fuller test with its lag chosen by AIC, and the polynomial drift of the
// binned changes (its coefficient and largest fixed point).
//
// The per-call functions solve through the pseudo-inverse, whose cutoff makes a nearly
// singular design answer differently from any other solver. So a fit is answered here only
// while its condition number stays below kTrustedCondition (far from that cutoff, where two
// correct solvers agree to the ninth digit), and two lag choices must not tie to rounding;
// otherwise its value is NaN and the caller is told to ask the per-call function instead.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_fits {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Beyond this condition number two correct solvers may differ in the ninth digit.
constexpr double kTrustedCondition = 1e5;

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;
using Vector = Eigen::VectorXd;

// A value, or the word that the per-call function must give it.
struct Answer {
    double value = kNan;
    bool deferred = false;
};

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Whether a value with this bound on its rounding error is certain to the tenth digit (a
// value that is itself rounding noise around zero is not).
inline bool certain(double value, double error) { return error <= 1e-10 * std::fabs(value); }

// Another correct solver may err this many times more than ours: the margin by which an
// estimated rounding error is widened.
constexpr double kSolverMargin = 100.0;

// y - a x, formed in extended precision: the residual whose solution is the error of x.
inline Vector exact_residual(const Matrix &a, const Vector &x, const Vector &y) {
    Vector r(y.size());
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
        long double acc = y(i);
        for (Eigen::Index j = 0; j < a.cols(); ++j) acc -= static_cast<long double>(a(i, j)) * x(j);
        r(i) = static_cast<double>(acc);
    }
    return r;
}

// The coefficient of lag 1 of x[t] on 1, x[t - 1], ..., x[t - k], k = n / 2. There are never
// more rows than columns, so the answer is the minimum-norm solution: through the pivoted QR
// decomposition of the transposed design, trusted while its diagonal spans less than
// kTrustedCondition.
inline Answer ar_coefficient(const double *x, std::size_t n) {
    const std::size_t k = n / 2, rows = n - k;
    Matrix transposed(k + 1, rows);
    Vector y(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        transposed(0, r) = 1.0;
        for (std::size_t lag = 1; lag <= k; ++lag) transposed(lag, r) = x[k + r - lag];
        y(r) = x[k + r];
    }
    Eigen::ColPivHouseholderQR<Matrix> qr(transposed);
    const auto r = qr.matrixQR().topLeftCorner(rows, rows);
    const double largest = std::fabs(r(0, 0)), smallest = std::fabs(r(rows - 1, rows - 1));
    if (!(largest <= kTrustedCondition * smallest)) return {kNan, true};
    // design = P R' Q', so R' z = P' y and the solution is Q z
    auto minimum_norm = [&](const Vector &rhs) {
        Vector z = Vector::Zero(k + 1);
        z.head(rows) = r.transpose().triangularView<Eigen::Lower>().solve(
            Vector(qr.colsPermutation().transpose() * rhs));
        return Vector(qr.householderQ() * z);
    };
    const Vector solution = minimum_norm(y);
    // one step of refinement measures the rounding error of the solution
    const Vector correction = minimum_norm(exact_residual(transposed.transpose(), solution, y));
    if (!certain(solution(1), kSolverMargin * std::fabs(correction(1)))) return {kNan, true};
    return {solution(1) + correction(1), false};
}

// Least squares through the QR decomposition: the parameters of the first `columns` columns,
// the sum of squared residuals, and the variance factor (R^-1 R^-T)_00 of the first one.
struct QrFit {
    Eigen::HouseholderQR<Matrix> qr;
    Vector qty;
    double condition = 0.0;  // of the whole design
    double largest = 0.0;    // singular value

    QrFit(const Matrix &a, const Vector &y) : qr(a) {
        qty = qr.householderQ().transpose() * y;
        // the eigenvalues of R'R are the squared singular values: accurate enough to tell a
        // condition number below kTrustedCondition from one above it
        const Matrix r = qr.matrixQR().topRows(a.cols()).triangularView<Eigen::Upper>();
        Eigen::SelfAdjointEigenSolver<Matrix> eigen(r.transpose() * r, Eigen::EigenvaluesOnly);
        const Vector &e = eigen.eigenvalues();  // ascending
        largest = std::sqrt(e(e.size() - 1));
        condition = e(0) > 0.0 ? std::sqrt(e(e.size() - 1) / e(0))
                               : std::numeric_limits<double>::infinity();
    }
    // Whether a residual norm this large is more than rounding noise of the fit.
    bool residual_certain(double ssr, double y_norm) const {
        return certain(std::sqrt(ssr), kEps * condition * y_norm);
    }
    double ssr(Eigen::Index columns) const {
        long double acc = 0.0L;
        for (Eigen::Index i = columns; i < qty.size(); ++i)
            acc += static_cast<long double>(qty(i)) * qty(i);
        return static_cast<double>(acc);
    }
};

// MacKinnon's approximate p-value of a Dickey-Fuller statistic with a constant, one series.
inline double mackinnon_p_value(double stat) {
    if (stat > 2.74) return 1.0;
    if (stat < -18.83) return 0.0;
    double z;
    if (stat <= -1.61) {
        z = (0.038269000000000004 * stat + 1.4412) * stat + 2.1659;
    } else {
        z = ((-0.010368 * stat + -0.12745) * stat + 0.9320200000000001) * stat + 1.7339;
    }
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

struct DickeyFuller {
    Answer stat, p_value, used_lag;
};

// The augmented Dickey-Fuller test with a constant: the lag (up to
// min(ceil(12 (n / 100)^(1/4)), n / 2 - 2)) that minimises the AIC over fits on common rows,
// then the t statistic of the level in the refit with that lag. NaN for a flat window.
inline DickeyFuller dickey_fuller(const double *x, std::size_t n, const double *sorted) {
    DickeyFuller result;
    if (sorted[0] == sorted[n - 1]) return result;
    const long half = static_cast<long>(n / 2) - 2;
    const long max_lag = std::min<long>(
        half, static_cast<long>(std::ceil(12.0 * std::pow(static_cast<double>(n) / 100.0, 0.25))));
    std::vector<double> diff(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) diff[i] = x[i + 1] - x[i];
    // design rows for `lags` lags: the level x[t - 1], the changes d[t - 1 .. t - lags]
    auto design = [&](long lags, bool constant_first, Matrix &a, Vector &y) {
        const long rows = static_cast<long>(n - 1) - lags;
        const long columns = lags + 2;
        a.resize(rows, columns);
        y.resize(rows);
        const long offset = constant_first ? 1 : 0;
        for (long r = 0; r < rows; ++r) {
            const long t = r + lags;  // index into diff
            a(r, constant_first ? 0 : columns - 1) = 1.0;
            a(r, offset) = x[t];
            for (long l = 1; l <= lags; ++l) a(r, offset + l) = diff[t - l];
            y(r) = diff[t];
        }
    };
    Matrix full;
    Vector y;
    design(max_lag, true, full, y);
    const double nobs = static_cast<double>(full.rows());
    const double pi = 3.141592653589793;
    auto defer = [&result] {
        result.stat.deferred = result.p_value.deferred = result.used_lag.deferred = true;
        return result;
    };
    // a prefix of the columns is never worse conditioned than the whole design
    const QrFit nested(full, y);
    if (!(nested.condition <= kTrustedCondition) ||
        !nested.residual_certain(nested.ssr(max_lag + 2), y.norm()))
        return defer();
    double best_aic = std::numeric_limits<double>::infinity(), runner_up = best_aic;
    long best_lag = 0;
    for (long lag = 0; lag <= max_lag; ++lag) {
        const double ssr = nested.ssr(lag + 2);
        const double llf =
            -(nobs / 2.0) * std::log(2 * pi) - (nobs / 2.0) * std::log(ssr / nobs) - nobs / 2.0;
        const double aic = -2.0 * llf + 2.0 * static_cast<double>(lag + 2);
        if (aic < best_aic) {
            runner_up = best_aic;
            best_aic = aic;
            best_lag = lag;
        } else {
            runner_up = std::min(runner_up, aic);
        }
    }
    // criteria that tie to rounding could pick either lag
    if (std::fabs(runner_up - best_aic) <= 1e-9 * std::max(1.0, std::fabs(best_aic)))
        return defer();
    Matrix a;
    design(best_lag, false, a, y);
    const QrFit fit(a, y);
    if (!(fit.condition <= kTrustedCondition)) return defer();
    const Eigen::Index columns = a.cols();
    const auto r = fit.qr.matrixQR().topLeftCorner(columns, columns).triangularView<Eigen::Upper>();
    Vector params = r.solve(fit.qty.head(columns));
    // one step of refinement measures the rounding error of the level's coefficient
    const Vector correction = r.solve(
        Vector(fit.qr.householderQ().transpose() * exact_residual(a, params, y)).head(columns));
    if (!certain(params(0), kSolverMargin * std::fabs(correction(0)))) return defer();
    params += correction;
    // row 0 of R^-1: solve R' w = e_0
    Vector e0 = Vector::Zero(columns);
    e0(0) = 1.0;
    const Vector w = r.transpose().solve(e0);
    const double ssr = fit.ssr(columns);
    if (!fit.residual_certain(ssr, y.norm())) return defer();
    const double scale = ssr / (static_cast<double>(a.rows()) - static_cast<double>(columns));
    const double stat = params(0) / std::sqrt(w.squaredNorm() * scale);
    result.stat.value = stat;
    result.p_value.value = mackinnon_p_value(stat);
    result.used_lag.value = static_cast<double>(best_lag);
    return result;
}

// The drift fit: the levels x[0 .. n - 2] cut into four bins at their quartiles (each bin
// (q[i-1], q[i]], the lowest value in the first), the mean level (as an offset from the middle
// level) and mean change x[t + 1] - x[t] per bin summed with compensation, and the
// least-squares quadratic through the means
// (columns scaled to unit norm, cutoff 4 eps). Fails (empty) when two quartiles coincide.
// The fit is made on the mean levels centred on their mean: far from zero the powers of the
// levels themselves agree in their leading digits and leave the fit nothing to work with.
// Levels, their offsets from the centre and changes are scaled by powers of two first, so
// that no square overflows or underflows (an exact change of units).
struct Drift {
    bool fitted = false;
    bool deferred = false;
    // the quadratic in v = offset / 2^offset_exponent, change / 2^change_exponent, where the
    // offset is level / 2^level_exponent - centre; highest power first
    double centred[3] = {kNan, kNan, kNan};  // refined
    double rough[3] = {kNan, kNan, kNan};    // before the refinement
    double errors[3] = {0.0, 0.0, 0.0};      // bounds on their rounding errors
    double centre = 0.0;                     // the mean of the levels / 2^level_exponent
    int level_exponent = 0, offset_exponent = 0, change_exponent = 0;
};

namespace detail {

// The exponent e with 2^(e - 1) <= max |v| < 2^e (0 when all are 0).
inline int binary_exponent(const double *v, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(v[i]));
    int e = 0;
    std::frexp(largest, &e);
    return e;
}

}  // namespace detail

inline Drift drift_fit(const double *x, std::size_t n, std::vector<double> &levels) {
    Drift drift;
    const std::size_t m = n - 1;
    levels.assign(x, x + m);
    std::sort(levels.begin(), levels.end());
    double edges[5];
    for (int i = 0; i < 5; ++i)
        edges[i] = window_numeric::sorted_quantile(levels.data(), m, 0.25 * i);
    for (int i = 1; i < 5; ++i)
        if (!(edges[i] != edges[i - 1])) return drift;
    // Each bin averages the levels' offsets from the middle level, not the levels: a mean at
    // the level would be rounded there, and lose the digits the fit needs. The values are
    // scaled by a power of two near 1 first, so that no mean is rounded among subnormals
    // either, and no offset or change overflows.
    const int exponent = detail::binary_exponent(x, static_cast<int>(n));
    // a product with a power of two that is a double rounds as ldexp does, at a fraction of
    // its cost; below 2^-1022 the power is not one
    const bool by_product = exponent >= -1022;
    const double unit = by_product ? std::ldexp(1.0, -exponent) : 0.0;
    auto scaled = [&](double v) { return by_product ? v * unit : std::ldexp(v, -exponent); };
    const double origin = scaled(levels[m / 2]);
    // compensated sums per bin, as the grouped mean forms them
    double sum_x[4] = {0, 0, 0, 0}, comp_x[4] = {0, 0, 0, 0};
    double sum_d[4] = {0, 0, 0, 0}, comp_d[4] = {0, 0, 0, 0};
    std::size_t count[4] = {0, 0, 0, 0};
    auto add = [](double &sum, double &comp, double v) {
        const double y = v - comp;
        const double t = sum + y;
        comp = t - sum - y;
        sum = t;
    };
    for (std::size_t t = 0; t < m; ++t) {
        const double v = x[t];
        int bin = 0;
        while (bin < 3 && v > edges[bin + 1]) ++bin;
        ++count[bin];
        const double level = scaled(v);
        add(sum_x[bin], comp_x[bin], level - origin);
        add(sum_d[bin], comp_d[bin], scaled(x[t + 1]) - level);
    }
    double mean_x[4], mean_d[4];
    int points = 0;
    for (int b = 0; b < 4; ++b) {
        if (count[b] == 0) continue;
        mean_x[points] = sum_x[b] / static_cast<double>(count[b]);
        mean_d[points] = sum_d[b] / static_cast<double>(count[b]);
        ++points;
    }
    drift.level_exponent = exponent;
    const int change_exponent = detail::binary_exponent(mean_d, points);
    drift.change_exponent = exponent + change_exponent;
    double centre = 0.0;
    for (int r = 0; r < points; ++r) {
        mean_d[r] = std::ldexp(mean_d[r], -change_exponent);
        centre += mean_x[r];
    }
    centre /= points;
    drift.centre = origin + centre;
    for (int r = 0; r < points; ++r) mean_x[r] -= centre;
    drift.offset_exponent = detail::binary_exponent(mean_x, points);
    Matrix lhs(points, 3);
    Vector rhs(points);
    for (int r = 0; r < points; ++r) {
        const double v = std::ldexp(mean_x[r], -drift.offset_exponent);
        lhs(r, 0) = v * v;
        lhs(r, 1) = v;
        lhs(r, 2) = 1.0;
        rhs(r) = mean_d[r];
    }
    double scale[3];
    for (int c = 0; c < 3; ++c) {
        double s = 0.0;
        for (int r = 0; r < points; ++r) s += lhs(r, c) * lhs(r, c);
        scale[c] = std::sqrt(s);
        lhs.col(c) /= scale[c];
    }
    // trusted, no singular value comes near the pseudo-inverse's cutoff of 4 eps
    Eigen::JacobiSVD<Matrix> svd(lhs, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Vector &s = svd.singularValues();
    if (!(s.size() == 3 && s(0) <= kTrustedCondition * s(2))) {
        drift.deferred = true;
        return drift;
    }
    const Vector params = svd.solve(rhs);
    // one step of refinement measures the rounding error of each coefficient
    const Vector correction = svd.solve(exact_residual(lhs, params, rhs));
    drift.fitted = true;
    for (int c = 0; c < 3; ++c) {
        drift.centred[c] = (params(c) + correction(c)) / scale[c];
        drift.rough[c] = params(c) / scale[c];
        drift.errors[c] =
            (kSolverMargin * std::fabs(correction(c)) + kEps * std::fabs(params(c))) / scale[c];
    }
    return drift;
}

// The coefficient of the level in the fitted quadratic: a1 - 2 a2 centre, in the units of the
// fit, then in the window's. Deferred when rounding could move it in the tenth digit (the two
// terms cancel).
inline Answer linear_coefficient(const Drift &drift) {
    if (drift.deferred) return {kNan, true};
    if (!drift.fitted) return {kNan, false};
    const double shift = 2.0 * std::ldexp(drift.centre, -drift.offset_exponent);
    const double value = drift.centred[1] - shift * drift.centred[0];
    const double error = drift.errors[1] + std::fabs(shift) * drift.errors[0] +
                         kEps * (std::fabs(drift.centred[1]) + std::fabs(shift * drift.centred[0]));
    if (!certain(value, error)) return {kNan, true};
    return {std::ldexp(value, drift.change_exponent - drift.level_exponent - drift.offset_exponent),
            false};
}

namespace detail {

// The largest real part of the roots of a x^2 + b x + c (of the line, or none, when its
// leading coefficients are zero), as the companion matrix's eigenvalues give them; NaN for
// none. `complex` tells whether the two roots are a complex pair.
inline double largest_root(double a, double b, double c, bool &complex) {
    complex = false;
    if (a == 0.0) {
        if (b == 0.0) return kNan;
        return c == 0.0 ? 0.0 : -c / b;
    }
    if (c == 0.0) return std::max(0.0, -b / a);  // a root at zero and the other one
    const double discriminant = b * b - 4.0 * a * c;
    complex = discriminant < 0.0;
    if (complex) return -b / (2.0 * a);
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    return std::max(q / a, c / q);
}

}  // namespace detail

// The largest real part of the roots of the fitted quadratic, taken in the centred units of
// the fit and moved to the centre; NaN without a fit or a root. Its rounding error is taken
// from the root of the unrefined coefficients; deferred when that could move the fixed point
// in the tenth digit (a double root, a fixed point near zero).
inline Answer largest_fixed_point(const Drift &drift) {
    if (drift.deferred) return {kNan, true};
    if (!drift.fitted) return {kNan, false};
    const double a = drift.centred[0], b = drift.centred[1], c = drift.centred[2];
    bool complex, rough_complex;
    const double root = detail::largest_root(a, b, c, complex);
    const double rough =
        detail::largest_root(drift.rough[0], drift.rough[1], drift.rough[2], rough_complex);
    if (complex != rough_complex) return {kNan, true};
    if (std::isnan(root)) return {root, std::isnan(rough) != std::isnan(root)};
    double error = kSolverMargin * std::fabs(root - rough);
    // the per-call function takes the roots as eigenvalues of the companion matrix, which
    // are certain only to the rounding of its entries
    if (a != 0.0) error += kEps * (std::fabs(b / a) + std::fabs(c / a));
    const int unit = drift.level_exponent + drift.offset_exponent;
    const double fixed_point =
        std::ldexp(drift.centre, drift.level_exponent) + std::ldexp(root, unit);
    if (!certain(fixed_point, std::ldexp(error, unit))) return {kNan, true};
    return {fixed_point, false};
}

}  // namespace window_fits
}  // namespace tse_kernels

// engine/src/forecasting/arima.cc
// Estimation of ARIMA orders: differencing test, Hannan-Rissanen start values, exact
// Gaussian likelihood by the Kalman filter, BFGS on a stationary/invertible
// reparametrisation, and the AICc order search.
#include "tse/forecasting/arima.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "arma_kalman.h"
#include "tse/core/error.h"
#include "tse/core/workers.h"
#include "tse/numeric/linalg.h"
#include "tse/numeric/ols.h"
#include "tse/numeric/optimize.h"

namespace tse::forecasting {

namespace {

// choose_differencing differences again while the statistic is at or above this value.
constexpr double kKpssCritical5 = 0.463;
// Slightly above 1, so that roots on the unit circle, or a hair outside it, are turned down as
// well.
constexpr double kUnitCircleMargin = 1.001;
constexpr double kTwoPi = 6.283185307179586;

double mean_of(const std::vector<double> &x) {
    double s = 0.0;
    for (double v : x) s += v;
    return x.empty() ? 0.0 : s / static_cast<double>(x.size());
}

// Root mean square of x - centre, scaled first so that the squares cannot overflow.
double root_mean_square(const std::vector<double> &x, double centre) {
    double largest = 0.0;
    for (double v : x) largest = std::max(largest, std::fabs(v - centre));
    // Stops a division by zero for an empty or constant series, and infinity over infinity for an
    // infinite one. The caller tests for both results.
    if (!(largest > 0.0) || !std::isfinite(largest)) return largest;
    double s = 0.0;
    for (double v : x) s += ((v - centre) / largest) * ((v - centre) / largest);
    return largest * std::sqrt(s / static_cast<double>(x.size()));
}

// Partial autocorrelations in (-1, 1) from free reals, then Durbin-Levinson to the
// coefficients c of a stable 1 - sum c_i B^i (Jones/Monahan).
std::vector<double> stable_from_free(const double *u, int k) {
    std::vector<double> c(k), prev(k);
    for (int j = 0; j < k; ++j) {
        // Squeezes any real into (-1, 1), so the optimiser needs no bounds: u = 1 gives about
        // 0.707.
        const double r = u[j] / std::sqrt(1.0 + u[j] * u[j]);
        // The update reads the old coefficients from both ends, so it needs a copy. With partials
        // 0.5 and 0.2, c goes from (0.5) to (0.5 - 0.2 * 0.5, 0.2) = (0.4, 0.2).
        prev = c;
        for (int i = 0; i < j; ++i) c[i] = prev[i] - r * prev[j - 1 - i];
        c[j] = r;
    }
    return c;
}

// The inverse of stable_from_free; empty when c is not stable.
std::optional<std::vector<double>> free_from_stable(std::vector<double> c) {
    const int k = static_cast<int>(c.size());
    std::vector<double> u(k);
    // Undoes the recursion from the highest order down, since the last coefficient at each order
    // is its partial autocorrelation. From (0.4, 0.2), r is 0.2 and the lower coefficient returns
    // to (0.4 + 0.2 * 0.4) / 0.96 = 0.5.
    for (int j = k - 1; j >= 0; --j) {
        const double r = c[j];
        // Written as a negation so that NaN is refused too.
        if (!(std::fabs(r) < 1.0)) return std::nullopt;
        u[j] = r / std::sqrt(1.0 - r * r);
        std::vector<double> prev(j);
        for (int i = 0; i < j; ++i) prev[i] = (c[i] + r * c[j - 1 - i]) / (1.0 - r * r);
        std::copy(prev.begin(), prev.end(), c.begin());
    }
    return u;
}

// The AR polynomial is 1 - sum phi_i B^i and the MA one 1 + sum theta_i B^i. Flipping signs lets
// both share one stability mapping and one root test.
std::vector<double> negated(std::vector<double> x) {
    for (double &v : x) v = -v;
    return x;
}

// The defaults are the answer for a failed evaluation: the optimiser sees an infinitely bad point
// rather than an exception.
struct Likelihood {
    double loglik = -std::numeric_limits<double>::infinity();
    double sigma2 = std::numeric_limits<double>::quiet_NaN();
};

// Concentrated exact Gaussian likelihood of the demeaned series w.
Likelihood arma_likelihood(const std::vector<double> &w, const std::vector<double> &phi,
                           const std::vector<double> &theta) {
    Likelihood out;
    const detail::ArmaKalman kalman(phi, theta);
    // The state a, its covariance p and the steady flag carry over from one observation to the
    // next, so the series must be fed in time order.
    std::vector<double> a(kalman.dimension(), 0.0);
    std::vector<double> p;
    try {
        p = kalman.stationary_covariance();
    } catch (const EngineException &) {
        return out;
    }
    double sum_squares = 0.0, sum_log_f = 0.0, v = 0.0, f = 0.0;
    bool steady = false;
    for (double x : w) {
        kalman.step(a, p, x, v, f, steady);
        // f is divided by and its logarithm taken, so it must be positive; the negated test also
        // catches NaN.
        if (!(f > 0.0) || !std::isfinite(v)) return out;
        sum_squares += v * v / f;
        sum_log_f += std::log(f);
    }
    const double n = static_cast<double>(w.size());
    // The variance is not searched over: for given phi and theta its best value is this mean of v
    // * v / f, which is put straight into the likelihood.
    out.sigma2 = sum_squares / n;
    out.loglik = -0.5 * n * (std::log(kTwoPi * out.sigma2) + 1.0) - 0.5 * sum_log_f;
    return out;
}

// Row t belongs to the target x[first_row + t], and column j holds the value j + 1 steps before
// it. first_row must be at least lags, or the index turns negative: with both equal to 2, row 0 is
// x[1], x[0].
Eigen::MatrixXd lag_matrix(const std::vector<double> &x, int first_row, int lags) {
    const int rows = static_cast<int>(x.size()) - first_row;
    Eigen::MatrixXd m(rows, lags);
    for (int t = 0; t < rows; ++t) {
        for (int j = 0; j < lags; ++j) m(t, j) = x[first_row + t - 1 - j];
    }
    return m;
}

// Hannan-Rissanen: a long autoregression gives residuals standing in for the innovations,
// then one regression on lagged values and lagged residuals. Unstable or non-invertible
// answers are dropped to zero, which is always a valid start.
void hannan_rissanen(const std::vector<double> &w, int p, int q, std::vector<double> &phi,
                     std::vector<double> &theta) {
    // Zeros go in first, so the early returns below still leave a usable start.
    phi.assign(p, 0.0);
    theta.assign(q, 0.0);
    const int n = static_cast<int>(w.size());
    std::vector<double> resid(n, 0.0);
    int start = p;
    if (q > 0) {
        // The long order is at least 10 but at most a quarter of the series: with p = q = 1, 100
        // values give 10 and 20 values give 5.
        const int m = std::min(std::max(p + q + 1, 10), n / 4);
        if (m < 1 || n - m <= m + 1) return;
        Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(w.data() + m, n - m);
        const auto fit = numeric::least_squares(lag_matrix(w, m, m), y);
        for (int t = m; t < n; ++t) resid[t] = fit.residuals[t - m];
        // Residuals exist only from m on, so the first row whose q lagged residuals are all real
        // is m + q.
        start = std::max(p, m + q);
    }
    if (p + q == 0 || n - start <= p + q + 1) return;
    Eigen::MatrixXd x(n - start, p + q);
    if (p > 0) x.leftCols(p) = lag_matrix(w, start, p);
    if (q > 0) x.rightCols(q) = lag_matrix(resid, start, q);
    const Eigen::VectorXd y = Eigen::Map<const Eigen::VectorXd>(w.data() + start, n - start);
    const auto fit = numeric::least_squares(x, y);
    for (int i = 0; i < p; ++i) phi[i] = fit.coefficients[i];
    for (int i = 0; i < q; ++i) theta[i] = fit.coefficients[p + i];
    // The limit is stricter than kUnitCircleMargin, so the search does not begin right at the edge
    // of the allowed region. The AR and MA parts are dropped independently.
    if (numeric::min_root_modulus(negated(phi)) < 1.05) phi.assign(p, 0.0);
    if (numeric::min_root_modulus(theta) < 1.05) theta.assign(q, 0.0);
}

// Needs n > k + 1, which fit_arima_order checks before the call. For n = 50 and k = 3 the
// small-sample term is 24 / 46, about 0.52.
double aicc(double loglik, int k, int n) {
    return -2.0 * loglik + 2.0 * k + 2.0 * k * (k + 1.0) / (n - k - 1.0);
}

}  // namespace

// Relates the squared partial sums of the demeaned series to its long-run variance; a wandering
// series has large partial sums and so a large value. Fewer than two values, or a variance that is
// not positive, give 0, which choose_differencing takes as stationary.
double kpss_level_statistic(const std::vector<double> &x) {
    const std::size_t n = x.size();
    if (n < 2) return 0.0;
    const double m = mean_of(x);
    std::vector<double> e(n);
    for (std::size_t t = 0; t < n; ++t) e[t] = x[t] - m;
    double eta = 0.0, partial = 0.0;
    for (double v : e) {
        partial += v;
        eta += partial * partial;
    }
    const double nd = static_cast<double>(n);
    eta /= nd * nd;
    // 100 values give 12 lags. Very short series are capped at n - 1, the longest lag that still
    // has a pair: 4 values give 3 lags, not 6.
    const std::size_t lags =
        std::min(n - 1, static_cast<std::size_t>(std::ceil(12.0 * std::pow(nd / 100.0, 0.25))));
    double s = 0.0;
    for (double v : e) s += v * v;
    for (std::size_t k = 1; k <= lags; ++k) {
        double c = 0.0;
        for (std::size_t t = k; t < n; ++t) c += e[t] * e[t - k];
        // The weights fall linearly with the lag, from 12/13 down to 1/13 for 12 lags; the factor
        // 2 counts lags in both directions.
        s += 2.0 * (1.0 - static_cast<double>(k) / (lags + 1.0)) * c;
    }
    s /= nd;
    return s > 0.0 ? eta / s : 0.0;
}

std::vector<double> difference(const std::vector<double> &y, int d) {
    std::vector<double> w = y;
    for (int k = 0; k < d && !w.empty(); ++k) {
        // Going forward in place is right because w[t + 1] still holds its old value. 1, 4, 9
        // becomes 3, 5 and, on a second pass, 2, so each pass costs one value.
        for (std::size_t t = 0; t + 1 < w.size(); ++t) w[t] = w[t + 1] - w[t];
        w.pop_back();
    }
    return w;
}

// Returns the smallest d whose differenced series passes the test. Two is the ceiling and is
// returned untested; with fewer than 4 values left it stops differencing.
int choose_differencing(const std::vector<double> &y) {
    for (int d = 0; d < 2; ++d) {
        const std::vector<double> w = difference(y, d);
        if (w.size() < 4 || kpss_level_statistic(w) < kKpssCritical5) return d;
    }
    return 2;
}

// Fits one order by maximum likelihood on the standardised differences and returns nothing when
// the series is too short or constant, the search fails, or the result lies too near the unit
// circle.
std::optional<ArimaFit> fit_arima_order(const std::vector<double> &y, int p, int d, int q) {
    const int n = static_cast<int>(y.size());
    if (n - d <= p + q + 2) return std::nullopt;
    std::vector<double> w = difference(y, d);
    // A mean is estimated only without differencing; with d > 0 the differences are modelled
    // around zero.
    const bool has_mean = d == 0;
    const double centre = has_mean ? mean_of(w) : 0.0;
    // The likelihood works on the series in units of its spread, so that neither tiny nor
    // huge magnitudes underflow or overflow; the estimates are scaled back at the end.
    const double spread = root_mean_square(w, centre);
    if (!(spread > 0.0) || !std::isfinite(spread)) return std::nullopt;  // constant
    std::vector<double> z(w.size());
    for (std::size_t t = 0; t < w.size(); ++t) z[t] = (w[t] - centre) / spread;

    std::vector<double> phi0, theta0;
    hannan_rissanen(z, p, q, phi0, theta0);
    const int offset = has_mean ? 1 : 0;
    // The mean starts at 0 because z is already centred; a part whose start values cannot be
    // mapped also stays at 0.
    std::vector<double> x0(offset + p + q, 0.0);
    const auto u_phi = free_from_stable(phi0);
    const auto u_theta = free_from_stable(negated(theta0));
    if (u_phi) std::copy(u_phi->begin(), u_phi->end(), x0.begin() + offset);
    if (u_theta) std::copy(u_theta->begin(), u_theta->end(), x0.begin() + offset + p);

    // x = (mean in spread units when d = 0, free AR parameters, free MA parameters).
    auto unpack = [&](const std::vector<double> &x, std::vector<double> &phi,
                      std::vector<double> &theta) {
        phi = stable_from_free(x.data() + offset, p);
        theta = negated(stable_from_free(x.data() + offset + p, q));
        return has_mean ? x[0] : 0.0;
    };
    std::vector<double> shifted(z.size());
    const double nw = static_cast<double>(z.size());
    auto likelihood = [&](const std::vector<double> &x, std::vector<double> &phi,
                          std::vector<double> &theta) {
        const double mean = unpack(x, phi, theta);
        for (std::size_t t = 0; t < z.size(); ++t) shifted[t] = z[t] - mean;
        return arma_likelihood(shifted, phi, theta);
    };
    auto objective = [&](const std::vector<double> &x) {
        std::vector<double> phi, theta;
        // Dividing by the length keeps the objective, and so the tolerances below, on a similar
        // scale for short and long series.
        return -likelihood(x, phi, theta).loglik / nw;
    };
    numeric::BfgsOptions options;
    options.gradient_tolerance = 1e-5;
    options.value_tolerance = 1e-10;
    const numeric::OptimizeResult best =
        numeric::bfgs(numeric::with_numeric_gradient(objective), x0, options);
    if (!std::isfinite(best.value)) return std::nullopt;

    ArimaFit fit;
    fit.p = p;
    fit.d = d;
    fit.q = q;
    fit.has_mean = has_mean;
    // Evaluated once more at the optimum to fill fit.phi and fit.theta and to get sigma2, which
    // the objective discards.
    const Likelihood l = likelihood(best.x, fit.phi, fit.theta);
    // The mapping stays inside the stable region, but large free parameters can bring a root
    // closer to the circle than the margin allows.
    if (!std::isfinite(l.loglik) || !stationary_and_invertible(fit.phi, fit.theta))
        return std::nullopt;
    fit.mean = has_mean ? centre + spread * best.x[0] : 0.0;
    // Undoes z = (w - centre) / spread: a variance scales with the square, and the log density of
    // each value drops by log(spread). Without the latter, loglik would be in units of z instead
    // of the differenced series.
    fit.sigma2 = l.sigma2 * spread * spread;
    fit.residuals = static_cast<long long>(w.size());
    fit.loglik = l.loglik - nw * std::log(spread);
    // Counts the AR and MA coefficients, the mean if there is one, and one more for sigma2.
    const int k = p + q + offset + 1;
    const int used = static_cast<int>(w.size());
    // Keeps the AICc denominator positive: p = q = 1 with a mean gives k = 4, so at least 6 values
    // are needed.
    if (used - k - 1 <= 0) return std::nullopt;
    fit.aicc = aicc(fit.loglik, k, used);
    return fit;
}

bool stationary_and_invertible(const std::vector<double> &phi, const std::vector<double> &theta) {
    return numeric::min_root_modulus(negated(phi)) >= kUnitCircleMargin &&
           numeric::min_root_modulus(theta) >= kUnitCircleMargin;
}

// Fits the whole grid of p and q at one shared d and returns the lowest AICc, or nothing if no
// order could be fitted. An empty series counts as constant here.
std::optional<ArimaFit> search_arima(const std::vector<double> &y, const OrderRange &range,
                                     unsigned threads) {
    // A constant series has no likelihood to maximise; say so before the costlier test.
    if (std::all_of(y.begin(), y.end(), [&](double v) { return v == y.front(); }))
        return std::nullopt;
    // A negative d asks for the test. It is settled once for the grid because AICc values compare
    // only between fits to the same differenced series.
    const int d = range.d >= 0 ? range.d : choose_differencing(y);
    std::vector<std::pair<int, int>> orders;
    for (int p = range.p_min; p <= range.p_max; ++p) {
        for (int q = range.q_min; q <= range.q_max; ++q) orders.emplace_back(p, q);
    }
    // The orders are fitted independently, so they share out over the call's workers; the
    // choice below runs in grid order, so the answer does not depend on the thread count.
    const std::vector<std::optional<ArimaFit>> fits = Workers(threads).map<std::optional<ArimaFit>>(
        orders.size(),
        [&](std::size_t i) { return fit_arima_order(y, orders[i].first, d, orders[i].second); });

    std::optional<ArimaFit> best;
    for (const auto &fit : fits) {
        if (!fit) continue;
        // Equal scores go to the model with fewer coefficients, and if that ties too, to the one
        // earlier in the grid.
        const bool better = !best || fit->aicc < best->aicc ||
                            (fit->aicc == best->aicc && fit->p + fit->q < best->p + best->q);
        if (better) best = fit;
    }
    return best;
}

// Needs no optimiser, so it also gives an answer for constant or very short series: the mean when
// d is 0, and the mean square around it. The likelihood fields are NaN, so this fit cannot be
// ranked against others by AICc.
ArimaFit white_noise_arima(const std::vector<double> &y, int d) {
    const std::vector<double> w = difference(y, d);
    ArimaFit fit;
    fit.d = d;
    fit.has_mean = d == 0;
    fit.mean = fit.has_mean ? mean_of(w) : 0.0;
    double ss = 0.0;
    for (double v : w) ss += (v - fit.mean) * (v - fit.mean);
    fit.sigma2 = w.empty() ? 0.0 : ss / static_cast<double>(w.size());
    fit.residuals = static_cast<long long>(w.size());
    fit.loglik = std::numeric_limits<double>::quiet_NaN();
    fit.aicc = std::numeric_limits<double>::quiet_NaN();
    return fit;
}

// Returns the first h weights of past shocks in the series, starting with 1; h of zero or less
// gives none. For phi = 0.5, d = 1 and no MA part, poly is 1, -1.5, 0.5 and the weights begin 1,
// 1.5, 1.75.
std::vector<double> psi_weights(const ArimaFit &fit, long h) {
    // phi*(B) = phi(B) (1 - B)^d, as coefficients of 1 - sum phi*_i B^i.
    std::vector<double> poly(fit.p + 1, 0.0);
    poly[0] = 1.0;
    for (int i = 0; i < fit.p; ++i) poly[i + 1] = -fit.phi[i];
    for (int k = 0; k < fit.d; ++k) {
        poly.push_back(0.0);
        // Multiplies by (1 - B) in place. Running downwards keeps poly[i - 1] at its old value
        // until it has been used.
        for (std::size_t i = poly.size() - 1; i > 0; --i) poly[i] -= poly[i - 1];
    }
    const std::size_t order = poly.size() - 1;
    std::vector<double> psi(static_cast<std::size_t>(std::max(h, 0L)), 0.0);
    for (std::size_t j = 0; j < psi.size(); ++j) {
        // Matches coefficients of B^j in phi*(B) psi(B) = theta(B): the MA term, zero beyond its
        // order, less the earlier weights times poly. Those weights must already be final, so j
        // runs upwards.
        double v = j == 0 ? 1.0 : (j <= fit.theta.size() ? fit.theta[j - 1] : 0.0);
        for (std::size_t i = 1; i <= std::min(j, order); ++i) v -= poly[i] * psi[j - i];
        psi[j] = v;
    }
    return psi;
}

}  // namespace tse::forecasting

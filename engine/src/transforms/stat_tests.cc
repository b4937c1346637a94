// engine/src/transforms/stat_tests.cc
#include "tse/transforms/stat_tests.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "tse/core/error.h"
#include "tse/numeric/distributions.h"
#include "tse/numeric/ols.h"
#include "tse/numeric/scaling.h"

namespace tse::transforms::stats {

namespace {

// Runs the Dickey-Fuller, Granger and Ljung-Box tests, on whole series and over sliding windows of
// a collection. The functions on plain vectors do the arithmetic and return a TestResult; the
// transforms at the end extract each window's numbers, call them and pack the result into a
// Record. Settings that can be judged alone are checked when a transform is built, while whether a
// window is long enough for its lag shows only when the test runs on it. No state is kept between
// windows.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The residual sum of squares is all that granger needs from a fit.
double ssr(const Eigen::MatrixXd &x, const Eigen::VectorXd &y) {
    return numeric::least_squares(x, y).residual_sum_squares;
}

// The values scaled into range and less their mean. The tests below are unchanged by either,
// and at a high level the level regressors would otherwise lose the digits that carry them.
std::vector<double> centred(const std::vector<double> &x) {
    auto z = numeric::scaled(x, numeric::scale_exponent(x));
    const Moments m = moments(z);
    for (double &v : z) v = m.deviation(v);
    return z;
}

}  // namespace

double mackinnon_p_value(double t) {
    // MacKinnon (1994), one variable, constant term: bounds and the small- and large-p
    // polynomials of the normal quantile in the statistic.
    constexpr double tau_max = 2.74, tau_min = -18.83, tau_star = -1.61;
    // NaN fails every comparison below, so it is answered before the bounds are tried.
    if (std::isnan(t)) return kNaN;
    if (t > tau_max) return 1.0;
    if (t < tau_min) return 0.0;
    // The polynomials are in nested form. For t = -2.86 the first gives 2.1659 - 2.86 * (1.4412 -
    // 2.86 * 0.038269), about -1.643, hence a p-value of about 0.05.
    const double z = t <= tau_star ? 2.1659 + t * (1.4412 + t * 0.038269)
                                   : 1.7339 + t * (0.93202 + t * (-0.12745 + t * -0.010368));
    return numeric::normal_cdf(z);
}

// Regresses each difference on the preceding level, the p differences before it and a constant.
// The statistic is the level's coefficient over its standard error; the more negative it is, the
// stronger the evidence against a unit root.
TestResult adf(const std::vector<double> &values, long long lag) {
    if (lag < 0) fail(ErrorKind::IllegalArgument, "adf: the lag must not be negative, got ", lag);
    const auto p = static_cast<std::size_t>(lag);
    const std::size_t n = values.size();
    const std::size_t k = p + 2;
    // The first condition comes first because n - 1 - p is unsigned and would wrap. The second
    // leaves rows - k at least 1 for the variance below. Lag 1 has k = 3 and so needs 6
    // observations.
    if (n < p + 2 || n - 1 - p <= k)
        fail(ErrorKind::IllegalArgument, "adf: ", n, " observations are too few for lag ", lag);
    const auto x = centred(values);
    const std::size_t rows = n - 1 - p;
    Eigen::MatrixXd design(rows, k);
    Eigen::VectorXd target(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        // With lag 1 the first row has t = 2: it explains x[2] - x[1] by x[1], x[1] - x[0] and the
        // constant, so the oldest value read is x[0].
        const std::size_t t = r + p + 1;  // the difference x[t] - x[t-1] explained
        target(r) = x[t] - x[t - 1];
        design(r, 0) = x[t - 1];
        for (std::size_t j = 1; j <= p; ++j) design(r, j) = x[t - j] - x[t - j - 1];
        design(r, k - 1) = 1.0;
    }
    const auto fit = numeric::least_squares(design, target);
    const double sigma2 = fit.residual_sum_squares / static_cast<double>(rows - k);
    // Column 0 must stay the level regressor, since the variance here and the coefficient below
    // are both read at index 0.
    const double var0 = sigma2 * fit.inverse_gram_diagonal(0);
    TestResult r;
    r.statistic = fit.coefficients(0) / std::sqrt(var0);
    r.p_value = mackinnon_p_value(r.statistic);
    return r;
}

// Asks whether the past of causing improves a prediction of caused beyond what its own past gives,
// by an F test between two nested regressions.
TestResult granger(const std::vector<double> &caused, const std::vector<double> &causing,
                   long long lag) {
    if (lag < 1) fail(ErrorKind::IllegalArgument, "granger: the lag must be at least 1, got ", lag);
    if (caused.size() != causing.size())
        fail(ErrorKind::IllegalArgument, "granger: the series differ in length (", caused.size(),
             " and ", causing.size(), ")");
    const auto p = static_cast<std::size_t>(lag);
    const std::size_t n = caused.size();
    // There are n - p rows and 2p + 1 coefficients in the joint model, so this leaves df_den = n -
    // 3p - 1 at least 1. Lag 2 needs 8 observations.
    if (n <= 3 * p + 1)
        fail(ErrorKind::IllegalArgument, "granger: ", n, " observations are too few for lag ", lag);
    const auto y = centred(caused), x = centred(causing);
    const std::size_t rows = n - p;
    Eigen::MatrixXd own(rows, p + 1), joint(rows, 2 * p + 1);
    Eigen::VectorXd target(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t t = r + p;
        target(r) = y[t];
        for (std::size_t j = 1; j <= p; ++j) {
            // The joint design repeats every column of the own one and adds the lags of x between
            // them and the constant. The F test relies on this nesting.
            own(r, j - 1) = joint(r, j - 1) = y[t - j];
            joint(r, p + j - 1) = x[t - j];
        }
        own(r, p) = joint(r, 2 * p) = 1.0;
    }
    const double restricted = ssr(own, target), full = ssr(joint, target);
    TestResult out;
    out.df_num = static_cast<double>(p);
    out.df_den = static_cast<double>(rows - (2 * p + 1));
    // An exact fit leaves residuals of rounding alone, whose ratio means nothing; the
    // restricted model can lose to the nested one by rounding only.
    const double rounding = static_cast<double>(rows) * std::numeric_limits<double>::epsilon();
    // The bound scales with the target's squared size, as the residual sum does. Equality counts,
    // so an all-zero target with a residual sum of 0 is caught before the division by full.
    if (full <= rounding * rounding * target.squaredNorm()) {
        out.statistic = out.p_value = kNaN;
        return out;
    }
    // The drop in residuals per added lag over the full model's residual variance. With sums 12
    // and 8, p = 2 and df_den = 10 it is 4 / 8 / 2 * 10 = 2.5.
    out.statistic = std::max(0.0, restricted - full) / full / out.df_num * out.df_den;
    out.p_value = numeric::f_sf(out.statistic, out.df_num, out.df_den);
    return out;
}

// Tests jointly the autocorrelations at lags period, 2 * period and so on up to lags * period.
// With 2 lags and period 12 these are 12 and 24, which takes at least 25 observations.
TestResult ljung_box(const std::vector<double> &values, long long lags, long long period) {
    at_least_one(lags, "ljungBox: the lag count");
    at_least_one(period, "ljungBox: the period");
    const std::size_t n = values.size();
    const auto top = static_cast<std::size_t>(lags * period);
    // Keeps every n - h below at least 1, so each lag has a pair to sum and a nonzero divisor.
    if (top >= n)
        fail(ErrorKind::IllegalArgument, "ljungBox: lag ", top, " needs more than ", n,
             " observations");
    const auto x = numeric::scaled(values, numeric::scale_exponent(values));
    const Moments m = moments(x);
    std::vector<double> d(n);
    for (std::size_t t = 0; t < n; ++t) d[t] = m.deviation(x[t]);
    double q = 0.0;
    for (long long j = 1; j <= lags; ++j) {
        const auto h = static_cast<std::size_t>(j * period);
        double num = 0.0;
        for (std::size_t t = 0; t + h < n; ++t) num += d[t] * d[t + h];
        const double r = num / m.m2;
        q += r * r / static_cast<double>(n - h);
    }
    TestResult out;
    out.statistic = static_cast<double>(n) * (n + 2.0) * q;
    // The degrees of freedom are the number of lags tested, not the largest lag.
    out.p_value = numeric::chi2_sf(out.statistic, static_cast<double>(lags));
    return out;
}

void check_threshold(double threshold, const char *operation) {
    // The negation refuses NaN along with values from 1 up.
    if (!(threshold < 1.0))
        fail(ErrorKind::IllegalArgument, operation,
             ": the threshold must be a p-value in (0, 1) or a critical value at or below 0, got ",
             threshold);
}

// The sign of the threshold picks the comparison: 0.05 is held against the p-value, -2.86 against
// the statistic. 0 counts as a critical value. A NaN result compares false and so reads as not
// stationary.
bool stationary(const TestResult &r, double threshold) {
    return threshold > 0.0 ? r.p_value < threshold : r.statistic < threshold;
}

Value adf_record(const TestResult &r, double threshold) {
    Record out;
    out.set("statistic", r.statistic);
    out.set("p_value", r.p_value);
    out.set("stationary", stationary(r, threshold));
    return Value(std::move(out));
}

Value granger_record(const TestResult &r) {
    Record out;
    out.set("F", r.statistic);
    out.set("p_value", r.p_value);
    // The degrees of freedom are whole counts held as doubles, so the conversion loses nothing.
    out.set("df_num", static_cast<long long>(r.df_num));
    out.set("df_den", static_cast<long long>(r.df_den));
    return Value(std::move(out));
}

namespace {

using WindowTest = std::function<Value(const ObservationCollection &, std::size_t, std::size_t)>;

// Applies a test to each full window and skips a shorter remainder at the end. Ten observations
// with window 4 and step 3 give windows from 0, 3 and 6; fewer observations than the window give
// an empty collection.
std::shared_ptr<Transform> windowed(const std::string &operation, long long window, long long step,
                                    WindowTest test) {
    at_least_one(window, (operation + ": the window").c_str());
    at_least_one(step, (operation + ": the step").c_str());
    const auto w = static_cast<std::size_t>(window), s = static_cast<std::size_t>(step);
    return std::make_shared<FunctionTransform>([w, s, test](const ObservationCollection &c) {
        std::vector<long long> ticks;
        std::vector<Value> out;
        for (std::size_t from = 0; from + w <= c.size(); from += s) {
            // A result carries the tick of its window's last observation, the point at which all
            // its data is present.
            ticks.push_back(c.tick(from + w - 1));
            out.push_back(test(c, from, from + w));
        }
        return collection_of(std::move(ticks), std::move(out), c);
    });
}

std::vector<double> window_numbers(const ObservationCollection &c, std::size_t from, std::size_t to,
                                   const char *operation) {
    std::vector<double> x(to - from);
    for (std::size_t i = from; i < to; ++i) x[i - from] = number(c.value(i), c.tick(i), operation);
    return x;
}

}  // namespace

// The threshold only decides the record's stationary flag; the statistic and p-value do not depend
// on it.
std::shared_ptr<Transform> augmented_dickey_fuller(long long window, long long step, long long lag,
                                                   double threshold) {
    check_threshold(threshold, "augmentedDickeyFuller");
    if (lag < 0) fail(ErrorKind::IllegalArgument, "augmentedDickeyFuller: negative lag ", lag);
    return windowed(
        "augmentedDickeyFuller", window, step,
        [lag, threshold](const ObservationCollection &c, std::size_t from, std::size_t to) {
            const auto x = window_numbers(c, from, to, "augmentedDickeyFuller");
            return adf_record(adf(x, lag), threshold);
        });
}

std::shared_ptr<Transform> granger_causality(long long window, long long step, long long lag) {
    at_least_one(lag, "grangerCausality: the lag");
    return windowed("grangerCausality", window, step,
                    [lag](const ObservationCollection &c, std::size_t from, std::size_t to) {
                        std::vector<double> y, x;
                        for (std::size_t i = from; i < to; ++i) {
                            const Value v = c.value(i);
                            // Each observation holds both series as a pair: the first element is
                            // the series to be explained, the second the possible cause. The check
                            // comes before both elements are indexed.
                            if (v.kind() != ValueKind::List || v.as_list().size() != 2)
                                fail(ErrorKind::IllegalArgument,
                                     "grangerCausality: the value at tick ", c.tick(i),
                                     " must be a [y, x] list");
                            y.push_back(number(v.as_list()[0], c.tick(i), "grangerCausality"));
                            x.push_back(number(v.as_list()[1], c.tick(i), "grangerCausality"));
                        }
                        return granger_record(granger(y, x, lag));
                    });
}

std::shared_ptr<Transform> ljung_box(long long window, long long step, long long lags,
                                     long long period) {
    at_least_one(lags, "ljungBox: the lag count");
    at_least_one(period, "ljungBox: the period");
    return windowed(
        "ljungBox", window, step,
        [lags, period](const ObservationCollection &c, std::size_t from, std::size_t to) {
            const auto x = window_numbers(c, from, to, "ljungBox");
            // The vector argument selects the overload that computes the test, not this one that
            // builds a transform. It fails if lags * period reaches the window's length.
            const TestResult r = ljung_box(x, lags, period);
            Record out;
            out.set("statistic", r.statistic);
            out.set("p_value", r.p_value);
            return Value(std::move(out));
        });
}

}  // namespace tse::transforms::stats

// engine/src/numeric/distributions.cc
#include "tse/numeric/distributions.h"

#include <cmath>
#include <limits>

namespace tse::numeric {

namespace {

// Smaller than the spacing of doubles next to 1, so the tests on delta - 1 pass only once delta is
// exactly 1.
constexpr double kEps = 1e-16;
// Replaces a vanishing denominator in the continued fractions, so that the recurrence can go on
// without dividing by zero.
constexpr double kTiny = 1e-300;
constexpr int kMaxIterations = 10000;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// P(a, x) by its power series. For x < a + 1 each factor x / (a + n) is below 1, so the terms
// shrink from the start. The factor in front is formed from logarithms because the gamma function
// itself overflows for large a.
double gamma_series(double a, double x) {
    double term = 1.0 / a, sum = term;
    for (int n = 1; n < kMaxIterations; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * kEps) break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Q(a, x) by the continued fraction, for x >= a + 1.
double gamma_fraction(double a, double x) {
    // The fraction is evaluated from the front: c and d carry the ratios of successive numerators
    // and denominators, and h gathers their products.
    double b = x + 1.0 - a, c = 1.0 / kTiny, d = 1.0 / b, h = d;
    for (int i = 1; i < kMaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEps) break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

double beta_fraction(double a, double b, double x) {
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0, d = 1.0 - qab * x / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1.0 / d;
    double h = d;
    // Each pass applies two coefficients of the fraction, an even and an odd one; convergence is
    // judged after the second.
    for (int m = 1; m < kMaxIterations; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEps) break;
    }
    return h;
}

}  // namespace

double gamma_p(double a, double x) {
    if (std::isnan(a) || std::isnan(x) || a <= 0.0 || x < 0.0) return kNaN;
    if (x == 0.0) return 0.0;
    if (std::isinf(x)) return 1.0;
    // Each expansion is used where it converges quickly: for a = 2.5, x = 3 takes the series and x
    // = 4 the fraction.
    return x < a + 1.0 ? gamma_series(a, x) : 1.0 - gamma_fraction(a, x);
}

double gamma_q(double a, double x) {
    if (std::isnan(a) || std::isnan(x) || a <= 0.0 || x < 0.0) return kNaN;
    if (x == 0.0) return 1.0;
    if (std::isinf(x)) return 0.0;
    // Far in the tail the fraction gives Q directly; 1 - P would round a value such as 1e-20 to 0.
    return x < a + 1.0 ? 1.0 - gamma_series(a, x) : gamma_fraction(a, x);
}

double beta_i(double a, double b, double x) {
    if (std::isnan(x) || a <= 0.0 || b <= 0.0 || x < 0.0 || x > 1.0) return kNaN;
    // The ends are answered here because one of the logarithms below would be infinite.
    if (x == 0.0 || x == 1.0) return x;
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    // The fraction converges fast only on its own side of the mean.
    if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(a, b, x) / a;
    // Uses I_x(a, b) = 1 - I_(1-x)(b, a); `front` is unchanged by that swap, so it serves both
    // branches.
    return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

// erfc keeps the far lower tail, where 1 + erf would cancel to 0.
double normal_cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// With df = 2 and x = 4 this is Q(1, 2) = exp(-2), about 0.135.
double chi2_sf(double x, double df) {
    if (std::isnan(x)) return kNaN;
    if (x <= 0.0) return 1.0;
    return gamma_q(df / 2.0, x / 2.0);
}

double f_sf(double f, double df_num, double df_den) {
    if (std::isnan(f)) return kNaN;
    if (f <= 0.0) return 1.0;
    if (std::isinf(f)) return 0.0;
    // The upper tail comes straight from the beta function, without a subtraction from 1 here: f =
    // 1 with 4 and 4 degrees gives x = 0.5 and a result of 0.5.
    return beta_i(df_den / 2.0, df_num / 2.0, df_den / (df_den + df_num * f));
}

}  // namespace tse::numeric

// engine/include/tse/numeric/distributions.h
#pragma once

namespace tse::numeric {

// Regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x), a > 0, x >= 0
// (series below a + 1, Lentz's continued fraction above).
double gamma_p(double a, double x);
double gamma_q(double a, double x);
// Regularised incomplete beta function I_x(a, b), a, b > 0, 0 <= x <= 1 (continued fraction).
double beta_i(double a, double b, double x);

// Survival functions P(X > x); NaN for a NaN statistic.
double normal_cdf(double x);
double chi2_sf(double x, double df);
double f_sf(double f, double df_num, double df_den);

}  // namespace tse::numeric

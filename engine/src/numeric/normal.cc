// engine/src/numeric/normal.cc
#include "tse/numeric/normal.h"

#include <cmath>
#include <limits>

namespace tse::numeric {

namespace {

// Computes the inverse of the standard normal distribution function from piecewise rational
// approximations. normal_quantile settles invalid and end-point inputs first, then picks one of
// three coefficient pairs by how far p lies from one half, and rational evaluates the quotient.
// Coefficients are stored from the constant term up, so the Horner loop starts at index 7 and runs
// down to 0.
double rational(double r, const double (&a)[8], const double (&b)[8]) {
    double num = a[7], den = b[7];
    for (int i = 6; i >= 0; --i) {
        num = num * r + a[i];
        den = den * r + b[i];
    }
    return num / den;
}

}  // namespace

double normal_quantile(double p) {
    // NaN needs its own test because it compares false with both bounds.
    if (std::isnan(p) || p < 0.0 || p > 1.0) return std::numeric_limits<double>::quiet_NaN();
    // Without the two end cases the logarithm of 0 would carry an infinity into the quotient and
    // give inf / inf.
    if (p == 0.0) return -std::numeric_limits<double>::infinity();
    if (p == 1.0) return std::numeric_limits<double>::infinity();
    static const double a[8] = {3.387132872796366608,  133.14166789178437745, 1971.5909503065514427,
                                13731.693765509461125, 45921.953931549871457, 67265.770927008700853,
                                33430.575583588128105, 2509.0809287301226727};
    static const double b[8] = {1.0,
                                42.313330701600911252,
                                687.1870074920579083,
                                5394.1960214247511077,
                                21213.794301586595867,
                                39307.89580009271061,
                                28729.085735721942674,
                                5226.495278852545925};
    static const double c[8] = {1.42343711074968357734,   4.6303378461565452959,
                                5.7694972214606914055,    3.64784832476320460504,
                                1.27045825245236838258,   0.24178072517745061177,
                                0.0227238449892691845833, 7.7454501427834140764e-4};
    static const double d[8] = {1.0,
                                2.05319162663775882187,
                                1.6763848301838038494,
                                0.68976733498510000455,
                                0.14810397642748007459,
                                0.0151986665636164571966,
                                5.475938084995344946e-4,
                                1.05075007164441684324e-9};
    static const double e[8] = {6.6579046435011037772,     5.4637849111641143699,
                                1.7848265399172913358,     0.29656057182850489123,
                                0.026532189526576123093,   0.0012426609473880784386,
                                2.71155556874348757815e-5, 2.01033439929228813265e-7};
    static const double f[8] = {1.0,
                                0.59983220655588793769,
                                0.13692988092273580531,
                                0.0148753612908506148525,
                                7.868691311456132591e-4,
                                1.8463183175100546818e-5,
                                1.4215117583164458887e-7,
                                2.04426310338993978564e-15};
    double q = p - 0.5;
    // 0.180625 is 0.425 squared, so the argument stays between 0 and 0.180625 for p from 0.075 to
    // 0.925.
    if (std::fabs(q) <= 0.425) return q * rational(0.180625 - q * q, a, b);
    // Both halves use the smaller tail: p = 0.975 gives 0.025, then r of about 1.92, which selects
    // c and d.
    double r = q < 0 ? p : 1.0 - p;
    r = std::sqrt(-std::log(r));
    // The switch at r = 5 corresponds to a tail of exp(-25), about 1.4e-11.
    double value = r <= 5.0 ? rational(r - 1.6, c, d) : rational(r - 5.0, e, f);
    return q < 0 ? -value : value;
}

}  // namespace tse::numeric

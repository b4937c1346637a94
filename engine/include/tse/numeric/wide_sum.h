// engine/include/tse/numeric/wide_sum.h
#pragma once

#include <cmath>
#include <vector>

// Sums of products whose terms may lie beyond the double range although the sum does not
// (1e300 * 1e300 - 1e300 * 1e300 + 1). Each number carries an exponent of its own, so the
// arithmetic is the double arithmetic of a double with an unbounded exponent: a product is
// rounded as a plain product would be, and an addition as a plain addition.
namespace tse::numeric {

// m * 2^e, with m a double of ordinary size.
struct Wide {
    double m = 0.0;
    int e = 0;
};

inline Wide wide(double v) {
    Wide w;
    w.m = std::frexp(v, &w.e);
    return w;
}

inline Wide operator*(Wide a, Wide b) { return {a.m * b.m, a.e + b.e}; }

// The values of a column, each as a `Wide`.
std::vector<Wide> wide_column(const std::vector<double> &x);

class WideSum {
  public:
    void add(Wide term);
    void add(double term) { add(wide(term)); }
    // The sum as a double: infinite beyond the range, rounded as a subnormal below it. An
    // infinite or NaN term decides the sum, as it would a plain one.
    double value() const { return over(1.0); }
    // The sum divided by `divisor` (a count), as a double.
    double over(double divisor) const;

  private:
    double mantissa_ = 0.0;  // in [0.5, 1) by magnitude, or 0
    int exponent_ = 0;
    double special_ = 0.0;  // the sum of the infinite and NaN terms
};

}  // namespace tse::numeric

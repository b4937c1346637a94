// engine/src/numeric/wide_sum.cc
#include "tse/numeric/wide_sum.h"

namespace tse::numeric {

namespace {

// A term this many binary orders below the sum is less than half its last place: a plain
// addition would round it away, and so does the sum.
constexpr int kBeyondRounding = 64;

}  // namespace

std::vector<Wide> wide_column(const std::vector<double> &x) {
    std::vector<Wide> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = wide(x[i]);
    return out;
}

void WideSum::add(Wide term) {
    if (!std::isfinite(term.m)) {
        special_ += term.m;
        return;
    }
    if (term.m == 0.0) return;
    int e = 0;
    double m = std::frexp(term.m, &e);
    e += term.e;
    if (mantissa_ != 0.0) {
        const int gap = e - exponent_;
        if (gap < -kBeyondRounding) return;
        // Both parts lie in [0.5, 1) by magnitude: their sum at the larger exponent is exact
        // up to the one rounding of the addition.
        if (gap <= kBeyondRounding)
            m = gap >= 0 ? m + std::ldexp(mantissa_, -gap) : mantissa_ + std::ldexp(m, gap);
        e = gap >= 0 ? e : exponent_;
    }
    int carry = 0;
    mantissa_ = std::frexp(m, &carry);
    exponent_ = mantissa_ == 0.0 ? 0 : e + carry;
}

double WideSum::over(double divisor) const {
    if (special_ != 0.0) return special_ / divisor;  // also when NaN
    return std::ldexp(mantissa_ / divisor, exponent_);
}

}  // namespace tse::numeric

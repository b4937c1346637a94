// engine/src/reducers/convolution.cc
#include "tse/reducers/convolution.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tse/numeric/fft.h"
#include "tse/numeric/scaling.h"
#include "tse/numeric/wide_sum.h"

namespace tse::reducers::math {

namespace {

using Column = std::vector<double>;

// Values from here up lie beyond the reach of a whole-column scaling: their products with
// ordinary values would underflow once the column is scaled by them.
const double kHuge = std::ldexp(1.0, numeric::kScaleReach);

// Infinities and NaN go with them, each product taken on its own: among the rest, an infinity
// would meet the zeros left in place of huge values, and inf * 0 is NaN.
bool huge(double v) { return !(std::fabs(v) < kHuge); }

std::vector<std::size_t> huge_positions(const Column &x) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (huge(x[i])) out.push_back(i);
    return out;
}

Column values_of(const std::vector<numeric::WideSum> &sums) {
    Column out(sums.size());
    for (std::size_t k = 0; k < sums.size(); ++k) out[k] = sums[k].value();
    return out;
}

}  // namespace

Column convolve_full(const Column &a, const Column &b) {
    if (a.empty() || b.empty()) return {};
    const std::size_t n = a.size() + b.size() - 1;
    Column out(n, 0.0);
    if (std::min(a.size(), b.size()) <= kDirectUpTo) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
        return out;
    }
    const std::size_t length = numeric::fast_length(n);
    auto fa = numeric::real_dft(a, length);
    const auto fb = numeric::real_dft(b, length);
    for (std::size_t k = 0; k < fa.size(); ++k) fa[k] *= fb[k];
    const auto back = numeric::inverse_real_dft(fa, length);
    std::copy(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(n), out.begin());
    return out;
}

Column convolve_wide(const Column &a, const Column &b) {
    if (a.empty() || b.empty()) return {};
    if (numeric::scale_exponent(a) == 0 && numeric::scale_exponent(b) == 0)
        return convolve_full(a, b);
    // The huge values, usually a few spikes, are taken directly with exponents of their own,
    // and the rest as ordinary values. Many huge values in long columns are scaled with the
    // rest, as a whole, through the transform: its precision is relative to the largest value
    // anyway. In a short convolution every product may carry its own exponent.
    const auto huge_a = huge_positions(a), huge_b = huge_positions(b);
    const bool few = huge_a.size() + huge_b.size() <= kDirectUpTo;
    const bool short_ = std::min(a.size(), b.size()) <= kDirectUpTo;
    if (!few && !short_) return numeric::rescaled(a, b, 1, convolve_full);
    const auto wa = numeric::wide_column(a), wb = numeric::wide_column(b);
    std::vector<numeric::WideSum> sums(a.size() + b.size() - 1);
    if (!few) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j) sums[i + j].add(wa[i] * wb[j]);
        return values_of(sums);
    }
    Column rest_a = a, rest_b = b;
    for (std::size_t i : huge_a) rest_a[i] = 0.0;
    for (std::size_t j : huge_b) rest_b[j] = 0.0;
    const Column rest = numeric::rescaled(rest_a, rest_b, 1, convolve_full);
    for (std::size_t k = 0; k < rest.size(); ++k) sums[k].add(rest[k]);
    for (std::size_t i : huge_a)
        for (std::size_t j = 0; j < b.size(); ++j) sums[i + j].add(wa[i] * wb[j]);
    for (std::size_t j : huge_b)
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!huge(a[i])) sums[i + j].add(wa[i] * wb[j]);
    return values_of(sums);
}

}  // namespace tse::reducers::math

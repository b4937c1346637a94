// engine/src/reducers/convolution.cc
#include "tse/reducers/convolution.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "tse/numeric/fft.h"
#include "tse/numeric/scaling.h"
#include "tse/numeric/wide_sum.h"

namespace tse::reducers::math {

namespace {

using Column = std::vector<double>;

// Values from here up lie beyond the reach of a whole-column scaling: their products with
// ordinary values would underflow once the column is scaled by them.
const double kHuge = std::ldexp(1.0, numeric::kScaleReach);

bool huge(double v) { return std::fabs(v) >= kHuge; }

bool finite(double v) { return std::isfinite(v); }
bool nonfinite(double v) { return !std::isfinite(v); }

template <class Pick>
std::vector<std::size_t> positions(const Column &x, Pick pick) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (pick(x[i])) out.push_back(i);
    return out;
}

Column values_of(const std::vector<numeric::WideSum> &sums) {
    Column out(sums.size());
    for (std::size_t k = 0; k < sums.size(); ++k) out[k] = sums[k].value();
    return out;
}

// Indicators of the kinds of a column's values, for counting the kinds of their products.
struct Kinds {
    Column infinite, finite_nonzero, nan, zero, any;
    Column signed_infinite, signed_finite;  // the same, times the value's sign

    explicit Kinds(const Column &x)
        : infinite(x.size()),
          finite_nonzero(x.size()),
          nan(x.size()),
          zero(x.size()),
          any(x.size(), 1.0),
          signed_infinite(x.size()),
          signed_finite(x.size()) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double v = x[i], sign = v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
            infinite[i] = std::isinf(v);
            finite_nonzero[i] = finite(v) && v != 0.0;
            nan[i] = std::isnan(v);
            zero[i] = v == 0.0;
            signed_infinite[i] = sign * infinite[i];
            signed_finite[i] = sign * finite_nonzero[i];
        }
    }
};

Column plus(Column u, const Column &v) {
    for (std::size_t i = 0; i < u.size(); ++i) u[i] += v[i];
    return u;
}

// What the products with a non-finite factor make of each output: +-inf or NaN where they
// reach, 0 elsewhere, as a sum of those products gives it: NaN from a NaN factor, from
// inf * 0 or from infinities of both signs, otherwise the infinity of the one sign.
Column nonfinite_reach(const Column &a, const Column &b) {
    const auto bad_a = positions(a, nonfinite), bad_b = positions(b, nonfinite);
    Column reach(a.size() + b.size() - 1, 0.0);
    if (bad_a.size() + bad_b.size() <= kDirectUpTo || std::min(a.size(), b.size()) <= kDirectUpTo) {
        // Every term is infinite or NaN, which plain addition sums exactly.
        for (std::size_t i : bad_a)
            for (std::size_t j = 0; j < b.size(); ++j) reach[i + j] += a[i] * b[j];
        for (std::size_t j : bad_b)
            for (std::size_t i = 0; i < a.size(); ++i)
                if (finite(a[i])) reach[i + j] += a[i] * b[j];
        return reach;
    }
    // Many of them in long columns: the products of each kind are counted at every output by
    // convolutions of indicators, whose counts lie far above the transform's error.
    const Kinds ka(a), kb(b);
    const Column infinite = plus(convolve_full(ka.infinite, plus(kb.infinite, kb.finite_nonzero)),
                                 convolve_full(ka.finite_nonzero, kb.infinite));
    const Column net =  // positive infinite products less negative ones
        plus(convolve_full(ka.signed_infinite, plus(kb.signed_infinite, kb.signed_finite)),
             convolve_full(ka.signed_finite, kb.signed_infinite));
    const Column nan =
        plus(plus(convolve_full(ka.nan, kb.any), convolve_full(ka.any, kb.nan)),
             plus(convolve_full(ka.infinite, kb.zero), convolve_full(ka.zero, kb.infinite)));
    const double inf = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < reach.size(); ++k) {
        const bool positive = infinite[k] + net[k] > 1.0, negative = infinite[k] - net[k] > 1.0;
        if (nan[k] > 0.5 || (positive && negative))
            reach[k] = std::numeric_limits<double>::quiet_NaN();
        else if (positive || negative)
            reach[k] = positive ? inf : -inf;
    }
    return reach;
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
    // A non-finite value would spread NaN over every output of the transform, and meet the zeros
    // left in place of huge values: the finite values are convolved on their own and the
    // non-finite ones add what reaches each output.
    if (!std::all_of(a.begin(), a.end(), finite) || !std::all_of(b.begin(), b.end(), finite)) {
        const auto finite_part = [](Column x) {
            std::replace_if(x.begin(), x.end(), nonfinite, 0.0);
            return x;
        };
        Column out = convolve_wide(finite_part(a), finite_part(b));
        const Column reach = nonfinite_reach(a, b);
        for (std::size_t k = 0; k < out.size(); ++k)
            if (reach[k] != 0.0) out[k] += reach[k];
        return out;
    }
    if (numeric::scale_exponent(a) == 0 && numeric::scale_exponent(b) == 0)
        return convolve_full(a, b);
    // The huge values, usually a few spikes, are taken directly with exponents of their own,
    // and the rest as ordinary values. Many huge values in long columns are scaled with the
    // rest, as a whole, through the transform: its precision is relative to the largest value
    // anyway. In a short convolution every product may carry its own exponent.
    const auto huge_a = positions(a, huge), huge_b = positions(b, huge);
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

// engine/src/transforms/column_math.cc
#include "tse/transforms/column_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "tse/numeric/scaling.h"

namespace tse::transforms {

namespace {

// Two doubles in one vector register. Comparisons answer a mask (all bits set where true), and
// a comparison with NaN is false, so `mask ? a : b` skips a missing value without a branch.
typedef double Block __attribute__((vector_size(2 * sizeof(double))));
constexpr std::size_t kWidth = 2;
// Blocks per step: independent chains of operations keep the arithmetic units busy.
constexpr std::size_t kChains = 4;
constexpr std::size_t kStep = kChains * kWidth;
const double kInf = std::numeric_limits<double>::infinity();

Block load(const double *p) {
    Block b;
    std::memcpy(&b, p, sizeof b);
    return b;
}

Block splat(double v) { return Block{v, v}; }

double total(Block b) { return b[0] + b[1]; }

// The sums of the `Terms` terms that `terms_of(v, t)` writes for each present value v (as a
// block, or a double splatted into one), each in several independent chains.
template <std::size_t Terms, class TermsOf>
void lane_sums(const std::vector<double> &x, TermsOf terms_of, double (&out)[Terms]) {
    const Block zero = splat(0.0);
    Block sums[kChains][Terms];
    for (auto &chain : sums)
        for (Block &s : chain) s = zero;
    const double *p = x.data();
    const std::size_t whole = x.size() - x.size() % kStep;
    for (std::size_t i = 0; i < whole; i += kStep)
        for (std::size_t j = 0; j < kChains; ++j) {
            const Block v = load(p + i + j * kWidth);
            Block t[Terms];
            terms_of(v, t);
            for (std::size_t k = 0; k < Terms; ++k) sums[j][k] += v == v ? t[k] : zero;
        }
    for (std::size_t k = 0; k < Terms; ++k) {
        out[k] = 0.0;
        for (std::size_t j = 0; j < kChains; ++j) out[k] += total(sums[j][k]);
    }
    for (std::size_t i = whole; i < x.size(); ++i) {
        if (!(p[i] == p[i])) continue;
        Block t[Terms];
        terms_of(splat(p[i]), t);
        for (std::size_t k = 0; k < Terms; ++k) out[k] += t[k][0];
    }
}

// The count and sum of `term(v)` over the present values v; `term` takes a block.
template <class Term>
PresentSum lane_sum(const std::vector<double> &x, Term term) {
    double sums[2];
    lane_sums(
        x,
        [&term](Block v, Block(&t)[2]) {
            t[0] = splat(1.0);
            t[1] = term(v);
        },
        sums);
    return {static_cast<std::size_t>(sums[0]), sums[1]};
}

// The least present value when `Greatest` is false, else the greatest; +-infinity when none is
// present (or every present value is that infinity).
template <bool Greatest>
double lane_extreme(const std::vector<double> &x) {
    const double start = Greatest ? -kInf : kInf;
    Block best[kChains];
    for (Block &b : best) b = splat(start);
    const double *p = x.data();
    const std::size_t whole = x.size() - x.size() % kStep;
    for (std::size_t i = 0; i < whole; i += kStep)
        for (std::size_t j = 0; j < kChains; ++j) {
            const Block v = load(p + i + j * kWidth);
            if constexpr (Greatest) {
                best[j] = v > best[j] ? v : best[j];
            } else {
                best[j] = v < best[j] ? v : best[j];
            }
        }
    double e = start;
    const auto better = [](double v, double than) { return Greatest ? v > than : v < than; };
    for (const Block &b : best)
        for (std::size_t k = 0; k < kWidth; ++k)
            if (better(b[k], e)) e = b[k];
    for (std::size_t i = whole; i < x.size(); ++i)
        if (better(p[i], e)) e = p[i];
    return e;
}

// `extreme` (from `lane_extreme`), or NaN when no value is present.
double present_or_nan(const std::vector<double> &x, double extreme) {
    if (extreme != kInf && extreme != -kInf) return extreme;
    for (double v : x)
        if (v == extreme) return extreme;
    return std::numeric_limits<double>::quiet_NaN();
}

// The sums of the `Terms` terms that `add(a, b, terms)` gives (for blocks), over the positions
// where `x` and `y` both hold a value.
template <std::size_t Terms, class Add>
void paired_lane_sums(const std::vector<double> &x, const std::vector<double> &y, Add add,
                      double (&out)[Terms]) {
    const Block zero = splat(0.0);
    Block sums[Terms];
    for (Block &s : sums) s = zero;
    const double *p = x.data(), *q = y.data();
    const std::size_t whole = x.size() - x.size() % kWidth;
    for (std::size_t i = 0; i < whole; i += kWidth) {
        const Block a = load(p + i), b = load(q + i);
        Block terms[Terms];
        add(a, b, terms);
        const auto present = a == a && b == b;
        for (std::size_t t = 0; t < Terms; ++t) sums[t] += present ? terms[t] : zero;
    }
    for (std::size_t t = 0; t < Terms; ++t) out[t] = total(sums[t]);
    for (std::size_t i = whole; i < x.size(); ++i) {
        if (!(p[i] == p[i] && q[i] == q[i])) continue;
        Block terms[Terms];
        add(splat(p[i]), splat(q[i]), terms);
        for (std::size_t t = 0; t < Terms; ++t) out[t] += terms[t][0];
    }
}

// The value at fractional rank h of `v`, sorted (h in [0, size - 1]): the rank below and the
// next one up, interpolated; `v` is reordered.
double interpolated_rank(std::vector<double> &v, double h) {
    const auto k = static_cast<std::size_t>(std::floor(h));
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(k);
    std::nth_element(v.begin(), at, v.end());
    const double fraction = h - static_cast<double>(k);
    if (k + 1 >= v.size() || fraction == 0.0) return *at;
    const double next = *std::min_element(at + 1, v.end());
    // Equal neighbours need no step, nor does -inf below a finite one: inf - inf is NaN.
    if (next == *at || (std::isinf(*at) && std::isfinite(next))) return *at;
    // Taken scaled when the neighbours are so far apart that their distance would overflow.
    const int e = numeric::scale_exponent(std::max(std::fabs(*at), std::fabs(next)));
    const double low = std::ldexp(*at, -e), high = std::ldexp(next, -e);
    return std::ldexp(low + fraction * (high - low), e);
}

// The q-quantile of the present values, narrowed first to the values between two pivots drawn
// from an evenly spaced sample around rank q: one pass counts the values below and above them
// and keeps the few between, and the ranks wanted are selected among those. Nothing when the
// sample fails to bracket those ranks.
std::optional<double> quantile_by_sample(const std::vector<double> &x, double q) {
    constexpr std::size_t kSample = 8192;
    std::vector<double> sample;
    sample.reserve(kSample);
    for (std::size_t j = 0; j < kSample; ++j) {
        const double v = x[j * (x.size() / kSample)];
        if (v == v) sample.push_back(v);
    }
    if (sample.size() < kSample / 2) return std::nullopt;
    // Rank q's place in the sample, give or take four standard deviations of where it falls.
    const double s = static_cast<double>(sample.size());
    const double centre = q * (s - 1.0), margin = 4.0 * std::sqrt(s * q * (1.0 - q)) + 8.0;
    double lo = -kInf, hi = kInf;
    if (centre - margin >= 0.0) {
        const auto r = static_cast<std::size_t>(centre - margin);
        std::nth_element(sample.begin(), sample.begin() + r, sample.end());
        lo = sample[r];
    }
    if (centre + margin < s - 1.0) {
        const auto r = static_cast<std::size_t>(centre + margin) + 1;
        std::nth_element(sample.begin(), sample.begin() + r, sample.end());
        hi = sample[r];
    }
    // Each value is written, and kept only when it lies between the pivots, without a branch;
    // the buffer grows ahead of each chunk so that every write has room.
    constexpr std::size_t kChunk = 4096;
    std::vector<double> between(static_cast<std::size_t>(3.0 * margin / s * x.size()) + kChunk);
    std::size_t below = 0, above = 0, kept = 0;
    const double *p = x.data();
    for (std::size_t from = 0; from < x.size(); from += kChunk) {
        const std::size_t to = std::min(from + kChunk, x.size());
        if (between.size() < kept + kChunk) between.resize(2 * between.size());
        double *out = between.data();
        const double low = lo, high = hi;
        for (std::size_t i = from; i < to; ++i) {
            const double v = p[i];
            below += v < low;
            above += v > high;
            out[kept] = v;
            kept += low <= v && v <= high;
        }
    }
    between.resize(kept);
    const std::size_t n = below + kept + above;
    const double h = (static_cast<double>(n) - 1.0) * q;
    const auto k = static_cast<std::size_t>(std::floor(h));
    const std::size_t last = k + 1 < n ? k + 1 : k;
    if (below > k || last >= below + kept) return std::nullopt;
    return interpolated_rank(between, h - static_cast<double>(below));
}

}  // namespace

PresentSum present_sum(const std::vector<double> &x) {
    return lane_sum(x, [](auto v) { return v; });
}

PresentSum present_squares(const std::vector<double> &x, double centre) {
    return lane_sum(x, [centre](auto v) { return (v - centre) * (v - centre); });
}

PresentSum present_squares(const std::vector<double> &x, double centre, double correction) {
    return lane_sum(x, [centre, correction](auto v) {
        const auto d = (v - centre) - correction;
        return d * d;
    });
}

PresentOffsets present_offsets(const std::vector<double> &x, double centre) {
    double sums[2];
    lane_sums(
        x,
        [centre](Block v, Block(&t)[2]) {
            const Block d = v - centre;
            t[0] = d, t[1] = d * d;
        },
        sums);
    return {sums[0], sums[1]};
}

CentralPowers present_central_powers(const std::vector<double> &x, double centre,
                                     double correction) {
    double sums[3];
    lane_sums(
        x,
        [centre, correction](Block v, Block(&t)[3]) {
            const Block d = (v - centre) - correction, d2 = d * d;
            t[0] = d2, t[1] = d2 * d, t[2] = d2 * d2;
        },
        sums);
    return {sums[0], sums[1], sums[2]};
}

double squares_about(const PresentOffsets &offsets, double correction) {
    const double taken = offsets.sum * correction;  // count * correction^2
    return taken <= offsets.squares / 2 ? offsets.squares - taken
                                        : std::numeric_limits<double>::quiet_NaN();
}

double present_least(const std::vector<double> &x) {
    return present_or_nan(x, lane_extreme<false>(x));
}

double present_greatest(const std::vector<double> &x) {
    return present_or_nan(x, lane_extreme<true>(x));
}

PresentRange present_range(const std::vector<double> &x) {
    return {present_least(x), present_greatest(x)};
}

PairedMoments paired_moments(const std::vector<double> &x, const std::vector<double> &y) {
    PairedMoments m;
    double totals[3];
    paired_lane_sums(
        x, y, [](Block a, Block b, Block(&t)[3]) { t[0] = splat(1.0), t[1] = a, t[2] = b; },
        totals);
    m.n = static_cast<std::size_t>(totals[0]);
    if (m.n == 0) return m;
    m.mean_x = totals[1] / totals[0];
    m.mean_y = totals[2] / totals[0];
    // The offsets from the rounded means, and what they give about the corrected ones when
    // the correction cancels little of them (see `moments`); otherwise a third pass.
    double offsets[5];
    const double cx = m.mean_x, cy = m.mean_y;
    paired_lane_sums(
        x, y,
        [cx, cy](Block a, Block b, Block(&t)[5]) {
            const Block da = a - cx, db = b - cy;
            t[0] = da, t[1] = db, t[2] = da * da, t[3] = db * db, t[4] = da * db;
        },
        offsets);
    const double rx = offsets[0] / totals[0], ry = offsets[1] / totals[0];
    m.xx = squares_about({offsets[0], offsets[2]}, rx);
    m.yy = squares_about({offsets[1], offsets[3]}, ry);
    if (!std::isnan(m.xx) && !std::isnan(m.yy)) {
        m.xy = offsets[4] - offsets[0] * ry;
        return m;
    }
    double sums[3];
    paired_lane_sums(
        x, y,
        [cx, cy, rx, ry](Block a, Block b, Block(&t)[3]) {
            const Block da = (a - cx) - rx, db = (b - cy) - ry;
            t[0] = da * da, t[1] = db * db, t[2] = da * db;
        },
        sums);
    m.xx = sums[0], m.yy = sums[1], m.xy = sums[2];
    return m;
}

double present_quantile(const std::vector<double> &x, double q) {
    // Below this size a selection over every value costs about as much as sampling.
    if (x.size() >= 65536)
        if (const auto by_sample = quantile_by_sample(x, q)) return *by_sample;
    auto v = present_values(x);
    if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
    return interpolated_rank(v, (static_cast<double>(v.size()) - 1.0) * q);
}

std::vector<double> present_values(const std::vector<double> &x) {
    std::vector<double> out(x.size());
    std::size_t kept = 0;
    for (double v : x) {
        out[kept] = v;
        kept += v == v;
    }
    out.resize(kept);
    return out;
}

}  // namespace tse::transforms

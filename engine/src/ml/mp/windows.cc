// engine/src/ml/mp/windows.cc
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/numeric/fft.h"

namespace tse::ml {

// Checked as a double so that fractions, NaN and infinities are refused before the cast. The bound
// n / 2 is an integer division: n = 9 allows m up to 4. It also leaves more windows than the
// exclusion width, so at least one diagonal exists.
std::size_t checked_window(double m, std::size_t n, const char *operation) {
    if (!std::isfinite(m) || m != std::floor(m) || m < 3 || m > static_cast<double>(n / 2)) {
        fail(ErrorKind::IllegalArgument, operation, ": m=", m,
             " must be an integer between 3 and n/2 (n=", n, ")");
    }
    return static_cast<std::size_t>(m);
}

namespace mp {

namespace {

// A window whose deviation is within this many units of rounding of its values' magnitude is
// constant: a deviation that small is the noise of the values and of their sums, whatever the
// level (a relative bound, so that a series far from zero keeps its shape).
constexpr double kRoundingNoise = 64 * std::numeric_limits<double>::epsilon();

// Kahan-compensated sum.
template <class F>
double compensated_sum(std::size_t n, F term) {
    // `carry` holds what the last addition rounded away and is taken off the next term. Compiler
    // options that let floating-point sums be reordered would cancel it to zero.
    double sum = 0, carry = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const double y = term(t) - carry;
        const double s = sum + y;
        carry = (s - sum) - y;
        sum = s;
    }
    return sum;
}

}  // namespace

// The count wraps round if the window is longer than the series, so the length must be checked
// first. The exclusion is m / 4 rounded up: m = 10 gives 3.
Windows::Windows(const std::vector<double> &values, std::size_t window)
    : m(window), count(values.size() - window + 1), exclusion((window + 3) / 4) {
    const std::size_t n = values.size();
    // Running count of non-finite values: window i holds one exactly when the entries at i and i +
    // m differ.
    std::vector<std::size_t> bad_before(n + 1, 0);
    x.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
        const bool finite = std::isfinite(values[t]);
        // A single NaN would spread through the running sums and every output of the FFT; the zero
        // stands in, and the window is marked Invalid below.
        x[t] = finite ? values[t] : 0.0;
        bad_before[t + 1] = bad_before[t] + (finite ? 0 : 1);
    }
    // Centre on the overall level: correlations do not change, products lose less precision.
    const double level = compensated_sum(n, [&](std::size_t t) { return x[t]; }) / double(n);
    for (double &v : x) v -= level;

    mean.resize(count);
    inv_norm.assign(count, 0.0);
    kind.resize(count);
    abnormal_before.assign(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const double mu = compensated_sum(m, [&](std::size_t t) { return x[i + t]; }) / double(m);
        const double ss = compensated_sum(m, [&](std::size_t t) {
            const double d = x[i + t] - mu;
            return d * d;
        });
        mean[i] = mu;
        const double sigma = std::sqrt(ss / double(m));
        // Tested first, because the zeros put in for non-finite values could make such a window
        // look normal or constant.
        if (bad_before[i + m] != bad_before[i]) {
            kind[i] = WindowKind::Invalid;
        } else if (sigma <= kRoundingNoise * (std::fabs(mu) + std::fabs(mu + level))) {
            // Both the centred mean and the original one, mu + level, enter the bound, since
            // rounding in the original values survives the centring. Around a level of 1e9 the
            // bound is about 1.4e-5.
            kind[i] = WindowKind::Constant;
        } else {
            kind[i] = WindowKind::Normal;
            // Uses the root of the sum of squares, not sigma, so that cov * inv_norm[i] *
            // inv_norm[j] is the correlation with no further factor of m.
            inv_norm[i] = 1.0 / std::sqrt(ss);
        }
        abnormal_before[i + 1] = abnormal_before[i] + (kind[i] == WindowKind::Normal ? 0 : 1);
    }
    df.assign(count, 0.0);
    dg.assign(count, 0.0);
    // A step from i to i + 1 drops x[i] and gains x[i + m]. The last window has no step, and x[i +
    // m] would lie past the end there, so its terms stay 0.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        df[i] = (x[i + m] - x[i]) / 2;
        dg[i] = (x[i + m] - mean[i + 1]) + (x[i] - mean[i]);
    }
}

// Costs m products, so it serves to start a run of cells; next_cov and previous_cov then move
// along the diagonal at constant cost.
double Windows::cov(std::size_t i, std::size_t j) const {
    double c = 0;
    for (std::size_t t = 0; t < m; ++t) c += (x[i + t] - mean[i]) * (x[j + t] - mean[j]);
    return c;
}

double Windows::rho(std::size_t i, std::size_t j, double c) const {
    const WindowKind a = kind[i], b = kind[j];
    if (a == WindowKind::Invalid || b == WindowKind::Invalid) return kNoMatch;
    if (a == WindowKind::Constant && b == WindowKind::Constant) return 1.0;
    // sqrt(m) from any non-constant window: 2m(1 - rho) = m.
    if (a == WindowKind::Constant || b == WindowKind::Constant) return 0.5;
    // Rounding can carry the product slightly past 1 or -1.
    return std::clamp(c * inv_norm[i] * inv_norm[j], -1.0, 1.0);
}

// The size holds the whole linear convolution, as a shorter transform would wrap its tail onto the
// start: n = 1000 and m = 50 need 1049, so 2048. The series is transformed once here and reused by
// every row. `w` is held by reference and must outlive this object.
RowCorrelator::RowCorrelator(const Windows &w) : w_(w), size_(1) {
    const std::size_t n = w.x.size();
    while (size_ < n + w.m - 1) size_ *= 2;
    std::vector<std::complex<double>> padded(size_);
    for (std::size_t t = 0; t < n; ++t) padded[t] = w.x[t];
    spectrum_ = numeric::dft(padded);
}

std::vector<double> RowCorrelator::cov_row(std::size_t i) const {
    // sum_t q[t] x[j + t] for all j, as the convolution of x with the reversed, centred query;
    // the inverse transform is the forward one of the conjugate.
    const std::size_t m = w_.m;
    std::vector<std::complex<double>> query(size_);
    // Reversing puts q[t] at m - 1 - t, so the sum for window j lands at j + m - 1. Window j needs
    // no centring of its own: the centred query sums to zero, so the mean of j drops out.
    for (std::size_t t = 0; t < m; ++t) query[m - 1 - t] = w_.x[i + t] - w_.mean[i];
    auto product = numeric::dft(query);
    for (std::size_t f = 0; f < size_; ++f) product[f] = std::conj(product[f] * spectrum_[f]);
    const auto back = numeric::dft(product);
    std::vector<double> row(w_.count);
    // The result would still need conjugating, but only its real part is read. Dividing by size_
    // supplies the scale the forward transform leaves out.
    for (std::size_t j = 0; j < w_.count; ++j) row[j] = back[j + m - 1].real() / double(size_);
    return row;
}

Profile PartialProfile::finish(std::size_t m) const {
    Profile out;
    out.distances.resize(rho.size());
    out.index = index;
    // With m = 50 and a correlation of 0.98 the distance is sqrt(2 * 50 * 0.02), about 1.41. A
    // window that was never matched gets infinity and keeps index -1.
    for (std::size_t i = 0; i < rho.size(); ++i) {
        out.distances[i] =
            index[i] < 0 ? INFINITY : std::sqrt(std::max(0.0, 2.0 * double(m) * (1.0 - rho[i])));
    }
    return out;
}

void run_diagonal_block(const Windows &w, std::size_t k, std::size_t begin, std::size_t end,
                        PartialProfile &out) {
    // The loops below test for their end only after the first cell, so an empty range must leave
    // here.
    if (begin >= end) return;
    double c = w.cov(begin, begin + k);
    // With no constant or invalid window on either side, the tests of rho() can be skipped; the
    // values are the same.
    if (w.all_normal(begin, end) && w.all_normal(begin + k, end + k)) {
        const double *inv = w.inv_norm.data();
        for (std::size_t i = begin, j = begin + k;; ++i, ++j) {
            out.offer_pair(i, j, std::clamp(c * inv[i] * inv[j], -1.0, 1.0));
            if (i + 1 == end) break;
            c = w.next_cov(c, i, j);
        }
        return;
    }
    for (std::size_t i = begin, j = begin + k;; ++i, ++j) {
        out.offer_pair(i, j, w.rho(i, j, c));
        if (i + 1 == end) break;
        c = w.next_cov(c, i, j);
    }
}

void run_diagonals(const Windows &w, const std::vector<std::size_t> &diagonals,
                   PartialProfile &out) {
    // The diagonals of a band advance together, one block at a time, so they share the windows
    // near b.
    constexpr std::size_t kBand = 64;
    for (std::size_t first = 0; first < diagonals.size(); first += kBand) {
        const std::size_t last = std::min(diagonals.size(), first + kBand);
        for (std::size_t b = 0; b < w.count; b += kBlock) {
            for (std::size_t d = first; d < last; ++d) {
                const std::size_t k = diagonals[d];
                // Without this, w.count - k would wrap. Blocks past the end of a shorter diagonal
                // come out empty and return at once.
                if (k >= w.count) continue;
                run_diagonal_block(w, k, b, std::min(b + kBlock, w.count - k), out);
            }
            check_cancelled();
        }
    }
}

void run_row(const Windows &w, const RowCorrelator &rows, std::size_t i, PartialProfile &out) {
    const auto c = rows.cov_row(i);
    for (std::size_t j = 0; j < w.count; ++j) {
        // Subtracts the smaller from the larger, as the indices are unsigned.
        const std::size_t gap = i > j ? i - j : j - i;
        if (gap >= w.exclusion) out.offer_pair(i, j, w.rho(i, j, c[j]));
    }
}

}  // namespace mp
}  // namespace tse::ml

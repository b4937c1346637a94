// kernels/src/window_numeric.h
// The numeric building blocks of the window feature batch, each reproducing the rounding of
// the library routine that the per-window path calls (numpy's pairwise sum and linear
// quantile, the Haar step of the wavelet transform), so that both paths agree to the last
// bits wherever the order of operations is known.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace tse_kernels {
namespace window_numeric {

// numpy's pairwise summation of a contiguous double array: plain loop below 8 values, eight
// interleaved accumulators up to 128, halves on multiples of 8 above.
inline double pairwise_sum(const double *a, std::size_t n) {
    if (n < 8) {
        double res = 0.0;
        for (std::size_t i = 0; i < n; ++i) res += a[i];
        return res;
    }
    if (n <= 128) {
        double r[8];
        for (int j = 0; j < 8; ++j) r[j] = a[j];
        std::size_t i = 8;
        for (; i < n - (n % 8); i += 8)
            for (int j = 0; j < 8; ++j) r[j] += a[i + j];
        double res = ((r[0] + r[1]) + (r[2] + r[3])) + ((r[4] + r[5]) + (r[6] + r[7]));
        for (; i < n; ++i) res += a[i];
        return res;
    }
    std::size_t n2 = n / 2;
    n2 -= n2 % 8;
    return pairwise_sum(a, n2) + pairwise_sum(a + n2, n - n2);
}

inline double mean(const double *a, std::size_t n) {
    return pairwise_sum(a, n) / static_cast<double>(n);
}

// Variance as numpy computes it: mean, squared deviations, their pairwise sum over `divisor`.
inline double variance(const double *a, std::size_t n, double divisor,
                       std::vector<double> &scratch) {
    const double m = mean(a, n);
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double d = a[i] - m;
        scratch[i] = d * d;
    }
    return pairwise_sum(scratch.data(), n) / divisor;
}

// numpy's median of k sorted values, and pandas' too: NaN for none; its sum starts from 0.0,
// so that a -0.0 comes out as 0.0 (which decides the sign of an infinity divided by it). The
// one median of the batch: every feature that takes a median takes it here. It reads only the
// middle value, or the two middle ones.
inline double sorted_median(const double *sorted, std::size_t k) {
    if (k == 0) return std::numeric_limits<double>::quiet_NaN();
    const std::size_t half = k / 2;
    return k % 2 ? 0.0 + sorted[half] : (0.0 + sorted[half - 1] + sorted[half]) / 2.0;
}

// The same median of k values in any order, without a full sort; reorders them. Only the
// middle values are put where sorting would put them, which is all sorted_median reads.
inline double select_median(double *v, std::size_t k) {
    const std::size_t half = k / 2;
    std::nth_element(v, v + half, v + k);
    if (k % 2 == 0 && k > 0) std::iter_swap(std::max_element(v, v + half), v + half - 1);
    return sorted_median(v, k);
}

// numpy's linear-interpolation quantile of sorted values (the default method, whose virtual
// index is (n - 1) q). At the top it interpolates the last value with itself, which keeps an
// infinite one NaN, as numpy does.
inline double sorted_quantile(const double *sorted, std::size_t n, double q) {
    const double virtual_index = static_cast<double>(n - 1) * q;
    if (virtual_index < 0.0) return sorted[0];
    double previous = std::floor(virtual_index);
    std::size_t lo = static_cast<std::size_t>(previous), hi = lo + 1;
    if (virtual_index >= static_cast<double>(n) - 1.0) {
        previous = -1.0;
        lo = hi = n - 1;
    }
    const double gamma = virtual_index - previous;
    const double a = sorted[lo], b = sorted[hi];
    const double diff = b - a;
    // numpy interpolates from the nearer end
    return gamma >= 0.5 ? b - diff * (1.0 - gamma) : a + diff * gamma;
}

// One level of the Haar wavelet transform with symmetric extension: an odd length repeats its
// last value. Terms are added in the order of the wavelet library's convolution.
inline void haar_step(const double *x, std::size_t n, std::vector<double> &approx,
                      std::vector<double> &detail) {
    constexpr double c = 0.70710678118654752440;
    const std::size_t half = (n + 1) / 2;
    approx.resize(half);
    detail.resize(half);
    for (std::size_t k = 0; k < half; ++k) {
        const double x0 = x[2 * k];
        const double x1 = 2 * k + 1 < n ? x[2 * k + 1] : x[n - 1];
        approx[k] = (0.0 + c * x1) + c * x0;
        detail[k] = (0.0 + -c * x1) + c * x0;
    }
}

// Shannon entropy of the frequencies of the distinct values, summed most frequent first, after
// normalising the frequencies by their own sum. Takes the k non-NaN values sorted and the
// number of NaN among them: NaN equals nothing, itself included, so each is a value of its own,
// seen once. A term depends only on its frequency, so equal frequencies need no further order.
inline double sorted_value_entropy(const double *sorted, std::size_t k, std::size_t nan_count,
                                   std::vector<double> &terms) {
    const std::size_t n = k + nan_count;
    terms.clear();
    bool repeated = false;
    for (std::size_t i = 0; i < k;) {
        std::size_t j = i + 1;
        while (j < k && sorted[j] == sorted[i]) ++j;
        terms.push_back(static_cast<double>(j - i));
        repeated |= j - i > 1;
        i = j;
    }
    terms.resize(terms.size() + nan_count, 1.0);
    if (repeated) std::sort(terms.begin(), terms.end(), std::greater<double>());
    for (double &p : terms) p /= static_cast<double>(n);
    const double total = pairwise_sum(terms.data(), terms.size());
    double last_p = std::numeric_limits<double>::quiet_NaN(), last_term = 0.0;
    for (double &p : terms) {
        if (p != last_p) {  // equal frequencies are adjacent: one logarithm each
            last_p = p;
            const double pk = p / total;
            last_term = pk > 0.0 ? -pk * std::log(pk) : 0.0;
        }
        p = last_term;
    }
    return pairwise_sum(terms.data(), terms.size());
}

// The NaN-skipping mean as numpy forms it: the pairwise sum with NaN counted as 0, over the
// number of other values (NaN when there is none). `zeroed` receives that copy when there is
// NaN to zero.
inline double nan_mean(const double *a, std::size_t n, std::size_t nan_count,
                       std::vector<double> &zeroed) {
    const double count = static_cast<double>(n - nan_count);
    if (nan_count == 0) return pairwise_sum(a, n) / count;
    zeroed.resize(n);
    for (std::size_t i = 0; i < n; ++i) zeroed[i] = std::isnan(a[i]) ? 0.0 : a[i];
    return pairwise_sum(zeroed.data(), n) / count;
}

// The NaN-skipping population variance about `mean` (nan_mean's), as numpy forms it.
inline double nan_variance(const double *a, std::size_t n, std::size_t nan_count, double mean,
                           std::vector<double> &scratch) {
    scratch.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::isnan(a[i]) ? 0.0 : a[i] - mean;
        scratch[i] = d * d;
    }
    return pairwise_sum(scratch.data(), n) / static_cast<double>(n - nan_count);
}

inline std::size_t crossings(const double *v, std::size_t n, double level) {
    std::size_t count = 0;
    for (std::size_t i = 1; i < n; ++i) count += (v[i] > level) != (v[i - 1] > level);
    return count;
}

// Least-squares line of the values against their positions: (slope, correlation). The
// correlation comes from the covariance matrix with divisor n, as the statistics library forms
// it. The slope is sum dx (y - y_0) / sum dx^2: the positions' offsets dx sum to zero, so any
// origin gives it, and the first value's keeps a level out of the products (a level cancels
// exactly in y - y_0) where the mean's would carry a huge value's share into every one of them.
// Products and sums are taken in extended precision, so the only roundings left are the final
// ones.
inline std::pair<double, double> regression(const double *y, std::size_t n) {
    const double x_mean = static_cast<double>(n - 1) / 2.0;  // exact, as the pairwise mean is
    const double y_mean = mean(y, n);
    long double sxx = 0.0L, sxy = 0.0L, syy = 0.0L, sxy_first = 0.0L;
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = static_cast<double>(i) - x_mean, dy = y[i] - y_mean;
        sxx += static_cast<long double>(dx) * dx;
        sxy += static_cast<long double>(dx) * dy;
        syy += static_cast<long double>(dy) * dy;
        sxy_first += dx * (static_cast<long double>(y[i]) - y[0]);
    }
    const double scale = 1.0 / static_cast<double>(n);
    const double ssxm = static_cast<double>(sxx) * scale;
    const double ssxym = static_cast<double>(sxy) * scale;
    const double ssym = static_cast<double>(syy) * scale;
    double r = 0.0;
    if (ssxm != 0.0 && ssym != 0.0) r = std::clamp(ssxym / std::sqrt(ssxm * ssym), -1.0, 1.0);
    return {static_cast<double>(sxy_first / sxx), r};
}

// The one-sided discrete Fourier transform, its real parts and its moduli. Values j and n - j
// share their cosine and negate their sine, so each sum runs over half the window, against
// tables of cosines and sines rounded once from extended precision and laid out contiguously
// per output k; four partial sums keep the loop short. Every coefficient but the first is taken
// from the offsets x_j - x_0: the cosines and sines of k > 0 sum to zero, so a level adds nothing
// to it, but their rounded values would not cancel it. At quarter turns the tables hold exact
// zeros and ones, so that a huge value there leaves no residue in the others' coefficient.
class RealDft {
  public:
    explicit RealDft(std::size_t n)
        : n_(n),
          pairs_(n > 0 ? (n - 1) / 2 : 0),
          cosines_(size() * pairs_),
          sines_(size() * pairs_),
          sums_(pairs_),
          differences_(pairs_) {
        const long double two_pi = 6.283185307179586476925286766559L;
        for (std::size_t k = 0; k < size(); ++k)
            for (std::size_t j = 1; j <= pairs_; ++j) {
                const std::size_t turn = k * j % n;
                double &c = cosines_[k * pairs_ + j - 1], &s = sines_[k * pairs_ + j - 1];
                if (4 * turn % n == 0) {
                    const std::size_t quarter = 4 * turn / n;
                    c = quarter == 0 ? 1.0 : quarter == 2 ? -1.0 : 0.0;
                    s = quarter == 1 ? 1.0 : quarter == 3 ? -1.0 : 0.0;
                    continue;
                }
                const long double angle =
                    two_pi * static_cast<long double>(turn) / static_cast<long double>(n);
                c = static_cast<double>(std::cos(angle));
                s = static_cast<double>(std::sin(angle));
            }
    }
    std::size_t size() const { return n_ / 2 + 1; }
    void real_parts(const double *x, double *out) {
        fold(x);
        for (std::size_t k = 0; k < size(); ++k) out[k] = real_part(x, k);
    }
    // |X_k|, the hypotenuse of the rounded real and imaginary parts, as numpy takes it
    void moduli(const double *x, double *out) {
        fold(x);
        for (std::size_t k = 0; k < size(); ++k)
            out[k] =
                std::hypot(real_part(x, k), dot(sines_.data() + k * pairs_, differences_.data()));
    }

  private:
    void fold(const double *x) {
        const double first = x[0];
        double total = first + (n_ % 2 ? 0.0 : x[n_ / 2]);
        double *sums = sums_.data(), *differences = differences_.data();
        for (std::size_t j = 1; j <= pairs_; ++j) {
            total += x[j] + x[n_ - j];
            sums[j - 1] = (x[j] - first) + (x[n_ - j] - first);
            differences[j - 1] = x[j] - x[n_ - j];
        }
        total_ = total;
    }
    // the offsets of the pairs, and for an even window that of its middle value, whose cosine
    // is (-1)^k; the first coefficient is the plain sum
    double real_part(const double *x, std::size_t k) const {
        if (k == 0) return total_;
        const double middle = n_ % 2 ? 0.0 : (x[n_ / 2] - x[0]) * (k % 2 ? -1.0 : 1.0);
        return middle + dot(cosines_.data() + k * pairs_, sums_.data());
    }
    double dot(const double *table, const double *values) const {
        double partial[4] = {0.0, 0.0, 0.0, 0.0};
        std::size_t j = 0;
        for (; j + 4 <= pairs_; j += 4)
            for (std::size_t lane = 0; lane < 4; ++lane)
                partial[lane] += table[j + lane] * values[j + lane];
        for (; j < pairs_; ++j) partial[0] += table[j] * values[j];
        return (partial[0] + partial[1]) + (partial[2] + partial[3]);
    }

    std::size_t n_, pairs_;
    std::vector<double> cosines_, sines_, sums_, differences_;
    double total_ = 0.0;
};

}  // namespace window_numeric
}  // namespace tse_kernels

// kernels/src/window_entropies.h
// The spectral and singular-value entropies of a window, in bits: the one-sided power
// spectrum of the mean-removed window (plain or Hann-tapered, density scaling), and the
// singular values of its delay embedding of order 3, each scaled to unit sum.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <unsupported/Eigen/FFT>
#include <vector>

#include "window_numeric.h"

namespace tse_kernels {
namespace window_entropies {

// Buffers and transform plans, kept by the caller from window to window.
struct Scratch {
    Scratch() { fft.SetFlag(Eigen::FFT<double>::HalfSpectrum); }
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> bins;
    std::vector<double> values, power, hann, embedding;
    double hann_scale = 0.0;  // 1 / (0.1 * sum of the squared taper)
};

// -sum p log2 p over shares that are not zero, the terms added as numpy adds them
inline double shannon_bits(std::vector<double> &shares) {
    for (double &p : shares) p = p == 0.0 ? 0.0 : p * std::log2(p);
    return -window_numeric::pairwise_sum(shares.data(), shares.size());
}

// The periodic Hann window of n values, formed as the signal library forms it: the cosine
// of n + 1 evenly spaced angles from -pi to pi, the last dropped.
inline void periodic_hann(std::size_t n, std::vector<double> &window) {
    const double pi = 3.14159265358979323846;
    const double step = (pi - -pi) / static_cast<double>(n);
    window.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        window[j] = 0.5 + 0.5 * std::cos(static_cast<double>(j) * step + -pi);
}

// Entropy of the one-sided power spectrum of (x - mean), tapered by `taper` when it is not
// null; `scale` is the density scaling 1 / (fs * sum of the squared taper). A window whose
// mean-removed values are all zero has no power to share and gives NaN.
inline double spectral_entropy(const double *x, std::size_t n, double mean, const double *taper,
                               double scale, Scratch &s) {
    s.values.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double centred = x[j] - mean;
        s.values[j] = taper ? taper[j] * centred : centred;
    }
    const std::size_t bins = n / 2 + 1;
    s.bins.resize(bins);
    s.fft.fwd(s.bins.data(), s.values.data(), static_cast<Eigen::Index>(n));
    s.power.resize(bins);
    // every bin but the zero frequency (and the Nyquist one of an even length) stands for two
    const std::size_t last_doubled = n % 2 ? bins : bins - 1;
    for (std::size_t k = 0; k < bins; ++k) {
        const double re = s.bins[k].real(), im = s.bins[k].imag();
        s.power[k] = (re * re + im * im) * scale;
        if (k >= 1 && k < last_doubled) s.power[k] *= 2.0;
    }
    const double total = window_numeric::pairwise_sum(s.power.data(), bins);
    for (double &p : s.power) p = p / total;
    return shannon_bits(s.power);
}

// The periodogram's entropy: the plain window, sampled at 2.
inline double periodogram_entropy(const double *x, std::size_t n, double mean, Scratch &s) {
    return spectral_entropy(x, n, mean, nullptr, 1.0 / (2.0 * static_cast<double>(n)), s);
}

// Welch's entropy: one Hann-tapered segment of the whole window, sampled at 0.1.
inline double welch_entropy(const double *x, std::size_t n, double mean, Scratch &s) {
    if (s.hann.size() != n) {
        periodic_hann(n, s.hann);
        s.power.resize(n);
        for (std::size_t j = 0; j < n; ++j) s.power[j] = s.hann[j] * s.hann[j];
        s.hann_scale = 1.0 / (0.1 * window_numeric::pairwise_sum(s.power.data(), n));
    }
    return spectral_entropy(x, n, mean, s.hann.data(), s.hann_scale, s);
}

namespace detail {

// Entropy of the singular values of the upper `Rows` x 3 triangle of the column-major m x 3
// matrix `a`, the values taken back to the scale 2^exponent. A total beyond the double range
// overflows as the per-call function's does; it is added from the first value on, as there.
template <int Rows>
double triangle_entropy(const double *a, std::size_t m, int exponent, std::vector<double> &shares) {
    using Triangle = Eigen::Matrix<double, Rows, 3>;
    // a square triangle needs no preconditioning QR
    using Svd = std::conditional_t<Rows == 3, Eigen::JacobiSVD<Triangle, Eigen::NoQRPreconditioner>,
                                   Eigen::JacobiSVD<Triangle>>;
    Triangle triangle;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 3; ++c) triangle(r, c) = c < r ? 0.0 : a[c * m + r];
    const Svd svd(triangle);
    const auto &values = svd.singularValues();
    shares.resize(Rows);
    double total = 0.0;
    for (int i = 0; i < Rows; ++i) {
        shares[i] = std::ldexp(values(i), exponent);
        total += shares[i];
    }
    for (double &p : shares) p = p / total;
    return shannon_bits(shares);
}

}  // namespace detail

// Entropy of the singular values of the delay vectors (x[j], x[j + 1], x[j + 2]), NaN for a
// window of zeros. The vectors of extreme values are scaled by a power of two (exact, and
// out of reach of overflow) and reduced to a triangle by Householder reflections, whose singular
// values the Jacobi method then finds to high relative accuracy.
inline double svd_entropy(const double *x, std::size_t n, Scratch &s) {
    std::vector<double> &embedding = s.embedding;
    constexpr std::size_t order = 3;
    const std::size_t m = n - order + 1;
    double largest = 0.0;
    for (std::size_t j = 0; j < n; ++j) largest = std::max(largest, std::fabs(x[j]));
    if (largest == 0.0) return std::numeric_limits<double>::quiet_NaN();
    // only near the ends of the double range could the squares overflow or underflow
    int exponent = 0;
    std::frexp(largest, &exponent);
    if (std::abs(exponent) < 500) exponent = 0;
    embedding.resize(m * order);  // column-major: column c holds x[c .. c + m)
    for (std::size_t c = 0; c < order; ++c)
        for (std::size_t j = 0; j < m; ++j)
            embedding[c * m + j] = exponent ? std::ldexp(x[j + c], -exponent) : x[j + c];
    double *a = embedding.data();
    for (std::size_t c = 0; c < order && c + 1 < m; ++c) {
        double *column = a + c * m;
        double norm2 = 0.0;
        for (std::size_t j = c; j < m; ++j) norm2 += column[j] * column[j];
        if (norm2 == 0.0) continue;
        const double alpha = column[c] > 0.0 ? -std::sqrt(norm2) : std::sqrt(norm2);
        column[c] -= alpha;  // column[c .. m) is now the reflection vector v
        const double vv = -2.0 * alpha * column[c];  // v.v, alpha and v[c] of opposite signs
        for (std::size_t other = c + 1; other < order; ++other) {
            double *target = a + other * m;
            double dot = 0.0;
            for (std::size_t j = c; j < m; ++j) dot += column[j] * target[j];
            const double factor = 2.0 * dot / vv;
            for (std::size_t j = c; j < m; ++j) target[j] -= factor * column[j];
        }
        column[c] = alpha;
    }
    // two delay vectors (a window of four) have two singular values
    return m == 2 ? detail::triangle_entropy<2>(a, m, exponent, s.values)
                  : detail::triangle_entropy<3>(a, m, exponent, s.values);
}

}  // namespace window_entropies
}  // namespace tse_kernels

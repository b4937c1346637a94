// kernels/src/fft_pow2.h
// In-place unnormalised inverse DFT of a power-of-two length, X[k] = sum_j x[j] e^{+2 pi i jk/n},
// holding only O(sqrt(n)) extra memory. Large transforms take the four-step route: n = n1 * n2,
// n2 column transforms of length n1, a twiddle, n1 row transforms of length n2, each small
// enough to stay in cache. The result is left in the four-step order; `inverse_fft_pow2`
// returns the position of bin k.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

#include "kernel_error.h"

namespace tse_kernels {

namespace detail {

using Complex = std::complex<double>;

// e^{+2 pi i m / n} for 0 <= m < n from two tables of about sqrt(n) entries each.
class Twiddles {
  public:
    explicit Twiddles(std::size_t n) : shift_(0) {
        while ((std::size_t{1} << (2 * shift_)) < n) ++shift_;
        const std::size_t low = std::size_t{1} << shift_, high = (n + low - 1) / low;
        const double step = 2.0 * 3.14159265358979323846 / static_cast<double>(n);
        low_.resize(low);
        high_.resize(high);
        for (std::size_t m = 0; m < low; ++m)
            low_[m] = std::polar(1.0, step * static_cast<double>(m));
        for (std::size_t m = 0; m < high; ++m)
            high_[m] = std::polar(1.0, step * static_cast<double>(m * low));
    }
    Complex operator()(std::size_t m) const {
        return high_[m >> shift_] * low_[m & ((std::size_t{1} << shift_) - 1)];
    }

  private:
    unsigned shift_;
    std::vector<Complex> low_, high_;
};

// Iterative radix-2 transform of one contiguous array of length n (a power of two), with the
// table w[m] = e^{+2 pi i m / n}, m < n / 2.
inline void small_inverse_fft(Complex *x, std::size_t n, const std::vector<Complex> &w) {
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len >> 1, stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            Complex *a = x + start, *b = a + half;
            for (std::size_t k = 0; k < half; ++k) {
                const Complex t = b[k] * w[k * stride];
                b[k] = a[k] - t;
                a[k] += t;
            }
        }
    }
}

inline std::vector<Complex> unit_roots(std::size_t n) {
    std::vector<Complex> w(n / 2);
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double>(n);
    for (std::size_t m = 0; m < w.size(); ++m)
        w[m] = std::polar(1.0, step * static_cast<double>(m));
    return w;
}

}  // namespace detail

// Where the four-step transform of length n leaves bin k: the bins of one residue of k modulo
// the column length sit together in one row.
class FourStepLayout {
  public:
    explicit FourStepLayout(std::size_t n) : n_(n), rows_(1) {
        if (n == 0 || (n & (n - 1)) != 0)
            throw KernelError("inverse_fft_pow2: length must be a power of two");
        while (rows_ * rows_ < n) rows_ <<= 1;
        cols_ = n / rows_;
    }
    std::size_t size() const { return n_; }
    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    // Position of bin k (0 <= k < n) in the transformed array.
    std::size_t position(std::size_t k) const { return (k % rows_) * cols_ + k / rows_; }

  private:
    std::size_t n_, rows_, cols_;
};

// Transforms data[0 .. n) in place (n a power of two); bin k ends at layout.position(k).
// `poll`, when set, runs now and then so that a caller can interrupt a long transform by
// throwing from it (the data are then left half transformed).
inline FourStepLayout inverse_fft_pow2(std::complex<double> *data, std::size_t n,
                                       const std::function<void()> &poll = {}) {
    using detail::Complex;
    const FourStepLayout layout(n);
    const std::size_t rows = layout.rows(), cols = layout.cols();
    // Element j = cols * j1 + j2 is row j1, column j2; bin k = k1 + rows * k2 ends at row k1,
    // column k2.
    const std::vector<Complex> column_roots = detail::unit_roots(rows),
                               row_roots = detail::unit_roots(cols);
    const detail::Twiddles twiddle(n);
    constexpr std::size_t kBlock = 8;  // adjacent columns moved together, a cache line or two
    std::vector<Complex> block(rows * kBlock);
    for (std::size_t c0 = 0; c0 < cols; c0 += kBlock) {
        if (poll && c0 % (64 * kBlock) == 0) poll();
        const std::size_t width = std::min(kBlock, cols - c0);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < width; ++c) block[c * rows + r] = data[r * cols + c0 + c];
        for (std::size_t c = 0; c < width; ++c) {
            Complex *column = &block[c * rows];
            if (rows > 1) detail::small_inverse_fft(column, rows, column_roots);
            for (std::size_t r = 1; r < rows; ++r) column[r] *= twiddle((c0 + c) * r);
        }
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < width; ++c) data[r * cols + c0 + c] = block[c * rows + r];
    }
    if (cols > 1)
        for (std::size_t r = 0; r < rows; ++r) {
            if (poll && r % 512 == 0) poll();
            detail::small_inverse_fft(data + r * cols, cols, row_roots);
        }
    return layout;
}

}  // namespace tse_kernels

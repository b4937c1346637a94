// kernels/src/window_covariance.h
// The sums of products of a centred window with itself at every lag, as the autocovariance
// needs them: in extended precision for short windows, where that costs least and leaves only
// the final rounding, and through a power-of-two Fourier transform for long ones, where the
// direct sums would cost O(n^2).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "fft_pow2.h"
#include "window_dependence.h"

namespace tse_kernels {
namespace window_covariance {

// Windows up to this length take the direct sums.
constexpr std::size_t kDirectLength = 128;

// Whether a window's sum of squares (lag 0) is one that the other path's double sums and
// transforms hold without overflow or underflow of its terms: otherwise their digits, or
// their NaN, are not ours to reproduce.
inline bool within_double_sums(long double sum_of_squares) {
    return sum_of_squares == 0.0L || (sum_of_squares >= 1e-290L && sum_of_squares <= 1e290L);
}

// The sums d[0] d[k] + d[1] d[k + 1] + ... of the centred window `d` for lags 0 <= k < n. Keeps
// its transform buffers from window to window; the windows of one batch share a length.
class LagProducts {
  public:
    // Takes the window; `d` must outlive the calls of operator() that follow.
    void reset(const double *d, std::size_t n) {
        d_ = d;
        n_ = n;
        if (n > kDirectLength) transform();
    }

    long double operator()(std::size_t lag) const {
        if (n_ <= kDirectLength) return window_dependence::lagged_dot(d_, n_, lag);
        return spectrum_[lag].real() / static_cast<double>(spectrum_.size());
    }

  private:
    // The circular products of the zero-padded window are the plain ones once the padding
    // holds the longest lag: |transform|^2 transformed back, over the length.
    void transform() {
        std::size_t size = 1;
        while (size < 2 * n_ - 1) size <<= 1;
        if (roots_.size() != size / 2) roots_ = detail::unit_roots(size);
        spectrum_.assign(size, 0.0);
        for (std::size_t i = 0; i < n_; ++i) spectrum_[i] = d_[i];
        detail::small_inverse_fft(spectrum_.data(), size, roots_);
        for (auto &bin : spectrum_) bin = std::norm(bin);
        detail::small_inverse_fft(spectrum_.data(), size, roots_);
    }

    const double *d_ = nullptr;
    std::size_t n_ = 0;
    std::vector<std::complex<double>> spectrum_, roots_;
};

}  // namespace window_covariance
}  // namespace tse_kernels

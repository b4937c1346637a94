// engine/include/tse/numeric/fft.h
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace tse::numeric {

// Discrete Fourier transform X_k = sum_t x_t exp(-2 pi i k t / n) of any length: mixed-radix
// passes when the prime factors are small, Bluestein's chirp transform otherwise. Plans of
// recent lengths are kept, so repeating a length skips the set-up.
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>> &x);

// The inverse, x_t = (1/n) sum_k X_k exp(+2 pi i k t / n).
std::vector<std::complex<double>> inverse_dft(const std::vector<std::complex<double>> &x);

// Bins 0 .. length/2 of the transform of the real values x, zero-padded to `length`
// (at least x.size()); about half the work of the complex transform.
std::vector<std::complex<double>> real_dft(const std::vector<double> &x, std::size_t length);

// The `length` real values whose transform has bins 0 .. length/2 `bins` (Hermitian beyond),
// scaled by 1/length; the imaginary parts of bin 0 and of bin length/2 are ignored.
std::vector<double> inverse_real_dft(const std::vector<std::complex<double>> &bins,
                                     std::size_t length);

// The orthonormal DCT-II, y_k = s_k sum_t x_t cos(pi k (2t + 1) / 2n) with s_0 = sqrt(1/n) and
// s_k = sqrt(2/n) otherwise.
std::vector<double> orthonormal_dct(const std::vector<double> &x);

// The smallest 2^a 3^b 5^c at least n (1 for n = 0): the lengths the transform does fastest,
// for padding a convolution.
std::size_t fast_length(std::size_t n);

}  // namespace tse::numeric

// engine/include/tse/numeric/fft.h
#pragma once

#include <complex>
#include <vector>

namespace tse::numeric {

// Discrete Fourier transform X_k = sum_t x_t exp(-2 pi i k t / n) of any length: radix-2
// for powers of two, mixed radix for other products of 2, 3, 5 and 7, Bluestein's chirp
// transform otherwise.
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>> &x);

}  // namespace tse::numeric

// kernels/tests/fft_pow2_test.cc
#include "fft_pow2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <vector>

using Complex = std::complex<double>;

// Checks the unscaled inverse transform, the sum of x[j] exp(+2 pi i j k / n) without a factor 1 /
// n.
TEST(InverseFftPow2, MatchesTheDirectSumsAtEveryLength) {
    std::mt19937_64 rng(5);
    std::normal_distribution<double> normal(0.0, 1.0);
    // square and oblong four-step shapes, and the lengths with a single row or column
    for (std::size_t n : {1, 2, 4, 8, 32, 128, 2048}) {
        SCOPED_TRACE(n);
        std::vector<Complex> x(n);
        for (Complex &v : x) v = {normal(rng), normal(rng)};
        // The transform overwrites its argument, so x stays as input for the direct sums. Bin k is
        // read through layout.position(k), not at index k.
        std::vector<Complex> data = x;
        const auto layout = tse_kernels::inverse_fft_pow2(data.data(), n);
        // No bin can exceed the sum of the magnitudes, which makes it the scale for the rounding
        // allowance.
        double scale = 0.0;
        for (const Complex &v : x) scale += std::abs(v);
        for (std::size_t k = 0; k < n; ++k) {
            Complex expected = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                expected += x[j] * std::polar(1.0, 2.0 * 3.14159265358979323846 *
                                                       static_cast<double>((j * k) % n) / n);
            ASSERT_LT(std::abs(data[layout.position(k)] - expected), 1e-14 * scale) << "bin " << k;
        }
    }
}

// 12 is not a power of two, and 0 is no length at all.
TEST(InverseFftPow2, RefusesOtherLengths) {
    std::vector<Complex> x(12);
    EXPECT_THROW(tse_kernels::inverse_fft_pow2(x.data(), 12), std::invalid_argument);
    EXPECT_THROW(tse_kernels::inverse_fft_pow2(x.data(), 0), std::invalid_argument);
}

// engine/tests/numeric/fft_test.cc
#include "tse/numeric/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

#include "tse/core/error.h"

namespace {

using Complex = std::complex<double>;
using tse::numeric::dft;

// Holds the fast transforms to slow sums written straight from their definitions. Seeded normal
// noise feeds each length, so a failure repeats with the same data; DirectBins supplies the
// reference for the complex transform, which in turn is the reference for the real one. Round
// trips through the inverses check the scaling as well as the bins. The cosine transform and the
// fast-length search have brute-force references of their own, and a last test runs transforms
// from several threads and demands the serial results.
std::vector<Complex> noise(std::size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<Complex> x(n);
    for (auto &v : x) v = {normal(rng), normal(rng)};
    return x;
}

// Bins of the transform by the definition, in long double.
struct DirectBins {
    // Held by reference, so the input vector must outlive this object and stay unchanged while
    // bins are read.
    const std::vector<Complex> &x;
    std::vector<long double> cosines, sines;  // of 2 pi j / n

    // One turn of cosines and sines is tabulated once, so a bin costs n multiply-adds and no
    // trigonometry.
    explicit DirectBins(const std::vector<Complex> &values) : x(values) {
        const std::size_t n = x.size();
        for (std::size_t j = 0; j < n; ++j) {
            const long double angle = 2.0L * M_PIl * static_cast<long double>(j) / n;
            cosines.push_back(std::cos(angle)), sines.push_back(std::sin(angle));
        }
    }
    // Multiplies the input by exp(-2 pi i k t / n), the forward sign, and sums without dividing by
    // n. The table index j is k t mod n, advanced by adding k and reducing: for n = 8 and k = 3 it
    // runs 0, 3, 6, 1, 4. The product k t is thus not formed, and the angle stays within the
    // tabulated turn.
    Complex operator()(std::size_t k) const {
        long double re = 0, im = 0;
        for (std::size_t t = 0, j = 0; t < x.size(); ++t, j = (j + k) % x.size()) {
            re += x[t].real() * cosines[j] + x[t].imag() * sines[j];
            im += x[t].imag() * cosines[j] - x[t].real() * sines[j];
        }
        return {static_cast<double>(re), static_cast<double>(im)};
    }
};

// The bins to check: all of them for short lengths, a spread of them for long ones.
std::vector<std::size_t> bins_to_check(std::size_t n) {
    std::vector<std::size_t> ks;
    // A direct bin costs O(n), so checking all bins is quadratic. For n = 1000 the step is 16,
    // giving bins 0, 16, ..., 992.
    const std::size_t step = n <= 128 ? 1 : n / 61;
    for (std::size_t k = 0; k < n; k += step) ks.push_back(k);
    // The stride may miss the last bin, so it is added; at step 1 it is merely checked twice.
    if (n > 1) ks.push_back(n - 1);
    return ks;
}

// Powers of two, smooth composites, small primes passed directly, primes above the direct
// limit (Bluestein), and lengths long enough for the cache-blocked split, one of them with a
// factor 7 in its blocks.
const std::size_t kLengths[] = {1,     2,     3,     5,     8,      12,    17,   49,
                                64,    97,    100,   127,   388,    1000,  1009, 2310,
                                32768, 40000, 65537, 98304, 100003, 229376};

TEST(Dft, MatchesTheDefinitionAndInvertsForEveryLength) {
    for (std::size_t n : kLengths) {
        const auto x = noise(n, 3);
        const auto fast = dft(x);
        ASSERT_EQ(fast.size(), n);
        const DirectBins direct(x);
        // Unnormalised bins of unit noise grow like sqrt(n), and the bound grows with them: for n
        // = 40000 it is 8e-12 * 200 = 1.6e-9.
        for (std::size_t k : bins_to_check(n))
            EXPECT_LT(std::abs(fast[k] - direct(k)), 1e-12 * std::sqrt(double(n)) * 8)
                << "n=" << n << " k=" << k;
        // Comparing with x directly requires the inverse to include the factor 1/n.
        const auto back = tse::numeric::inverse_dft(fast);
        double worst = 0;
        for (std::size_t t = 0; t < n; ++t) worst = std::max(worst, std::abs(back[t] - x[t]));
        EXPECT_LT(worst, 1e-13) << "n=" << n;
    }
}

TEST(RealDft, MatchesTheComplexTransformPaddedAndInverts) {
    for (std::size_t n : kLengths) {
        const auto z = noise(n, 5);
        std::vector<double> x(n);
        for (std::size_t t = 0; t < n; ++t) x[t] = z[t].real();
        // Unpadded, and zero-padded to an odd and to an even length.
        for (std::size_t length : {n, 2 * n + 1, 2 * n + 2}) {
            // The elements start at zero, so copying x over the front leaves the zero padding in
            // place.
            std::vector<Complex> padded(length);
            std::copy(x.begin(), x.end(), padded.begin());
            const auto full = dft(padded);
            auto bins = tse::numeric::real_dft(x, length);
            // A real series has conjugate-symmetric bins, so the first half suffices: 3 bins for
            // length 5 and 4 for length 6.
            ASSERT_EQ(bins.size(), length / 2 + 1);
            double worst = 0;
            for (std::size_t k = 0; k < bins.size(); ++k)
                worst = std::max(worst, std::abs(bins[k] - full[k]));
            EXPECT_LT(worst, 1e-11 * std::sqrt(double(length))) << "n=" << n << " L=" << length;
            // The inverse ignores the imaginary parts a real series cannot have.
            bins[0] += Complex(0, 7);
            // An even length has a last bin at half the sampling rate, which is real for a real
            // series. For an odd length the last bin is an ordinary complex one, as bin 2 of
            // length 5, and changing it would change the series.
            if (length % 2 == 0) bins.back() += Complex(0, 7);
            const auto back = tse::numeric::inverse_real_dft(bins, length);
            ASSERT_EQ(back.size(), length);
            worst = 0;
            for (std::size_t t = 0; t < length; ++t)
                worst = std::max(worst, std::abs(back[t] - (t < n ? x[t] : 0.0)));
            EXPECT_LT(worst, 1e-13) << "n=" << n << " L=" << length;
        }
    }
    // A transform length of 1 would cut off the second value, and the next call offers one bin
    // where length 4 needs 3. Both must be refused.
    EXPECT_THROW(tse::numeric::real_dft({1.0, 2.0}, 1), tse::EngineException);
    EXPECT_THROW(tse::numeric::inverse_real_dft({1.0}, 4), tse::EngineException);
}

TEST(OrthonormalDct, MatchesTheDefinition) {
    // Length 0 must give an empty result; the loops below then have nothing to compare.
    for (std::size_t n : {0u, 1u, 2u, 3u, 8u, 15u, 100u, 1009u}) {
        const auto z = noise(n, 7);
        std::vector<double> x(n);
        for (std::size_t t = 0; t < n; ++t) x[t] = z[t].real();
        const auto y = tse::numeric::orthonormal_dct(x);
        ASSERT_EQ(y.size(), n);
        for (std::size_t k = 0; k < n; ++k) {
            long double sum = 0;
            for (std::size_t t = 0; t < n; ++t)
                sum += x[t] * std::cos(M_PIl * k * (2 * t + 1) / (2.0L * n));
            // The first row has squared norm n and the others n/2, so these factors give the rows
            // unit length. A constant series of four ones has y[0] = 4 * sqrt(1/4) = 2.
            const double scale = std::sqrt((k == 0 ? 1.0 : 2.0) / double(n));
            EXPECT_NEAR(y[k], static_cast<double>(sum) * scale, 1e-12) << "n=" << n << " k=" << k;
        }
    }
}

TEST(FastLength, IsTheNextProductOfTwosThreesAndFives) {
    // Divides out the factors 2, 3 and 5 and asks whether 1 remains. The argument must be
    // positive, since zero would stay divisible by 2 and loop for ever.
    auto smooth = [](std::size_t m) {
        for (std::size_t p : {2, 3, 5})
            while (m % p == 0) m /= p;
        return m == 1;
    };
    for (std::size_t n : {0u, 1u, 7u, 11u, 13u, 17u, 97u, 1025u, 1999999u, 1048577u}) {
        // Raising 0 to 1 keeps the search within that precondition. From there it counts upward: 7
        // gives 8, 13 gives 15 and 1025 gives 1080.
        std::size_t expected = std::max<std::size_t>(n, 1);
        while (!smooth(expected)) ++expected;
        EXPECT_EQ(tse::numeric::fast_length(n), expected) << n;
    }
}

TEST(Dft, ThreadsSharingPlansGetTheSerialResults) {
    // Lengths are repeated so that different threads ask for the same one at about the same time.
    const std::size_t lengths[] = {4096, 1009, 40000, 1009, 4096, 40000};
    // The result vector has its full size before the threads start, so each thread assigns its own
    // element and the outer vector is not reallocated under them.
    std::vector<std::vector<Complex>> inputs, expected, got(std::size(lengths));
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        inputs.push_back(noise(lengths[i], unsigned(i)));
        expected.push_back(dft(inputs.back()));
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(lengths); ++i)
        threads.emplace_back([&, i] {
            for (int repeat = 0; repeat < 5; ++repeat) got[i] = dft(inputs[i]);
        });
    // Joining first makes the results visible here and keeps the captured locals alive while
    // threads use them.
    for (auto &t : threads) t.join();
    // Exact equality is meant: running in parallel must not alter even the rounding.
    for (std::size_t i = 0; i < std::size(lengths); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

}  // namespace

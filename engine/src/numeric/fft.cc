// engine/src/numeric/fft.cc
#include "tse/numeric/fft.h"

#include <cmath>

namespace tse::numeric {

namespace {

using Complex = std::complex<double>;

bool is_power_of_two(size_t n) { return n > 0 && (n & (n - 1)) == 0; }

// a * b without the NaN/inf recovery of std::complex's operator*, which is slow here and
// never needed: the inputs are finite or already NaN.
inline Complex times(const Complex &a, const Complex &b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// In-place iterative radix-2 transform; `sign` -1 forward, +1 inverse (unscaled). The twiddle
// factors are computed once per call, not per butterfly.
void radix2(std::vector<Complex> &a, int sign) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    std::vector<Complex> twiddle(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        const double angle = sign * 2.0 * M_PI * static_cast<double>(k) / static_cast<double>(n);
        twiddle[k] = Complex(std::cos(angle), std::sin(angle));
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const size_t half = len / 2, stride = n / len;
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < half; ++k) {
                const Complex u = a[i + k], v = times(a[i + k + half], twiddle[k * stride]);
                a[i + k] = u + v;
                a[i + k + half] = u - v;
            }
        }
    }
}

}  // namespace

std::vector<Complex> dft(const std::vector<Complex> &x) {
    const size_t n = x.size();
    if (n <= 1) return x;
    if (is_power_of_two(n)) {
        std::vector<Complex> out = x;
        radix2(out, -1);
        return out;
    }
    // Bluestein: X_k = conj(w_k) * sum_t (x_t conj(w_t)) w_{k-t}, with w_t = exp(i pi t^2 / n).
    size_t m = 1;
    while (m < 2 * n - 1) m <<= 1;
    std::vector<Complex> chirp(n);
    for (size_t t = 0; t < n; ++t) {
        // t^2 mod 2n keeps the angle accurate for large t.
        unsigned long long t2 = (static_cast<unsigned long long>(t) * t) % (2ULL * n);
        double angle = M_PI * static_cast<double>(t2) / static_cast<double>(n);
        chirp[t] = Complex(std::cos(angle), std::sin(angle));
    }
    std::vector<Complex> a(m), b(m);
    for (size_t t = 0; t < n; ++t) a[t] = times(x[t], std::conj(chirp[t]));
    b[0] = chirp[0];
    for (size_t t = 1; t < n; ++t) b[t] = b[m - t] = chirp[t];
    radix2(a, -1);
    radix2(b, -1);
    for (size_t i = 0; i < m; ++i) a[i] = times(a[i], b[i]);
    radix2(a, +1);
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = times(a[k], std::conj(chirp[k])) / static_cast<double>(m);
    return out;
}

}  // namespace tse::numeric

// engine/src/numeric/fft.cc
#include "tse/numeric/fft.h"

#include <cmath>

namespace tse::numeric {

namespace {

using Complex = std::complex<double>;

bool is_power_of_two(size_t n) { return n > 0 && (n & (n - 1)) == 0; }

// In-place iterative radix-2 transform; `sign` -1 forward, +1 inverse (unscaled).
void radix2(std::vector<Complex> &a, int sign) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    std::vector<Complex> twiddle;
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = sign * 2.0 * M_PI / static_cast<double>(len);
        // Each stage's factors once, not once per butterfly.
        twiddle.resize(len / 2);
        for (size_t k = 0; k < len / 2; ++k)
            twiddle[k] = Complex(std::cos(angle * static_cast<double>(k)),
                                 std::sin(angle * static_cast<double>(k)));
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex w = twiddle[k];
                Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The smallest of 2, 3, 5 and 7 that divides n, or 0.
size_t small_factor(size_t n) {
    for (size_t p : {2, 3, 5, 7})
        if (n % p == 0) return p;
    return 0;
}

// Whether n is a product of 2, 3, 5 and 7 only.
bool is_smooth(size_t n) {
    while (n > 1) {
        const size_t p = small_factor(n);
        if (p == 0) return false;
        n /= p;
    }
    return true;
}

// Recursive mixed-radix Cooley-Tukey for lengths made of 2, 3, 5 and 7: the transform of the
// n values in[0], in[stride], ... into out[0..n). `roots` holds exp(-2 pi i j / N) for the
// top length N, and `step` = N / n picks this length's roots out of it.
void mixed_radix(const Complex *in, size_t stride, Complex *out, size_t n,
                 const std::vector<Complex> &roots, size_t step) {
    if (n == 1) {
        out[0] = in[0];
        return;
    }
    const size_t p = small_factor(n), m = n / p;
    for (size_t r = 0; r < p; ++r)
        mixed_radix(in + r * stride, stride * p, out + r * m, m, roots, step * p);
    Complex y[7], z[7];
    for (size_t k = 0; k < m; ++k) {
        for (size_t r = 0; r < p; ++r) y[r] = out[r * m + k];
        for (size_t q = 0; q < p; ++q) {
            const size_t index = k + q * m;
            Complex sum = y[0];
            for (size_t r = 1; r < p; ++r) {
                const Complex &w = roots[(r * index % n) * step];
                sum += Complex(y[r].real() * w.real() - y[r].imag() * w.imag(),
                               y[r].real() * w.imag() + y[r].imag() * w.real());
            }
            z[q] = sum;
        }
        for (size_t q = 0; q < p; ++q) out[k + q * m] = z[q];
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
    if (is_smooth(n)) {
        std::vector<Complex> roots(n), out(n);
        for (size_t j = 0; j < n; ++j) {
            const double angle = -2.0 * M_PI * static_cast<double>(j) / static_cast<double>(n);
            roots[j] = Complex(std::cos(angle), std::sin(angle));
        }
        mixed_radix(x.data(), 1, out.data(), n, roots, 1);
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
    for (size_t t = 0; t < n; ++t) a[t] = x[t] * std::conj(chirp[t]);
    b[0] = chirp[0];
    for (size_t t = 1; t < n; ++t) b[t] = b[m - t] = chirp[t];
    radix2(a, -1);
    radix2(b, -1);
    for (size_t i = 0; i < m; ++i) a[i] *= b[i];
    radix2(a, +1);
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = a[k] * std::conj(chirp[k]) / static_cast<double>(m);
    return out;
}

}  // namespace tse::numeric

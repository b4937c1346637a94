// engine/src/numeric/fft_plan.cc
#include "fft_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tse/core/huge_pages.h"
#include "tse/numeric/fft.h"

namespace tse::numeric {

namespace {

// Prime factors above this go through Bluestein: a direct pass costs about p operations per
// value, more than the three transforms of twice the length the convolution needs.
constexpr std::size_t kLargestDirectPrime = 100;
// From this length on, passes over the whole array would leave the cache: split instead.
constexpr std::size_t kSplitFrom = std::size_t{1} << 15;
// About how many values a batch of the split transform holds.
constexpr std::size_t kBatchValues = 16384;

// The prime factors of n in increasing order.
std::vector<std::size_t> prime_factors(std::size_t n) {
    std::vector<std::size_t> primes;
    for (std::size_t p = 2; p * p <= n; p += (p == 2 ? 1 : 2))
        while (n % p == 0) primes.push_back(p), n /= p;
    if (n > 1) primes.push_back(n);
    return primes;
}

// a * w forward, a * conj(w) inverse: written out, since std::complex's product checks for
// infinities on every call.
template <bool Inverse>
inline Complex twiddle(Complex a, Complex w) {
    const double ar = a.real(), ai = a.imag(), wr = w.real(), wi = Inverse ? -w.imag() : w.imag();
    return {ar * wr - ai * wi, ar * wi + ai * wr};
}

// One decimation-in-frequency pass with self-sorting (Stockham) indexing. With s the stride of
// the subtransforms so far and mp = m / p, it maps
//   x[j + s (u + mp r)], r < p   to   y[j + s (q + p u)] = w_m^{uq} sum_r x[...] w_p^{rq},
// for j < s and u < mp. The inner loop runs over j: contiguous, with the factors fixed.
struct Pass {
    std::size_t s, mp;
    const Complex *w;  // w_m^{uq} at w[u (p - 1) + q - 1]
    const Complex *x;
    Complex *y;
};

// A complex value in one 128-bit register (a GCC and Clang vector extension), so that sums and
// products work on both parts at once.
using Lanes = double __attribute__((vector_size(16)));

inline Lanes load(const Complex *p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(Complex *p, Lanes v) { std::memcpy(static_cast<void *>(p), &v, sizeof v); }

// v * -i forward, v * i inverse.
template <bool Inverse>
inline Lanes quarter(Lanes v) {
    return Inverse ? Lanes{-v[1], v[0]} : Lanes{v[1], -v[0]};
}

// A factor w (conj(w) for the inverse) as v * w = v * re + swap(v) * im.
struct Factor {
    Lanes re, im;
};

template <bool Inverse>
inline Factor factor(Complex w) {
    const double wi = Inverse ? -w.imag() : w.imag();
    return {Lanes{w.real(), w.real()}, Lanes{-wi, wi}};
}

inline Lanes operator*(Lanes v, const Factor &f) { return v * f.re + Lanes{v[1], v[0]} * f.im; }

// Stores v, turned by the factor when the block has one.
template <bool Twiddled>
inline void put(Complex *p, Lanes v, const Factor &f) {
    store(p, Twiddled ? v * f : v);
}

template <bool Inverse, bool Twiddled>
void radix2(const Pass &p, std::size_t u) {
    const std::size_t s = p.s, l = s * p.mp;
    const Complex *x = p.x + s * u;
    Complex *y = p.y + 2 * s * u;
    const Factor w = factor<Inverse>(Twiddled ? p.w[u] : 1.0);
    for (std::size_t j = 0; j < s; ++j) {
        const Lanes a = load(x + j), b = load(x + j + l);
        store(y + j, a + b);
        put<Twiddled>(y + j + s, a - b, w);
    }
}

template <bool Inverse, bool Twiddled>
void radix3(const Pass &p, std::size_t u) {
    constexpr double kSin = 0.86602540378443864676;  // sin(2 pi / 3)
    const std::size_t s = p.s, l = s * p.mp;
    const Complex *x = p.x + s * u;
    Complex *y = p.y + 3 * s * u;
    const Factor w1 = factor<Inverse>(Twiddled ? p.w[2 * u] : 1.0),
                 w2 = factor<Inverse>(Twiddled ? p.w[2 * u + 1] : 1.0);
    for (std::size_t j = 0; j < s; ++j) {
        const Lanes x0 = load(x + j), x1 = load(x + j + l), x2 = load(x + j + 2 * l);
        const Lanes sum = x1 + x2, mid = x0 - 0.5 * sum, turn = kSin * quarter<Inverse>(x1 - x2);
        store(y + j, x0 + sum);
        put<Twiddled>(y + j + s, mid + turn, w1);
        put<Twiddled>(y + j + 2 * s, mid - turn, w2);
    }
}

template <bool Inverse, bool Twiddled>
void radix4(const Pass &p, std::size_t u) {
    const std::size_t s = p.s, l = s * p.mp;
    const Complex *x = p.x + s * u;
    Complex *y = p.y + 4 * s * u;
    const Complex *f = p.w + 3 * u;
    const Factor w1 = factor<Inverse>(Twiddled ? f[0] : 1.0),
                 w2 = factor<Inverse>(Twiddled ? f[1] : 1.0),
                 w3 = factor<Inverse>(Twiddled ? f[2] : 1.0);
    for (std::size_t j = 0; j < s; ++j) {
        const Lanes x0 = load(x + j), x1 = load(x + j + l), x2 = load(x + j + 2 * l),
                    x3 = load(x + j + 3 * l);
        const Lanes t0 = x0 + x2, t1 = x0 - x2, t2 = x1 + x3, t3 = quarter<Inverse>(x1 - x3);
        store(y + j, t0 + t2);
        put<Twiddled>(y + j + s, t1 + t3, w1);
        put<Twiddled>(y + j + 2 * s, t0 - t2, w2);
        put<Twiddled>(y + j + 3 * s, t1 - t3, w3);
    }
}

template <bool Inverse, bool Twiddled>
void radix5(const Pass &p, std::size_t u) {
    constexpr double kC1 = 0.30901699437494742410, kC2 = -0.80901699437494742410;  // cos 2pi k/5
    constexpr double kS1 = 0.95105651629515357212, kS2 = 0.58778525229247312917;   // sin 2pi k/5
    const std::size_t s = p.s, l = s * p.mp;
    const Complex *x = p.x + s * u;
    Complex *y = p.y + 5 * s * u;
    const Complex *f = p.w + 4 * u;
    const Factor w1 = factor<Inverse>(Twiddled ? f[0] : 1.0),
                 w2 = factor<Inverse>(Twiddled ? f[1] : 1.0),
                 w3 = factor<Inverse>(Twiddled ? f[2] : 1.0),
                 w4 = factor<Inverse>(Twiddled ? f[3] : 1.0);
    for (std::size_t j = 0; j < s; ++j) {
        const Lanes x0 = load(x + j), x1 = load(x + j + l), x2 = load(x + j + 2 * l),
                    x3 = load(x + j + 3 * l), x4 = load(x + j + 4 * l);
        const Lanes t1 = x1 + x4, t2 = x2 + x3, t3 = x1 - x4, t4 = x2 - x3;
        const Lanes a1 = x0 + kC1 * t1 + kC2 * t2, a2 = x0 + kC2 * t1 + kC1 * t2;
        const Lanes b1 = quarter<Inverse>(kS1 * t3 + kS2 * t4),
                    b2 = quarter<Inverse>(kS2 * t3 - kS1 * t4);
        store(y + j, x0 + t1 + t2);
        put<Twiddled>(y + j + s, a1 + b1, w1);
        put<Twiddled>(y + j + 2 * s, a2 + b2, w2);
        put<Twiddled>(y + j + 3 * s, a2 - b2, w3);
        put<Twiddled>(y + j + 4 * s, a1 - b1, w4);
    }
}

// A pass: its first block needs no factors (w^0 = 1), the later ones do.
template <void (*First)(const Pass &, std::size_t), void (*Later)(const Pass &, std::size_t)>
void run_pass(const Pass &p) {
    First(p, 0);
    for (std::size_t u = 1; u < p.mp; ++u) Later(p, u);
}

// Any odd prime p: the sums over r and p - r share their cosines and sines, so each pair of
// outputs costs (p - 1) / 2 complex multiply-adds of each kind. roots[k] = w_p^k.
template <bool Inverse>
void radix_any(const Pass &p, std::size_t radix, const Complex *roots) {
    const std::size_t s = p.s, l = s * p.mp, half = (radix - 1) / 2;
    std::vector<Complex> plus(half + 1), minus(half + 1), out(radix);
    for (std::size_t u = 0; u < p.mp; ++u) {
        const Complex *x = p.x + s * u;
        Complex *y = p.y + radix * s * u;
        const Complex *w = p.w + (radix - 1) * u;
        for (std::size_t j = 0; j < s; ++j) {
            const Complex x0 = x[j];
            Complex total = x0;
            for (std::size_t r = 1; r <= half; ++r) {
                const Complex a = x[j + r * l], b = x[j + (radix - r) * l];
                plus[r] = a + b, minus[r] = a - b;
                total += plus[r];
            }
            out[0] = total;
            for (std::size_t q = 1; q <= half; ++q) {
                Complex even = x0, odd = 0.0;
                for (std::size_t r = 1, k = q; r <= half; ++r, k = (k + q) % radix) {
                    even += plus[r] * roots[k].real();
                    odd -= minus[r] * roots[k].imag();  // sin(2 pi k / p) = -Im w_p^k
                }
                const Complex turn =
                    Inverse ? Complex(-odd.imag(), odd.real()) : Complex(odd.imag(), -odd.real());
                out[q] = even + turn, out[radix - q] = even - turn;
            }
            y[j] = out[0];
            for (std::size_t q = 1; q < radix; ++q)
                y[j + q * s] = u == 0 ? out[q] : twiddle<Inverse>(out[q], w[q - 1]);
        }
    }
}

}  // namespace

UnitRoots::UnitRoots(std::size_t n) {
    shift_ = 0;
    while ((std::size_t{1} << (2 * shift_)) < n) ++shift_;
    const std::size_t fine = std::size_t{1} << shift_;
    mask_ = fine - 1;
    const double step = -2.0 * M_PI / static_cast<double>(n);
    fine_.resize(fine);
    for (std::size_t k = 0; k < fine; ++k)
        fine_[k] = std::polar(1.0, step * static_cast<double>(k));
    coarse_.resize((n >> shift_) + 1);
    for (std::size_t k = 0; k < coarse_.size(); ++k)
        coarse_[k] = std::polar(1.0, step * static_cast<double>(k << shift_));
}

struct FftPlan::Split {
    FftPlan columns, rows;  // of lengths n1 and n2, n = n1 n2
    UnitRoots roots;        // of n
};

struct FftPlan::Chirp {
    std::shared_ptr<const FftPlan> inner;  // of a fast length of at least 2n - 1
    std::vector<Complex> factors;          // exp(-i pi t^2 / n)
    std::vector<Complex> kernel;           // the transform of conj(factors), wrapped, / length
};

FftPlan::FftPlan(std::size_t n) : n_(n) {
    const auto primes = prime_factors(n);
    if (!primes.empty() && primes.back() > kLargestDirectPrime) {
        const std::size_t m = fast_length(2 * n - 1);
        auto chirp = std::make_shared<Chirp>();
        chirp->inner = cached_plan<FftPlan>(m);
        const UnitRoots roots(2 * n);
        chirp->factors.resize(n);
        for (std::size_t t = 0; t < n; ++t)  // t^2 mod 2n keeps the angle exact for large t
            chirp->factors[t] = roots(
                static_cast<std::size_t>(static_cast<unsigned long long>(t) * t % (2ULL * n)));
        chirp->kernel.assign(m, 0.0);
        chirp->kernel[0] = 1.0 / static_cast<double>(m);
        for (std::size_t t = 1; t < n; ++t)
            chirp->kernel[t] = chirp->kernel[m - t] =
                std::conj(chirp->factors[t]) / static_cast<double>(m);
        chirp->inner->execute(chirp->kernel.data(), chirp->kernel.data(), false);
        chirp_ = std::move(chirp);
    } else if (n >= kSplitFrom) {
        // n1 near sqrt(n), taking the large primes first.
        std::size_t n1 = 1;
        for (auto p = primes.rbegin(); p != primes.rend(); ++p)
            if (n1 * *p <= n / (n1 * *p)) n1 *= *p;
        split_ = std::make_shared<Split>(
            Split{FftPlan(n1, Passes{}), FftPlan(n / n1, Passes{}), UnitRoots(n)});
    } else {
        *this = FftPlan(n, Passes{});
    }
}

FftPlan::FftPlan(std::size_t n, Passes) : n_(n) {
    // Radix 4 while it divides, then the primes in increasing order.
    std::vector<std::size_t> radices;
    const auto primes = prime_factors(n);
    const auto twos = static_cast<std::size_t>(std::count(primes.begin(), primes.end(), 2));
    radices.insert(radices.end(), twos / 2, 4);
    radices.insert(radices.end(), primes.begin() + static_cast<std::ptrdiff_t>(twos / 2 * 2),
                   primes.end());
    const UnitRoots roots(n);
    std::size_t stride = 1, length = n;
    for (std::size_t p : radices) {
        stages_.push_back({p, stride, length, twiddles_.size()});
        const std::size_t mp = length / p;
        for (std::size_t u = 0; u < mp; ++u)
            for (std::size_t q = 1; q < p; ++q) twiddles_.push_back(roots(stride * u * q));
        if (p > 5)
            for (std::size_t k = 0; k < p; ++k) twiddles_.push_back(roots(n / p * k));
        stride *= p, length = mp;
    }
}

std::size_t FftPlan::footprint() const {
    std::size_t bytes = twiddles_.size() * sizeof(Complex);
    if (split_)
        bytes += split_->columns.footprint() + split_->rows.footprint() + split_->roots.footprint();
    if (chirp_) bytes += (chirp_->factors.size() + chirp_->kernel.size()) * sizeof(Complex);
    return bytes;
}

void FftPlan::execute(const Complex *in, Complex *out, bool inverse) const {
    if (n_ == 0) return;
    if (chirp_) {
        inverse ? bluestein<true>(in, out) : bluestein<false>(in, out);
    } else if (split_) {
        inverse ? split<true>(in, out) : split<false>(in, out);
    } else {
        const ComplexBuffer work = complex_buffer(n_);
        inverse ? passes<true>(in, out, work.get(), 1) : passes<false>(in, out, work.get(), 1);
    }
}

template <bool Inverse>
void FftPlan::passes(const Complex *in, Complex *out, Complex *work, std::size_t batch) const {
    const std::size_t count = stages_.size(), total = n_ * batch;
    if (count == 0) {
        if (in != out) std::copy(in, in + total, out);
        return;
    }
    // The passes alternate between out and work so that the last one writes out.
    const Complex *x = in;
    if (in == out && count % 2 == 1) {
        std::copy(in, in + total, work);
        x = work;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Stage &stage = stages_[i];
        Complex *y = (count - 1 - i) % 2 == 0 ? out : work;
        const std::size_t mp = stage.length / stage.radix;
        const Pass pass{stage.stride * batch, mp, twiddles_.data() + stage.twiddle, x, y};
        switch (stage.radix) {
            case 2:
                run_pass<radix2<Inverse, false>, radix2<Inverse, true>>(pass);
                break;
            case 3:
                run_pass<radix3<Inverse, false>, radix3<Inverse, true>>(pass);
                break;
            case 4:
                run_pass<radix4<Inverse, false>, radix4<Inverse, true>>(pass);
                break;
            case 5:
                run_pass<radix5<Inverse, false>, radix5<Inverse, true>>(pass);
                break;
            default:
                radix_any<Inverse>(pass, stage.radix, pass.w + mp * (stage.radix - 1));
        }
        x = y;
    }
}

// With t = t2 + n2 t1 and k = k1 + n1 k2:
//   X_k = sum_t2 w_n2^{t2 k2} [w_n^{t2 k1} sum_t1 x_{t2 + n2 t1} w_n1^{t1 k1}],
// so n2 transforms of length n1 down the columns, the factors, and n1 of length n2 along the
// rows. Each batch of neighbouring columns or rows is transformed in a small buffer that stays
// in cache; the bracket is kept column by column, so that it is written in whole lines.
template <bool Inverse>
void FftPlan::split(const Complex *in, Complex *out) const {
    const FftPlan &columns = split_->columns, &rows = split_->rows;
    const UnitRoots &roots = split_->roots;
    const std::size_t n1 = columns.size(), n2 = rows.size(), longer = std::max(n1, n2);
    std::size_t batch = 4;
    while (2 * batch * longer <= kBatchValues) batch *= 2;
    const ComplexBuffer a = complex_buffer(batch * longer), b = complex_buffer(batch * longer),
                        c = complex_buffer(batch * longer);
    // The bracket for (t2, k1) at y[t2 n1 + k1]. A batch of rows comes back to the places it
    // was read from, so out can hold the bracket unless it is also the input.
    ComplexBuffer middle;
    if (in == out) middle = complex_buffer(n_);
    Complex *y = in == out ? middle.get() : out;
    for (std::size_t t0 = 0; t0 < n2; t0 += batch) {
        const std::size_t width = std::min(batch, n2 - t0);
        for (std::size_t t1 = 0; t1 < n1; ++t1)
            for (std::size_t j = 0; j < width; ++j) a[j + width * t1] = in[t0 + j + n2 * t1];
        columns.passes<Inverse>(a.get(), b.get(), c.get(), width);
        for (std::size_t j = 0; j < width; ++j)
            for (std::size_t k1 = 0; k1 < n1; ++k1)
                y[(t0 + j) * n1 + k1] = twiddle<Inverse>(b[j + width * k1], roots((t0 + j) * k1));
    }
    for (std::size_t k0 = 0; k0 < n1; k0 += batch) {
        const std::size_t width = std::min(batch, n1 - k0);
        for (std::size_t t2 = 0; t2 < n2; ++t2)
            for (std::size_t j = 0; j < width; ++j) a[j + width * t2] = y[t2 * n1 + k0 + j];
        rows.passes<Inverse>(a.get(), b.get(), c.get(), width);
        for (std::size_t k2 = 0; k2 < n2; ++k2)
            for (std::size_t j = 0; j < width; ++j) out[k0 + j + n1 * k2] = b[j + width * k2];
    }
}

// X_k = c_k sum_t (x_t c_t) conj(c_{k-t}) with c_t = exp(-i pi t^2 / n): a circular
// convolution of a fast length. The inverse is the conjugate of the forward transform of conj(x).
template <bool Inverse>
void FftPlan::bluestein(const Complex *in, Complex *out) const {
    const Chirp &c = *chirp_;
    const std::size_t m = c.inner->size();
    const ComplexBuffer a = complex_buffer(m), b = complex_buffer(m);
    for (std::size_t t = 0; t < n_; ++t)
        a[t] = twiddle<false>(Inverse ? std::conj(in[t]) : in[t], c.factors[t]);
    std::fill(a.get() + n_, a.get() + m, Complex(0.0));
    c.inner->execute(a.get(), b.get(), false);
    for (std::size_t k = 0; k < m; ++k) b[k] = twiddle<false>(b[k], c.kernel[k]);
    c.inner->execute(b.get(), a.get(), true);
    for (std::size_t k = 0; k < n_; ++k) {
        const Complex v = twiddle<false>(a[k], c.factors[k]);
        out[k] = Inverse ? std::conj(v) : v;
    }
}

ComplexBuffer complex_buffer(std::size_t n) {
    ComplexBuffer buffer(
        static_cast<Complex *>(::operator new (n * sizeof(Complex), std::align_val_t{64})));
    prefer_huge_pages(buffer.get(), n * sizeof(Complex));
    return buffer;
}

}  // namespace tse::numeric

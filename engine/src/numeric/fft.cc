// engine/src/numeric/fft.cc
#include "tse/numeric/fft.h"

#include <algorithm>
#include <cmath>

#include "fft_plan.h"
#include "tse/core/error.h"
#include "tse/core/huge_pages.h"

namespace tse::numeric {

namespace {

// A real transform of length n. For even n, the n values as n/2 complex pairs
// z_t = x_{2t} + i x_{2t+1} go through one half-length transform Z; then with h = n/2,
//   X_k = E_k + w_n^k O_k,  E_k = (Z_k + conj Z_{h-k}) / 2,  O_k = (Z_k - conj Z_{h-k}) / 2i,
// and X_{h-k} = conj(E_k - w_n^k O_k), so each pair of bins needs one factor. Odd lengths
// take the full complex transform.
class RealFftPlan {
  public:
    explicit RealFftPlan(std::size_t n)
        : n_(n), complex_(cached_plan<FftPlan>(n % 2 ? n : n / 2)), roots_(n) {}
    std::size_t size() const { return n_; }
    std::size_t footprint() const { return roots_.footprint(); }

    // bins[0 .. n/2] from the first `count` (<= n) values of x, zero beyond.
    void forward(const double *x, std::size_t count, Complex *bins) const {
        const std::size_t n = n_, h = n / 2;
        if (n % 2) {
            ComplexBuffer z = complex_buffer(n);
            for (std::size_t t = 0; t < n; ++t) z[t] = t < count ? x[t] : 0.0;
            complex_->execute(z.get(), z.get(), false);
            std::copy(z.get(), z.get() + h + 1, bins);
            return;
        }
        if (count == n) {
            complex_->execute(reinterpret_cast<const Complex *>(x), bins, false);
        } else {
            const ComplexBuffer z = complex_buffer(h);
            for (std::size_t t = 0; t < h; ++t)
                z[t] = {2 * t < count ? x[2 * t] : 0.0, 2 * t + 1 < count ? x[2 * t + 1] : 0.0};
            complex_->execute(z.get(), bins, false);
        }
        const Complex z0 = bins[0];
        bins[0] = z0.real() + z0.imag();
        bins[h] = z0.real() - z0.imag();
        for (std::size_t k = 1; 2 * k <= h; ++k) {
            const Complex a = bins[k], b = std::conj(bins[h - k]);
            const Complex even = 0.5 * (a + b), d = 0.5 * (a - b);
            const Complex odd(d.imag(), -d.real()), w = roots_(k);
            const Complex turned(w.real() * odd.real() - w.imag() * odd.imag(),
                                 w.real() * odd.imag() + w.imag() * odd.real());
            bins[k] = even + turned;
            bins[h - k] = std::conj(even - turned);
        }
    }

    // The n values whose bins are bins[0 .. n/2], scaled by 1/n.
    void inverse(const Complex *bins, double *x) const {
        const std::size_t n = n_, h = n / 2;
        const double scale = 1.0 / static_cast<double>(n);
        if (n % 2) {
            ComplexBuffer z = complex_buffer(n);
            z[0] = bins[0].real();
            for (std::size_t k = 1; k <= h; ++k) z[k] = bins[k], z[n - k] = std::conj(bins[k]);
            complex_->execute(z.get(), z.get(), true);
            for (std::size_t t = 0; t < n; ++t) x[t] = z[t].real() * scale;
            return;
        }
        // Undo the split, Z_k = E_k + i O_k pairwise; z_t comes back in x's storage.
        const ComplexBuffer buffer = complex_buffer(h);
        Complex *z = buffer.get();
        const double first = bins[0].real(), last = bins[h].real();
        z[0] = Complex(first + last, first - last) * scale;
        for (std::size_t k = 1; 2 * k <= h; ++k) {
            const Complex a = bins[k], b = std::conj(bins[h - k]);
            const Complex sum = a + b, diff = a - b, w = roots_(k);
            const Complex d(w.real() * diff.real() + w.imag() * diff.imag(),
                            w.real() * diff.imag() - w.imag() * diff.real());
            const Complex turned(-d.imag(), d.real());
            z[k] = (sum + turned) * scale;
            z[h - k] = std::conj(sum - turned) * scale;
        }
        complex_->execute(z, reinterpret_cast<Complex *>(x), true);
    }

  private:
    std::size_t n_;
    std::shared_ptr<const FftPlan> complex_;
    UnitRoots roots_;
};

// The orthonormal DCT-II through one real transform (Makhoul): v holds the even-indexed values
// forwards then the odd-indexed ones backwards, and with c_k = exp(-i pi k / 2n)
//   y_k = s_k 2 Re(V_k c_k),  y_{n-k} = -s_k 2 Im(V_k c_k)  for k <= n/2,
// s_0 = sqrt(1/4n), s_k = sqrt(1/2n).
class DctPlan {
  public:
    explicit DctPlan(std::size_t n)
        : n_(n),
          real_(cached_plan<RealFftPlan>(n)),
          roots_(4 * n),
          scale_(std::sqrt(2.0 / static_cast<double>(n))) {}
    std::size_t size() const { return n_; }
    std::size_t footprint() const { return roots_.footprint(); }

    void run(const std::vector<double> &x, std::vector<double> &y) const {
        const std::size_t n = n_;
        auto v = large_vector<double>(n);
        for (std::size_t i = 0; 2 * i < n; ++i) v[i] = x[2 * i];
        for (std::size_t i = 0; 2 * i + 1 < n; ++i) v[n - 1 - i] = x[2 * i + 1];
        const ComplexBuffer bins = complex_buffer(n / 2 + 1);
        real_->forward(v.data(), n, bins.get());
        for (std::size_t k = 0; 2 * k <= n; ++k) {
            const Complex b = bins[k], c = roots_(k) * (k == 0 ? scale_ / std::sqrt(2.0) : scale_);
            y[k] = b.real() * c.real() - b.imag() * c.imag();
            if (k > 0 && k < n - k) y[n - k] = -(b.real() * c.imag() + b.imag() * c.real());
        }
    }

  private:
    std::size_t n_;
    std::shared_ptr<const RealFftPlan> real_;
    UnitRoots roots_;  // c_k = exp(-2 pi i k / 4n)
    double scale_;     // 2 s_k for k > 0
};

std::vector<Complex> transform(const std::vector<Complex> &x, bool inverse) {
    std::vector<Complex> out(x.size());
    if (x.empty()) return out;
    cached_plan<FftPlan>(x.size())->execute(x.data(), out.data(), inverse);
    return out;
}

}  // namespace

std::vector<Complex> dft(const std::vector<Complex> &x) { return transform(x, false); }

std::vector<Complex> inverse_dft(const std::vector<Complex> &x) {
    auto out = transform(x, true);
    const double scale = 1.0 / static_cast<double>(std::max<std::size_t>(x.size(), 1));
    for (auto &v : out) v *= scale;
    return out;
}

std::vector<Complex> real_dft(const std::vector<double> &x, std::size_t length) {
    TSE_CHECK(length >= x.size(), "real_dft: the length ", length, " is shorter than the ",
              x.size(), " values");
    if (length == 0) return {};
    auto bins = large_vector<Complex>(length / 2 + 1);
    cached_plan<RealFftPlan>(length)->forward(x.data(), x.size(), bins.data());
    return bins;
}

std::vector<double> inverse_real_dft(const std::vector<Complex> &bins, std::size_t length) {
    TSE_CHECK(bins.size() >= length / 2 + 1, "inverse_real_dft: ", bins.size(),
              " bins are fewer than the length ", length, " needs");
    auto x = large_vector<double>(length);
    if (length > 0) cached_plan<RealFftPlan>(length)->inverse(bins.data(), x.data());
    return x;
}

std::vector<double> orthonormal_dct(const std::vector<double> &x) {
    auto y = large_vector<double>(x.size());
    if (!x.empty()) cached_plan<DctPlan>(x.size())->run(x, y);
    return y;
}

std::size_t fast_length(std::size_t n) {
    std::size_t best = 1;
    while (best < n) best <<= 1;
    for (std::size_t five = 1; five < best; five *= 5)
        for (std::size_t three = five; three < best; three *= 3) {
            std::size_t v = three;
            while (v < n) v <<= 1;
            best = std::min(best, v);
        }
    return best;
}

}  // namespace tse::numeric

// kernels/src/lomb_scargle.h
// Fast Lomb-Scargle periodogram of an unevenly sampled series (Press-Rybicki extirpolation),
// header-only so that the GoogleTest binary needs no Python.
//
// The classical method spreads every sample onto a regular grid of `ndim` cells with Lagrange
// weights and takes the unnormalised inverse DFT of the whole grid, although only the lowest
// `nout` (about ndim / 16) bins are used. This kernel computes the same bins of the same grid
// without forming it: the few non-zero cells are spread once more, with a Kaiser-Bessel kernel,
// onto a grid only 1.5 to 3 times larger than the band of bins needed, whose FFT is divided by
// the kernel's Fourier transform (a non-uniform FFT of the sparse grid, accurate to about
// 1e-13 of the summed magnitudes). Both grids, data and unit weights, are real, so they travel
// together as the real and imaginary parts of one complex grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fft_pow2.h"
#include "kernel_error.h"

namespace tse_kernels {

// Sizes of the classical method: `nout` frequencies on a transform grid of `ndim` cells.
struct LombScargleSizes {
    long long nout;
    long long ndim;
};

// Index of the highest power (a NaN counts as highest, the first one wins) and the
// false-alarm probability of that power.
struct LombScarglePeak {
    long long jmax;
    double prob;
};

namespace detail {

constexpr double kPi = 3.14159265358979323846;
// Grids at or below this size are transformed as they stand.
constexpr long long kDirectGridLimit = 1LL << 14;
// Width (in cells) and smallest oversampling of the band of the Kaiser-Bessel regridding.
constexpr int kKernelWidth = 20;
constexpr double kMinOversampling = 1.5;

inline long long truncated(double v, const char *what) {
    if (!(std::fabs(v) < 9.0e15))
        throw KernelError(std::string("lomb_scargle: ") + what + " is not a representable size");
    return static_cast<long long>(v);
}

inline double sign(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : v == 0.0 ? 0.0 : v; }

}  // namespace detail

inline LombScargleSizes lomb_scargle_sizes(std::size_t n, double ofac, double hifac, int macc) {
    const double dn = static_cast<double>(n);
    const long long nout = detail::truncated(0.5 * ofac * hifac * dn, "the number of frequencies");
    const long long nfreqt = detail::truncated(ofac * hifac * dn * macc, "the grid size");
    if (nfreqt > (1LL << 50)) throw KernelError("lomb_scargle: the grid size is too large");
    long long nfreq = 64;
    while (nfreq < nfreqt) nfreq *= 2;
    return {nout, 2 * nfreq};
}

// Adds `value` at the fractional cell position x (0 <= x < ndim) over the m cells around it,
// each cell c receiving value * (its Lagrange weight) through add(c, share). A whole-number x
// puts the whole value into cell x. The window never starts below cell 1 and never ends past
// cell ndim - 1; the weights come from the same recurrence, in the same order, as the
// reference definition, so the shares match it to the last bit. Needs 1 <= m <= 10 and
// ndim >= m.
template <class Add>
inline void extirpolate(double value, double x, long long ndim, int m, Add &&add) {
    static const double factorials[11] = {0, 1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
    const long long ix = static_cast<long long>(x);
    if (x == static_cast<double>(ix)) {
        add(ix, value);
        return;
    }
    long long ilo = static_cast<long long>(x - 0.5 * m + 1.0);
    ilo = std::min(std::max(ilo, 1LL), ndim - m);
    const long long ihi = ilo + m - 1;
    double nden = factorials[m];
    double fac = x - static_cast<double>(ilo);
    for (long long j = ilo + 1; j <= ihi; ++j) fac *= x - static_cast<double>(j);
    add(ihi, value * fac / (nden * (x - static_cast<double>(ihi))));
    for (long long j = ihi - 1; j >= ilo; --j) {
        nden = (nden / static_cast<double>(j + 1 - ilo)) * static_cast<double>(j - ihi);
        add(j, value * fac / (nden * (x - static_cast<double>(j))));
    }
}

// Lomb normalised periodogram of the samples (t[i], y[i]), i < n, at the frequencies
// df * (1 .. nout), df = 1 / ((max t - min t) * ofac): writes the frequencies to freq and the
// powers to power (nout values each, see lomb_scargle_sizes) and returns the peak. Values
// that are constant, or any of them not finite, give NaN powers. Throws
// KernelError for no samples, macc outside 1 .. 10, a time span that is zero or not
// finite, ofac or hifac not positive and finite, or fewer than one frequency. `poll`, when
// set, runs between the phases so that a caller can interrupt by throwing from it.
inline LombScarglePeak lomb_scargle_fast(const double *t, const double *y, std::size_t n,
                                         double ofac, double hifac, int macc, double *freq,
                                         double *power, const std::function<void()> &poll = {}) {
    using Complex = std::complex<double>;
    if (n == 0) throw KernelError("lomb_scargle: no samples");
    if (!(ofac > 0.0 && hifac > 0.0 && std::isfinite(ofac * hifac)))
        throw KernelError("lomb_scargle: ofac and hifac must be positive and finite");
    if (macc < 1 || macc > 10)
        throw KernelError("lomb_scargle: macc=" + std::to_string(macc) + " must be within 1 .. 10");
    const LombScargleSizes sizes = lomb_scargle_sizes(n, ofac, hifac, macc);
    const long long nout = sizes.nout, ndim = sizes.ndim;
    const double dn = static_cast<double>(n);

    double tmin = t[0], tmax = t[0], total = 0.0;
    bool finite_times = true, finite_values = true, constant = true;
    for (std::size_t i = 0; i < n; ++i) {
        finite_times = finite_times && std::isfinite(t[i]);
        tmin = std::min(tmin, t[i]);
        tmax = std::max(tmax, t[i]);
        finite_values = finite_values && std::isfinite(y[i]);
        constant = constant && y[i] == y[0];
        total += y[i];
    }
    const double xdif = tmax - tmin;
    const double fac = static_cast<double>(ndim) / (xdif * ofac);
    if (!finite_times || !std::isfinite(fac))
        throw KernelError("lomb_scargle: the times must be finite and span a non-zero interval");
    if (nout < 1)
        throw KernelError("lomb_scargle: fewer than one frequency (ofac * hifac * n < 2)");

    const double df = 1.0 / (xdif * ofac);
    for (long long k = 0; k < nout; ++k) freq[k] = df * (static_cast<double>(k) + 1.0);
    const double effm = 2.0 * static_cast<double>(nout) / ofac;
    if (!finite_values || constant) {
        std::fill(power, power + nout, std::numeric_limits<double>::quiet_NaN());
        return {0, std::numeric_limits<double>::quiet_NaN()};
    }
    const double ave = total / dn;
    double squares = 0.0;
    for (std::size_t i = 0; i < n; ++i) squares += (y[i] - ave) * (y[i] - ave);
    const double var = squares / (dn - 1.0);

    // The regridding: cell c of the classical grid sits at c / ratio on a grid of `cells`.
    const double band = 2.0 * static_cast<double>(nout) + 1.0;
    long long cells = 16;
    while (static_cast<double>(cells) < detail::kMinOversampling * band) cells *= 2;
    const bool direct = ndim <= detail::kDirectGridLimit || cells >= ndim;
    if (direct) cells = ndim;
    const long long ratio = ndim / cells;
    const int width = direct ? 0 : detail::kKernelWidth;
    const double sigma = static_cast<double>(cells) / band;
    const double beta =
        detail::kPi * std::sqrt(std::pow(width / sigma, 2) * std::pow(sigma - 0.5, 2) - 0.8);
    // Kernel weights per sub-cell offset r / ratio, for the width + 1 cells from q - width / 2.
    std::vector<double> weights(static_cast<std::size_t>(ratio) * (width + 1), 1.0);
    if (!direct) {
        for (long long r = 0; r < ratio; ++r)
            for (int d = 0; d <= width; ++d) {
                const double s = (d - 0.5 * width) - static_cast<double>(r) / ratio;
                const double z = 1.0 - (2.0 * s / width) * (2.0 * s / width);
                weights[r * (width + 1) + d] =
                    z < 0.0 ? 0.0 : std::cyl_bessel_i(0.0, beta * std::sqrt(z));
            }
    }

    std::vector<Complex> grid(static_cast<std::size_t>(cells));
    const std::uint64_t mask = static_cast<std::uint64_t>(cells) - 1;
    auto regrid = [&](bool imaginary) {
        return [&, imaginary](long long cell, double share) {
            const long long q = cell / ratio;
            const double *w = &weights[(cell % ratio) * (width + 1)];
            for (int d = 0; d <= width; ++d) {
                Complex &g = grid[static_cast<std::uint64_t>(q - width / 2 + d) & mask];
                if (imaginary)
                    g.imag(g.imag() + share * w[d]);
                else
                    g.real(g.real() + share * w[d]);
            }
        };
    };
    const auto data = regrid(false), unit = regrid(true);
    const double grid_size = static_cast<double>(ndim);
    for (std::size_t i = 0; i < n; ++i) {
        const double ck = std::fmod((t[i] - tmin) * fac, grid_size);
        const double ckk = std::fmod(2.0 * ck, grid_size);
        extirpolate(y[i] - ave, ck, ndim, macc, data);
        extirpolate(1.0, ckk, ndim, macc, unit);
    }
    if (poll) poll();

    const FourStepLayout layout = inverse_fft_pow2(grid.data(), grid.size(), poll);
    const auto bin = [&](long long k) {
        return grid[layout.position(static_cast<std::uint64_t>(k) & mask)];
    };
    if (poll) poll();

    long long jmax = 0;
    double pmax = -std::numeric_limits<double>::infinity();
    for (long long k = 1; k <= nout; ++k) {
        double deconvolve = 1.0;
        if (!direct) {
            const double a =
                detail::kPi * width * static_cast<double>(k) / static_cast<double>(cells);
            const double s = std::sqrt(beta * beta - a * a);
            deconvolve = width * std::sinh(s) / s;
        }
        const Complex up = bin(k) / deconvolve;
        const Complex down = std::conj(bin(-k) / deconvolve);
        const Complex sum = up + down, diff = up - down;
        const double rwk1 = 0.5 * sum.real(), iwk1 = 0.5 * sum.imag();
        const double rwk2 = 0.5 * diff.imag(), iwk2 = -0.5 * diff.real();

        const double hypo2 = 2.0 * std::hypot(rwk2, iwk2);
        const double hc2wt = rwk2 / hypo2, hs2wt = iwk2 / hypo2;
        const double cwt = std::sqrt(0.5 + hc2wt);
        const double swt = detail::sign(hs2wt) * std::sqrt(0.5 - hc2wt);
        const double den = 0.5 * dn + hc2wt * rwk2 + hs2wt * iwk2;
        const double c = cwt * rwk1 + swt * iwk1, s = cwt * iwk1 - swt * rwk1;
        const double p = (c * c / den + s * s / (dn - den)) / (2.0 * var);
        power[k - 1] = p;
        if (!std::isnan(pmax) && (p > pmax || std::isnan(p))) {
            pmax = p;
            jmax = k - 1;
        }
    }
    const double expy = std::exp(-pmax);
    double prob = effm * expy;
    if (prob > 0.01) prob = 1.0 - std::pow(1.0 - expy, effm);
    return {jmax, prob};
}

}  // namespace tse_kernels

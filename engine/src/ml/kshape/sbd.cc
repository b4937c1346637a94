// engine/src/ml/kshape/sbd.cc
#include <cmath>
#include <complex>

#include "spectrum.h"
#include "tse/numeric/fft.h"

namespace tse::ml::kshape {

namespace {

// Computes the shape-based distance: one minus the largest normalised cross-correlation over all
// shifts. Series up to this length are correlated by direct sums, longer ones through transforms
// prepared once per series and reused for each comparison. A spectrum only points to its series,
// so the series must outlive it and stay in place. The two series compared must have equal length.
constexpr std::size_t kDirectUpTo = 64;

// The smallest power of two that holds all 2m - 1 lags, so that the circular correlation does not
// wrap one lag onto another: m=100 needs 199 and gets 256.
std::size_t transform_size(std::size_t m) {
    std::size_t size = 1;
    while (size < 2 * m - 1) size *= 2;
    return size;
}

// cc[w + m - 1] = sum_t x[t + w] y[t], for lags w in (-m, m).
std::vector<double> cross_correlation(const Spectrum &x, const Spectrum &y) {
    const std::size_t m = x.values->size();
    std::vector<double> cc(2 * m - 1, 0.0);
    // Testing x alone is enough, since equal lengths mean that both transforms are filled or both
    // are empty.
    if (x.transform.empty()) {
        const Series &a = *x.values, &b = *y.values;
        for (std::size_t i = 0; i < m; ++i)
            for (std::size_t t = 0; t < m; ++t) cc[i + m - 1 - t] += a[i] * b[t];
        return cc;
    }
    const std::size_t size = x.transform.size();
    // the inverse of X * conj(Y), through the forward transform of its conjugate
    std::vector<std::complex<double>> product(size);
    for (std::size_t f = 0; f < size; ++f)
        product[f] = std::conj(x.transform[f] * std::conj(y.transform[f]));
    const auto back = numeric::dft(product);
    // The transform is unscaled, hence the division by size. The conjugate left over from the
    // forward transform affects only the imaginary part, which is dropped.
    for (std::size_t w = 0; w < m; ++w) cc[w + m - 1] = back[w].real() / double(size);
    // Negative lags sit at the end of the circular result: with size 256, lag -1 is read from
    // back[255].
    for (std::size_t w = 1; w < m; ++w) cc[m - 1 - w] = back[size - w].real() / double(size);
    return cc;
}

}  // namespace

Series z_normalised(const Series &values) {
    const double n = double(values.size());
    double mean = 0;
    for (double v : values) mean += v;
    mean /= n;
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / n);
    Series out(values.size(), 0.0);
    // Written as a negation so that NaN is caught too. Constant, overflowing and empty input all
    // return zeros of the same length: 5, 5, 5 gives 0, 0, 0.
    if (!(sd > 0) || !std::isfinite(sd)) return out;
    for (std::size_t t = 0; t < values.size(); ++t) out[t] = (values[t] - mean) / sd;
    return out;
}

Spectrum spectrum_of(const Series &values) {
    Spectrum s;
    s.values = &values;
    double sum = 0;
    for (double v : values) sum += v * v;
    s.norm = std::sqrt(sum);
    const std::size_t m = values.size();
    if (m > kDirectUpTo) {
        std::vector<std::complex<double>> padded(transform_size(m));
        for (std::size_t t = 0; t < m; ++t) padded[t] = values[t];
        s.transform = numeric::dft(padded);
    }
    return s;
}

std::vector<Spectrum> spectra_of(const std::vector<Series> &series) {
    std::vector<Spectrum> out;
    out.reserve(series.size());
    for (const auto &s : series) out.push_back(spectrum_of(s));
    return out;
}

std::pair<double, long long> sbd_lag(const Spectrum &x, const Spectrum &y) {
    const std::size_t m = x.values->size();
    const double scale = x.norm * y.norm;
    // An all-zero series has no shape, so its distance is 1 at lag 0 and the division by scale is
    // avoided.
    if (m == 0 || scale == 0) return {1.0, 0};
    const auto cc = cross_correlation(x, y);
    long long best = 0;
    // Starts from lag 0 and widens outwards, replacing the best only when strictly greater. Among
    // equal peaks the smallest shift wins, and the negative one of a pair.
    double best_value = cc[m - 1];
    for (long long w = 1; w < static_cast<long long>(m); ++w) {
        for (long long lag : {-w, w}) {
            const double v = cc[static_cast<std::size_t>(lag + static_cast<long long>(m) - 1)];
            if (v > best_value) {
                best_value = v;
                best = lag;
            }
        }
    }
    return {1.0 - best_value / scale, best};
}

// A positive lag moves values later: 1, 2, 3 becomes 0, 1, 2 for lag 1 and 2, 3, 0 for lag -1.
Series shifted(const Series &y, long long lag) {
    const auto m = static_cast<long long>(y.size());
    Series out(y.size(), 0.0);
    for (long long t = 0; t < m; ++t) {
        const long long from = t - lag;
        if (from >= 0 && from < m)
            out[static_cast<std::size_t>(t)] = y[static_cast<std::size_t>(from)];
    }
    return out;
}

std::pair<double, Series> sbd_aligned(const Series &x, const Series &y) {
    const auto [distance, lag] = sbd_lag(spectrum_of(x), spectrum_of(y));
    return {distance, shifted(y, lag)};
}

double sbd(const Series &x, const Series &y) {
    return sbd_lag(spectrum_of(x), spectrum_of(y)).first;
}

}  // namespace tse::ml::kshape

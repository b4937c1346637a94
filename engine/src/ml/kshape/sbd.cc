// engine/src/ml/kshape/sbd.cc
#include <cmath>
#include <complex>

#include "tse/ml/kshape.h"
#include "tse/numeric/fft.h"

namespace tse::ml::kshape {

Series z_normalised(const Series &values) {
    const double n = double(values.size());
    double mean = 0;
    for (double v : values) mean += v;
    mean /= n;
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / n);
    Series out(values.size(), 0.0);
    if (!(sd > 0) || !std::isfinite(sd)) return out;
    for (std::size_t t = 0; t < values.size(); ++t) out[t] = (values[t] - mean) / sd;
    return out;
}

namespace {

// cc[w + m - 1] = sum_t x[t + w] y[t], for lags w in (-m, m).
std::vector<double> cross_correlation(const Series &x, const Series &y) {
    const std::size_t m = x.size();
    std::vector<double> cc(2 * m - 1, 0.0);
    if (m <= 64) {
        for (std::size_t i = 0; i < m; ++i)
            for (std::size_t t = 0; t < m; ++t) cc[i + m - 1 - t] += x[i] * y[t];
        return cc;
    }
    std::size_t size = 1;
    while (size < 2 * m - 1) size *= 2;
    std::vector<std::complex<double>> fx(size), fy(size);
    for (std::size_t t = 0; t < m; ++t) {
        fx[t] = x[t];
        fy[t] = y[t];
    }
    fx = numeric::dft(fx);
    fy = numeric::dft(fy);
    // inverse of X * conj(Y), through the forward transform of its conjugate
    for (std::size_t f = 0; f < size; ++f) fx[f] = std::conj(fx[f] * std::conj(fy[f]));
    const auto back = numeric::dft(fx);
    for (std::size_t w = 0; w < m; ++w) cc[w + m - 1] = back[w].real() / double(size);
    for (std::size_t w = 1; w < m; ++w) cc[m - 1 - w] = back[size - w].real() / double(size);
    return cc;
}

double norm(const Series &x) {
    double s = 0;
    for (double v : x) s += v * v;
    return std::sqrt(s);
}

}  // namespace

std::pair<double, Series> sbd_aligned(const Series &x, const Series &y) {
    const std::size_t m = x.size();
    const double scale = norm(x) * norm(y);
    if (m == 0 || scale == 0) return {1.0, y};
    const auto cc = cross_correlation(x, y);
    // Lags 0, -1, 1, -2, 2, ...: ties go to the smallest shift.
    long long best = 0;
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
    Series shifted(m, 0.0);
    for (std::size_t t = 0; t < m; ++t) {
        const long long from = static_cast<long long>(t) - best;
        if (from >= 0 && from < static_cast<long long>(m)) shifted[t] = y[static_cast<std::size_t>(from)];
    }
    return {1.0 - best_value / scale, std::move(shifted)};
}

double sbd(const Series &x, const Series &y) { return sbd_aligned(x, y).first; }

}  // namespace tse::ml::kshape

// engine/src/numeric/acf.cc
#include "tse/numeric/acf.h"

namespace tse::numeric {

namespace {

struct Centred {
    std::vector<double> values;
    double sum_squares = 0.0;
};

// An empty series keeps a zero sum of squares, which lagged() answers with 0 for positive lags.
Centred centre(const std::vector<double> &x) {
    Centred c;
    if (x.empty()) return c;
    double mean = 0.0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    c.values.reserve(x.size());
    for (double v : x) {
        c.values.push_back(v - mean);
        c.sum_squares += (v - mean) * (v - mean);
    }
    return c;
}

// Divides by the sum over the whole series, not over the overlap: 1, 2, 3 centres to -1, 0, 1, so
// lag 2 gives -1 / 2 = -0.5. Lag 0 is 1 even for a constant series.
double lagged(const Centred &c, std::size_t lag) {
    if (lag == 0) return 1.0;
    if (c.sum_squares <= 0.0 || lag >= c.values.size()) return 0.0;
    double s = 0.0;
    for (std::size_t t = lag; t < c.values.size(); ++t) s += c.values[t] * c.values[t - lag];
    return s / c.sum_squares;
}

}  // namespace

// Centres once for all lags; those past the end are 0.
std::vector<double> autocorrelations(const std::vector<double> &x, std::size_t max_lag) {
    const Centred c = centre(x);
    std::vector<double> r(max_lag + 1);
    for (std::size_t k = 0; k <= max_lag; ++k) r[k] = lagged(c, k);
    return r;
}

double autocorrelation(const std::vector<double> &x, std::size_t lag) {
    return lagged(centre(x), lag);
}

}  // namespace tse::numeric

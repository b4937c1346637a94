// engine/src/numeric/scaling.cc
#include "tse/numeric/scaling.h"

#include <cstring>

namespace tse::numeric {

namespace {

// Two doubles in one vector register, with several independent chains; a comparison with NaN
// is false, so missing values fall out without a branch.
typedef double Block __attribute__((vector_size(2 * sizeof(double))));
constexpr std::size_t kWidth = 2, kChains = 4, kStep = kWidth * kChains;

// The largest magnitude among the values, infinities included.
double largest_of_all(const std::vector<double> &x) {
    Block best[kChains] = {};
    const double *p = x.data();
    const std::size_t whole = x.size() - x.size() % kStep;
    for (std::size_t i = 0; i < whole; i += kStep)
        for (std::size_t j = 0; j < kChains; ++j) {
            Block v;
            std::memcpy(&v, p + i + j * kWidth, sizeof v);
            const Block a = v < 0 ? -v : v;
            best[j] = a > best[j] ? a : best[j];
        }
    double m = 0.0;
    for (const Block &b : best)
        for (std::size_t k = 0; k < kWidth; ++k) m = b[k] > m ? b[k] : m;
    for (std::size_t i = whole; i < x.size(); ++i) m = std::fabs(p[i]) > m ? std::fabs(p[i]) : m;
    return m;
}

}  // namespace

double largest_magnitude(const std::vector<double> &x) {
    const double m = largest_of_all(x);
    if (std::isfinite(m)) return m;
    double finite = 0.0;  // an infinity is present: look again, past it
    for (double v : x)
        if (std::fabs(v) > finite && std::isfinite(v)) finite = std::fabs(v);
    return finite;
}

int unit_exponent(double magnitude) {
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return 0;
    return std::ilogb(magnitude);
}

int scale_exponent(double magnitude) {
    const int e = unit_exponent(magnitude);
    if (e >= -kScaleReach && e < kScaleReach) return 0;
    return e - (e & 1);  // rounded down to even
}

int scale_exponent(const std::vector<double> &x) { return scale_exponent(largest_magnitude(x)); }

std::vector<double> scaled(std::vector<double> x, int e) {
    if (e == 0) return x;
    for (double &v : x) v = std::ldexp(v, -e);
    return x;
}

}  // namespace tse::numeric

// engine/src/reducers/math.cc
#include "tse/reducers/math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <unordered_map>

#include "tse/core/error.h"
#include "tse/core/huge_pages.h"
#include "tse/numeric/fft.h"
#include "tse/transforms/column_math.h"
#include "tse/transforms/sliding.h"

namespace tse::reducers::math {

using transforms::Moments;
using transforms::moments;
using transforms::numbers;
using transforms::Slide;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// Up to this length, convolutions sum directly: cheaper than transforms, and exact.
constexpr std::size_t kDirectUpTo = 64;

// A unary reducer of the numeric column that can also follow sliding windows.
Unary sliding(Slide kind, Unary plain) {
    return std::make_shared<transforms::SlidingReducer>(kind, std::move(plain));
}

// A unary reducer of the numeric column.
Unary numeric(const char *operation, std::function<Value(const std::vector<double> &)> f) {
    return std::make_shared<FunctionReducer>([operation, f](const ObservationCollection &c) {
        std::vector<double> scratch;
        return f(numbers(c, operation, scratch));
    });
}

// A binary reducer of two numeric columns; `same_length` refuses unequal ones.
Binary numeric2(const char *operation, bool same_length,
                std::function<Value(const std::vector<double> &, const std::vector<double> &)> f) {
    return std::make_shared<FunctionBinaryReducer>(
        [operation, same_length, f](const ObservationCollection &a,
                                    const ObservationCollection &b) {
            if (same_length && a.size() != b.size())
                fail(ErrorKind::IllegalArgument, operation, ": the series differ in length (",
                     a.size(), " and ", b.size(), ")");
            std::vector<double> scratch_a, scratch_b;
            return f(numbers(a, operation, scratch_a), numbers(b, operation, scratch_b));
        });
}

std::vector<double> sorted_present(const std::vector<double> &x) {
    auto v = transforms::present_values(x);
    std::sort(v.begin(), v.end());
    return v;
}

// Central moment sums of the present values.
struct Central {
    double n = 0, m2 = 0, m3 = 0, m4 = 0;
};
Central central(const std::vector<double> &x) {
    const Moments m = moments(x);
    Central c;
    c.n = static_cast<double>(m.n);
    for (double v : x) {
        if (std::isnan(v)) continue;
        const double d = v - m.mean, d2 = d * d;
        c.m2 += d2, c.m3 += d2 * d, c.m4 += d2 * d2;
    }
    c.m2 /= c.n, c.m3 /= c.n, c.m4 /= c.n;
    return c;
}

List doubles_list(const std::vector<double> &x) {
    List out;
    out.reserve(x.size());
    prefer_huge_pages(out.data(), x.size() * sizeof(Value));
    out.assign(x.begin(), x.end());
    return out;
}

// sum_i d_i d_{i+k} for lags k in [0, n): direct sums for short inputs, otherwise the inverse
// transform of the power spectrum, zero-padded so that the lags do not wrap around.
std::vector<double> lag_products(const std::vector<double> &d) {
    const std::size_t n = d.size();
    std::vector<double> out(n, 0.0);
    if (n <= kDirectUpTo) {
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t i = 0; i + k < n; ++i) out[k] += d[i] * d[i + k];
        return out;
    }
    const std::size_t length = numeric::fast_length(2 * n - 1);
    auto bins = numeric::real_dft(d, length);
    for (auto &b : bins) b = std::norm(b);
    const auto back = numeric::inverse_real_dft(bins, length);
    std::copy(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(n), out.begin());
    return out;
}

// |z| without std::abs's rescaling, unless the squares leave the normal range.
double magnitude(std::complex<double> z) {
    const double squares = z.real() * z.real() + z.imag() * z.imag();
    return squares >= std::numeric_limits<double>::min() && squares < kInfinity
               ? std::sqrt(squares)
               : std::hypot(z.real(), z.imag());
}

// Row means and grand mean of |v_i - v_j|, in O(n) memory.
struct DistanceMeans {
    std::vector<double> row;
    double grand = 0.0;
};
DistanceMeans distance_means(const std::vector<double> &v) {
    const std::size_t n = v.size();
    DistanceMeans d{std::vector<double>(n, 0.0), 0.0};
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j) s += std::fabs(v[i] - v[j]);
        d.row[i] = s / static_cast<double>(n);
        d.grand += d.row[i] / static_cast<double>(n);
    }
    return d;
}

// Székely's V-statistic dCov^2 of two equal-length samples.
double dcov2(const std::vector<double> &x, const std::vector<double> &y) {
    const std::size_t n = x.size();
    if (n == 0) return kNaN;
    const auto a = distance_means(x), b = distance_means(y);
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            const double aij = std::fabs(x[i] - x[j]) - a.row[i] - a.row[j] + a.grand;
            const double bij = std::fabs(y[i] - y[j]) - b.row[i] - b.row[j] + b.grand;
            s += aij * bij;
        }
    return s / (static_cast<double>(n) * static_cast<double>(n));
}

// Labels for mutual information: numbers into ceil(sqrt(n)) equal-width bins, other values
// by equality.
std::vector<long long> labels(const ObservationCollection &c) {
    const std::size_t n = c.size();
    std::vector<long long> out(n);
    bool all_numbers = true;
    for (std::size_t i = 0; i < n && all_numbers; ++i) {
        const auto k = c.value(i).kind();
        all_numbers = k == ValueKind::Double || k == ValueKind::Long || k == ValueKind::Bool;
    }
    if (all_numbers) {
        const auto x = numbers(c, "mutualInformation");
        const auto bins = static_cast<double>(std::ceil(std::sqrt(static_cast<double>(n))));
        double lo = kNaN, hi = kNaN;
        for (double v : x)
            if (!std::isnan(v))
                lo = std::isnan(lo) ? v : std::min(lo, v),
                hi = std::isnan(hi) ? v : std::max(hi, v);
        for (std::size_t i = 0; i < n; ++i) {
            if (std::isnan(x[i]))
                out[i] = -1;
            else if (!(hi > lo))
                out[i] = 0;
            else
                out[i] = static_cast<long long>(
                    std::min(bins - 1, std::floor((x[i] - lo) / (hi - lo) * bins)));
        }
        return out;
    }
    std::unordered_map<Value, long long, ValueHash> seen;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = seen.emplace(c.value(i), static_cast<long long>(seen.size())).first->second;
    return out;
}

}  // namespace

std::vector<double> convolve_full(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.empty() || b.empty()) return {};
    const std::size_t n = a.size() + b.size() - 1;
    std::vector<double> out(n, 0.0);
    if (std::min(a.size(), b.size()) <= kDirectUpTo) {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
        return out;
    }
    const std::size_t length = numeric::fast_length(n);
    auto fa = numeric::real_dft(a, length);
    const auto fb = numeric::real_dft(b, length);
    for (std::size_t k = 0; k < fa.size(); ++k) fa[k] *= fb[k];
    const auto back = numeric::inverse_real_dft(fa, length);
    std::copy(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(n), out.begin());
    return out;
}

Unary sum() {
    return sliding(Slide::Sum, numeric("sum", [](const std::vector<double> &x) {
                       const auto total = transforms::present_sum(x);
                       return Value(total.n ? total.sum : kNaN);
                   }));
}

Unary average() {
    return sliding(Slide::Average, numeric("average", [](const std::vector<double> &x) {
                       const auto total = transforms::present_sum(x);
                       return Value(total.n ? total.sum / static_cast<double>(total.n) : kNaN);
                   }));
}

Unary min() {
    return sliding(Slide::Min, numeric("min", [](const std::vector<double> &x) {
                       return Value(transforms::present_least(x));
                   }));
}

Unary max() {
    return sliding(Slide::Max, numeric("max", [](const std::vector<double> &x) {
                       return Value(transforms::present_greatest(x));
                   }));
}

Unary median() {
    return numeric("median", [](const std::vector<double> &x) {
        return Value(transforms::present_quantile(x, 0.5));
    });
}

Unary standard_deviation() {
    return sliding(Slide::StandardDeviation,
                   numeric("standardDeviation",
                           [](const std::vector<double> &x) { return Value(moments(x).sd(1)); }));
}

Unary skewness() {
    return numeric("skewness", [](const std::vector<double> &x) {
        const Central c = central(x);
        if (c.n < 3 || !(c.m2 > 0)) return Value(kNaN);
        return Value(std::sqrt(c.n * (c.n - 1)) / (c.n - 2) * c.m3 / std::pow(c.m2, 1.5));
    });
}

Unary kurtosis() {
    return numeric("kurtosis", [](const std::vector<double> &x) {
        const Central c = central(x);
        if (c.n < 4 || !(c.m2 > 0)) return Value(kNaN);
        const double g2 = c.m4 / (c.m2 * c.m2) - 3.0;
        return Value((c.n - 1) / ((c.n - 2) * (c.n - 3)) * ((c.n + 1) * g2 + 6.0));
    });
}

Unary percentile(double q) {
    if (!(q >= 0.0 && q <= 1.0))
        fail(ErrorKind::IllegalArgument, "percentile: the quantile must lie in [0, 1], got ", q);
    return numeric("percentile", [q](const std::vector<double> &x) {
        return Value(transforms::present_quantile(x, q));
    });
}

Unary entropy() {
    return std::make_shared<FunctionReducer>([](const ObservationCollection &c) {
        if (c.is_empty()) return Value(kNaN);
        std::unordered_map<Value, std::size_t, ValueHash> counts;
        for (std::size_t i = 0; i < c.size(); ++i) ++counts[c.value(i)];
        const double n = static_cast<double>(c.size());
        double h = 0.0;
        for (const auto &kv : counts) {
            const double p = static_cast<double>(kv.second) / n;
            h -= p * std::log(p);
        }
        return Value(h);
    });
}

Unary histogram(double lo, double hi, long long buckets, bool normalize) {
    transforms::at_least_one(buckets, "histogram: the bucket count");
    if (!(hi > lo))
        fail(ErrorKind::IllegalArgument, "histogram: max ", hi, " must exceed min ", lo);
    return numeric("histogram", [=](const std::vector<double> &x) {
        std::vector<long long> counts(static_cast<std::size_t>(buckets), 0);
        long long counted = 0;
        for (double v : x) {
            if (!(v >= lo && v <= hi)) continue;
            const double b = std::floor((v - lo) / (hi - lo) * static_cast<double>(buckets));
            ++counts[static_cast<std::size_t>(std::min(b, static_cast<double>(buckets - 1)))];
            ++counted;
        }
        List out;
        for (long long k : counts)
            out.push_back(normalize ? Value(static_cast<double>(k) / static_cast<double>(counted))
                                    : Value(k));
        return Value(std::move(out));
    });
}

Unary cdf(double lo, double hi, long long buckets) {
    transforms::at_least_one(buckets, "cdf: the bucket count");
    if (!(hi > lo)) fail(ErrorKind::IllegalArgument, "cdf: max ", hi, " must exceed min ", lo);
    return numeric("cdf", [=](const std::vector<double> &x) {
        const auto v = sorted_present(x);
        List out;
        const auto k = static_cast<double>(buckets);
        for (long long j = 1; j <= buckets; ++j) {
            const double edge = j == buckets ? hi : lo + (hi - lo) * static_cast<double>(j) / k;
            const auto below = std::upper_bound(v.begin(), v.end(), edge) - v.begin();
            out.emplace_back(
                x.empty() ? kNaN : static_cast<double>(below) / static_cast<double>(x.size()));
        }
        return Value(std::move(out));
    });
}

Unary integral() {
    return std::make_shared<FunctionReducer>([](const ObservationCollection &c) {
        const auto y = numbers(c, "integral");
        if (y.size() < 2) return Value(y.empty() ? kNaN : 0.0);
        double s = 0.0;
        for (std::size_t i = 1; i < y.size(); ++i)
            s += static_cast<double>(c.tick(i) - c.tick(i - 1)) * (y[i] + y[i - 1]) / 2.0;
        return Value(s);
    });
}

Unary abs_energy() {
    return numeric("absEnergy", [](const std::vector<double> &x) {
        const auto squares = transforms::present_squares(x, 0.0);
        return Value(squares.n ? squares.sum : kNaN);
    });
}

Unary abs_sum_of_changes() {
    return numeric("absSumOfChanges", [](const std::vector<double> &x) {
        if (x.size() < 2) return Value(kNaN);
        double s = 0.0;
        for (std::size_t i = 1; i < x.size(); ++i)
            if (!std::isnan(x[i]) && !std::isnan(x[i - 1])) s += std::fabs(x[i] - x[i - 1]);
        return Value(s);
    });
}

Unary c3(long long lag) {
    if (lag < 0) fail(ErrorKind::IllegalArgument, "c3: the lag must not be negative, got ", lag);
    const auto l = static_cast<std::size_t>(lag);
    return numeric("c3", [l](const std::vector<double> &x) {
        if (x.size() <= 2 * l) return Value(kNaN);
        const std::size_t m = x.size() - 2 * l;
        double s = 0.0;
        for (std::size_t i = 0; i < m; ++i) s += x[i + 2 * l] * x[i + l] * x[i];
        return Value(s / static_cast<double>(m));
    });
}

Unary energy_ratio(double sum_squares) {
    if (sum_squares == 0.0 || std::isnan(sum_squares))
        fail(ErrorKind::IllegalArgument, "energyRatio: the sum of squares must be non-zero, got ",
             sum_squares);
    const auto energy = abs_energy();
    return std::make_shared<FunctionReducer>([energy, sum_squares](const ObservationCollection &c) {
        return Value(energy->reduce(c).as_double() / sum_squares);
    });
}

Unary regression(bool with_intercept) {
    return std::make_shared<FunctionReducer>([with_intercept](const ObservationCollection &c) {
        const auto y = numbers(c, "regression");
        double n = 0, st = 0, sy = 0, stt = 0, sty = 0, syy = 0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (std::isnan(y[i])) continue;
            const auto t = static_cast<double>(c.tick(i));
            n += 1, st += t, sy += y[i], stt += t * t, sty += t * y[i], syy += y[i] * y[i];
        }
        double slope = kNaN, intercept = 0.0, r2 = kNaN;
        if (with_intercept && n >= 2) {
            const double ctt = stt - st * st / n, cty = sty - st * sy / n, cyy = syy - sy * sy / n;
            slope = cty / ctt;
            intercept = (sy - slope * st) / n;
            r2 = cty * cty / (ctt * cyy);
        } else if (!with_intercept && n >= 1) {
            slope = sty / stt;
            r2 = 1.0 - (syy - 2 * slope * sty + slope * slope * stt) / syy;
        } else {
            intercept = kNaN;
        }
        Record out;
        out.set("slope", slope);
        out.set("intercept", intercept);
        out.set("r_squared", r2);
        return Value(std::move(out));
    });
}

Unary fft() {
    return numeric("fft", [](const std::vector<double> &x) {
        const auto bins = numeric::real_dft(x, x.size());
        List out;
        out.reserve(bins.size());
        prefer_huge_pages(out.data(), bins.size() * sizeof(Value));
        for (const auto &b : bins) out.emplace_back(magnitude(b));
        return Value(std::move(out));
    });
}

Unary auto_correlation() {
    return numeric("autoCorrelation", [](const std::vector<double> &x) {
        const Moments m = moments(x);
        // A missing value leaves every lag unknown, whichever way the sums are taken.
        if (m.n < x.size()) return Value(doubles_list(std::vector<double>(x.size(), kNaN)));
        std::vector<double> d(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - m.mean;
        auto acf = lag_products(d);
        for (double &v : acf) v /= m.m2;
        return Value(doubles_list(acf));
    });
}

Unary distance_variance() {
    return numeric("distanceVariance",
                   [](const std::vector<double> &x) { return Value(std::sqrt(dcov2(x, x))); });
}

Binary correlation() {
    return numeric2("correlation", true,
                    [](const std::vector<double> &x, const std::vector<double> &y) {
                        const auto m = transforms::paired_moments(x, y);
                        return Value(m.n < 2 ? kNaN : m.xy / std::sqrt(m.xx * m.yy));
                    });
}

Binary cross_correlation() {
    return numeric2("crossCorrelation", false,
                    [](const std::vector<double> &x, const std::vector<double> &y) {
                        const Moments mx = moments(x), my = moments(y);
                        std::vector<double> a(x.size()), b(y.rbegin(), y.rend());
                        for (std::size_t i = 0; i < x.size(); ++i) a[i] = x[i] - mx.mean;
                        for (double &v : b) v -= my.mean;
                        auto out = convolve_full(a, b);
                        const double scale = static_cast<double>(x.size()) * mx.sd(0) * my.sd(0);
                        for (double &v : out) v /= scale;
                        return Value(doubles_list(out));
                    });
}

Binary convolve() {
    return numeric2("convolve", false,
                    [](const std::vector<double> &x, const std::vector<double> &y) {
                        return Value(doubles_list(convolve_full(x, y)));
                    });
}

Binary distance_covariance() {
    return numeric2("distanceCovariance", true,
                    [](const std::vector<double> &x, const std::vector<double> &y) {
                        return Value(std::sqrt(std::max(0.0, dcov2(x, y))));
                    });
}

Binary distance_correlation() {
    return numeric2(
        "distanceCorrelation", true,
        [](const std::vector<double> &x, const std::vector<double> &y) {
            const double v = dcov2(x, x) * dcov2(y, y);
            return Value(v > 0 ? std::sqrt(std::max(0.0, dcov2(x, y)) / std::sqrt(v)) : kNaN);
        });
}

Binary mutual_information() {
    return std::make_shared<FunctionBinaryReducer>(
        [](const ObservationCollection &a, const ObservationCollection &b) {
            if (a.size() != b.size())
                fail(ErrorKind::IllegalArgument, "mutualInformation: the series differ in length (",
                     a.size(), " and ", b.size(), ")");
            if (a.is_empty()) return Value(kNaN);
            const auto la = labels(a), lb = labels(b);
            std::unordered_map<long long, double> pa, pb;
            std::unordered_map<long long, std::unordered_map<long long, double>> joint;
            const double n = static_cast<double>(a.size());
            for (std::size_t i = 0; i < la.size(); ++i) {
                pa[la[i]] += 1 / n, pb[lb[i]] += 1 / n;
                joint[la[i]][lb[i]] += 1 / n;
            }
            double mi = 0.0;
            for (const auto &[i, row] : joint)
                for (const auto &[j, p] : row) mi += p * std::log(p / (pa[i] * pb[j]));
            return Value(std::max(0.0, mi));
        });
}

}  // namespace tse::reducers::math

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
#include "tse/numeric/scaling.h"
#include "tse/numeric/wide_sum.h"
#include "tse/transforms/column_math.h"
#include "tse/transforms/sliding.h"

namespace tse::reducers::math {

using transforms::Moments;
using transforms::moments;
using transforms::numbers;
using transforms::Slide;
using Column = std::vector<double>;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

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

// Equal-width buckets of [lo, hi] as numpy draws them: the edges of linspace(lo, hi, k + 1),
// j * step + lo with the last one hi. Bounds beyond the reach of the scaling helper are taken
// scaled by a power of two, edges and values alike, so that hi - lo stays finite.
class Buckets {
  public:
    Buckets(double lo, double hi, long long k)
        : e_(numeric::scale_exponent(std::max(std::fabs(lo), std::fabs(hi)))),
          lo_(std::ldexp(lo, -e_)),
          width_(std::ldexp(hi, -e_) - lo_),
          k_(static_cast<std::size_t>(k)),
          edges_(static_cast<std::size_t>(k) + 1) {
        const double step = width_ / static_cast<double>(k);
        for (std::size_t j = 0; j + 1 < edges_.size(); ++j)
            edges_[j] = static_cast<double>(j) * step + lo_;
        edges_.back() = std::ldexp(hi, -e_);
    }

    // The upper edge of bucket j, in the values' own units.
    double upper(std::size_t j) const { return std::ldexp(edges_[j + 1], e_); }

    // The bucket of v, or -1 outside [lo, hi]: numpy's rule, an estimate from v's share of the
    // range moved to the bucket whose edges hold v, each bucket half-open but the last.
    long long of(double v) const {
        if (e_) v = std::ldexp(v, -e_);
        if (!(v >= edges_.front() && v <= edges_.back())) return -1;
        auto b = static_cast<std::size_t>((v - lo_) / width_ * static_cast<double>(k_));
        if (b == k_) --b;
        if (v < edges_[b]) --b;
        if (b + 1 != k_ && v >= edges_[b + 1]) ++b;
        return static_cast<long long>(b);
    }

  private:
    int e_;
    double lo_, width_;
    std::size_t k_;
    std::vector<double> edges_;
};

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
    const auto powers = transforms::present_central_powers(x, m.mean, m.correction);
    Central c;
    c.n = static_cast<double>(m.n);
    c.m2 = powers.squares / c.n, c.m3 = powers.cubes / c.n, c.m4 = powers.fourths / c.n;
    return c;
}

// The central moments of the values, or of the values scaled by a power of two where theirs
// leave the double range: skewness and kurtosis are the same for both.
Central sound_central(const Column &x) {
    return numeric::scale_free(x, central, [](const Central &c) {
        return numeric::well_inside(c.m2) && numeric::well_inside(c.m4);
    });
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
        // Bins are the same for the values scaled by a power of two, and hi - lo stays finite.
        auto x = numbers(c, "mutualInformation");
        const int e = numeric::scale_exponent(x);
        x = numeric::scaled(std::move(x), e);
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

struct Fit {
    double slope = kNaN, intercept = kNaN, r_squared = kNaN;
};

// Least squares of the present y on the ticks. With an intercept the ticks are taken as exact
// offsets from the middle tick, so that the fit does not depend on where the ticks start;
// through the origin they are taken as they are.
Fit fit_on_ticks(const ObservationCollection &c, const Column &y, bool with_intercept) {
    const long long origin = with_intercept && !y.empty() ? c.tick(y.size() / 2) : 0;
    const auto tick = [&](std::size_t i) {
        return static_cast<double>(static_cast<__int128>(c.tick(i)) - origin);
    };
    double n = 0, st = 0, sy = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (!std::isnan(y[i])) n += 1, st += tick(i), sy += y[i];
    Fit fit;
    if (n < (with_intercept ? 2 : 1)) return fit;
    if (with_intercept) {
        const double tm = st / n, ym = sy / n;
        double ctt = 0, cty = 0, cyy = 0;
        for (std::size_t i = 0; i < y.size(); ++i) {
            if (std::isnan(y[i])) continue;
            const double dt = tick(i) - tm, dy = y[i] - ym;
            ctt += dt * dt, cty += dt * dy, cyy += dy * dy;
        }
        fit.slope = cty / ctt;
        fit.intercept = ym - fit.slope * (static_cast<double>(origin) + tm);
        fit.r_squared = std::min(1.0, cty * cty / (ctt * cyy));
        return fit;
    }
    double stt = 0, sty = 0;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (!std::isnan(y[i])) stt += tick(i) * tick(i), sty += tick(i) * y[i];
    fit.slope = sty / stt;
    fit.intercept = 0.0;
    double residual = 0, syy = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::isnan(y[i])) continue;
        const double r = y[i] - fit.slope * tick(i);
        residual += r * r, syy += y[i] * y[i];
    }
    fit.r_squared = 1.0 - residual / syy;
    return fit;
}

}  // namespace

Unary sum() {
    // Only a sum that is not finite may have overflowed on its way (see present_mean).
    return sliding(Slide::Sum, numeric("sum", [](const Column &x) {
                       return Value(numeric::rescaled_unless(
                           x, 1,
                           [](const Column &v) {
                               const auto total = transforms::present_sum(v);
                               return total.n ? total.sum : kNaN;
                           },
                           [](double total) { return std::isfinite(total); }));
                   }));
}

Unary average() {
    return sliding(Slide::Average, numeric("average", [](const Column &x) {
                       return Value(transforms::present_mean(x));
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
    return sliding(Slide::StandardDeviation, numeric("standardDeviation", [](const Column &x) {
                       return Value(transforms::present_sd(x, 1));
                   }));
}

Unary skewness() {
    return numeric("skewness", [](const Column &x) {
        const Central c = sound_central(x);
        if (c.n < 3 || !(c.m2 > 0)) return Value(kNaN);
        return Value(std::sqrt(c.n * (c.n - 1)) / (c.n - 2) * c.m3 / std::pow(c.m2, 1.5));
    });
}

Unary kurtosis() {
    return numeric("kurtosis", [](const Column &x) {
        const Central c = sound_central(x);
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
    const auto edges = std::make_shared<const Buckets>(lo, hi, buckets);
    return numeric("histogram", [=](const Column &x) {
        std::vector<long long> counts(static_cast<std::size_t>(buckets), 0);
        long long counted = 0;
        for (double v : x) {
            const long long b = edges->of(v);
            if (b < 0) continue;
            ++counts[static_cast<std::size_t>(b)];
            ++counted;
        }
        List out;
        out.reserve(counts.size());
        for (long long k : counts) {
            if (normalize)
                out.emplace_back(static_cast<double>(k) / static_cast<double>(counted));
            else
                out.emplace_back(k);
        }
        return Value(std::move(out));
    });
}

Unary cdf(double lo, double hi, long long buckets) {
    transforms::at_least_one(buckets, "cdf: the bucket count");
    if (!(hi > lo)) fail(ErrorKind::IllegalArgument, "cdf: max ", hi, " must exceed min ", lo);
    const auto edges = std::make_shared<const Buckets>(lo, hi, buckets);
    return numeric("cdf", [=](const Column &x) {
        const auto v = sorted_present(x);
        List out;
        for (std::size_t j = 0; j < static_cast<std::size_t>(buckets); ++j) {
            const auto below = std::upper_bound(v.begin(), v.end(), edges->upper(j)) - v.begin();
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
        return Value(numeric::rescaled(y, 1, [&c](const Column &v) {
            double s = 0.0;
            for (std::size_t i = 1; i < v.size(); ++i)
                s += static_cast<double>(c.tick(i) - c.tick(i - 1)) * (v[i] + v[i - 1]) / 2.0;
            return s;
        }));
    });
}

// The sum of squares of the present values over `divisor`; NaN when none is present.
double energy_over(const Column &x, double divisor) {
    const auto squares = transforms::present_squares(x, 0.0);
    return squares.n ? squares.sum / divisor : kNaN;
}

Unary abs_energy() {
    // Squares only grow the sum: it overflows only when its answer does.
    return numeric("absEnergy", [](const Column &x) { return Value(energy_over(x, 1.0)); });
}

Unary abs_sum_of_changes() {
    return numeric("absSumOfChanges", [](const Column &x) {
        // Missing values are skipped: the changes are those between the present values.
        double s = 0.0, previous = kNaN;
        for (double v : x) {
            if (std::isnan(v)) continue;
            if (!std::isnan(previous)) s += std::fabs(v - previous);
            previous = v;
        }
        return Value(s);
    });
}

Unary c3(long long lag) {
    if (lag < 0) fail(ErrorKind::IllegalArgument, "c3: the lag must not be negative, got ", lag);
    const auto l = static_cast<std::size_t>(lag);
    return numeric("c3", [l](const Column &x) {
        if (x.size() <= 2 * l) return Value(kNaN);
        const std::size_t m = x.size() - 2 * l;
        // Within the reach no product leaves the range. Beyond it a huge value's products with
        // ordinary ones are finite, but not once the values are scaled by it: each product then
        // carries an exponent of its own.
        if (numeric::scale_exponent(x) == 0) {
            double s = 0.0;
            for (std::size_t i = 0; i < m; ++i) s += x[i + 2 * l] * x[i + l] * x[i];
            return Value(s / static_cast<double>(m));
        }
        const auto w = numeric::wide_column(x);
        numeric::WideSum s;
        for (std::size_t i = 0; i < m; ++i) s.add(w[i + 2 * l] * w[i + l] * w[i]);
        return Value(s.over(static_cast<double>(m)));
    });
}

Unary energy_ratio(double sum_squares) {
    if (sum_squares == 0.0 || std::isnan(sum_squares))
        fail(ErrorKind::IllegalArgument, "energyRatio: the sum of squares must be non-zero, got ",
             sum_squares);
    return numeric("energyRatio", [sum_squares](const Column &x) {
        return Value(numeric::rescaled(
            x, 2, [sum_squares](const Column &v) { return energy_over(v, sum_squares); }));
    });
}

Unary regression(bool with_intercept) {
    return std::make_shared<FunctionReducer>([with_intercept](const ObservationCollection &c) {
        const auto y = numbers(c, "regression");
        const int e = numeric::scale_exponent(y);
        const Fit fit = fit_on_ticks(c, e ? numeric::scaled(y, e) : y, with_intercept);
        Record out;
        out.set("slope", std::ldexp(fit.slope, e));
        out.set("intercept", std::ldexp(fit.intercept, e));
        out.set("r_squared", fit.r_squared);
        return Value(std::move(out));
    });
}

Unary fft() {
    return numeric("fft", [](const Column &x) {
        return Value(doubles_list(numeric::rescaled(x, 1, [](const Column &v) {
            const auto bins = numeric::real_dft(v, v.size());
            Column out(bins.size());
            for (std::size_t k = 0; k < bins.size(); ++k) out[k] = magnitude(bins[k]);
            return out;
        })));
    });
}

Unary auto_correlation() {
    return numeric("autoCorrelation", [](const Column &x) {
        return Value(doubles_list(numeric::rescaled(x, 0, [](const Column &v) {
            // A missing value counts as one at the mean: it adds nothing to any lag's sum,
            // and every lag keeps its place.
            const Moments m = moments(v);
            Column d(v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                d[i] = std::isnan(v[i]) ? 0.0 : m.deviation(v[i]);
            auto acf = lag_products(d);
            const double m2 = acf.empty() ? kNaN : acf[0];
            for (double &a : acf) a /= m2;
            return acf;
        })));
    });
}

Unary distance_variance() {
    return numeric("distanceVariance", [](const Column &x) {
        return Value(
            numeric::rescaled(x, 1, [](const Column &v) { return std::sqrt(dcov2(v, v)); }));
    });
}

Binary correlation() {
    return numeric2("correlation", true, [](const Column &x, const Column &y) {
        const auto m = numeric::scale_free(x, y, transforms::paired_moments, [](const auto &s) {
            return numeric::well_inside(s.xx) && numeric::well_inside(s.yy);
        });
        return Value(m.n < 2 ? kNaN : m.xy / std::sqrt(m.xx * m.yy));
    });
}

Binary cross_correlation() {
    return numeric2("crossCorrelation", false, [](const Column &x, const Column &y) {
        return Value(doubles_list(numeric::rescaled(x, y, 0, [](const Column &p, const Column &q) {
            const Moments mp = moments(p), mq = moments(q);
            Column a(p.size()), b(q.rbegin(), q.rend());
            for (std::size_t i = 0; i < p.size(); ++i) a[i] = mp.deviation(p[i]);
            for (double &v : b) v = mq.deviation(v);
            auto out = convolve_full(a, b);
            const double scale = static_cast<double>(p.size()) * mp.sd(0) * mq.sd(0);
            for (double &v : out) v /= scale;
            return out;
        })));
    });
}

Binary convolve() {
    return numeric2("convolve", false, [](const Column &x, const Column &y) {
        return Value(doubles_list(convolve_wide(x, y)));
    });
}

Binary distance_covariance() {
    return numeric2("distanceCovariance", true, [](const Column &x, const Column &y) {
        return Value(numeric::rescaled(x, y, 0.5, [](const Column &a, const Column &b) {
            return std::sqrt(std::max(0.0, dcov2(a, b)));
        }));
    });
}

Binary distance_correlation() {
    return numeric2("distanceCorrelation", true, [](const Column &x, const Column &y) {
        return Value(numeric::rescaled(x, y, 0, [](const Column &a, const Column &b) {
            const double v = dcov2(a, a) * dcov2(b, b);
            // Zero when either variable is constant (Székely).
            if (v == 0.0 && !a.empty()) return 0.0;
            return std::sqrt(std::max(0.0, dcov2(a, b)) / std::sqrt(v));
        }));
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

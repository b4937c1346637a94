// engine/src/transforms/math.cc
#include "tse/transforms/math.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "tse/core/error.h"
#include "tse/core/rng.h"
#include "tse/numeric/fft.h"
#include "tse/numeric/ols.h"
#include "tse/numeric/scaling.h"
#include "tse/transforms/column_math.h"

namespace tse::transforms::math {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// x' = x + scale(x) * eps, eps ~ N(centre, sd^2) drawn from (operation, tick, index within
// the tick), so a result does not depend on how the series was batched.
ObservationCollection::Ptr with_noise(const ObservationCollection &c, const char *operation,
                                      double centre, double sd, bool multiply) {
    auto x = numbers(c, operation);
    const Rng base = Rng::for_operation(operation);
    std::uint64_t within = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Numbers the observations that share a tick, so that each has a draw of its own: ticks 5,
        // 5, 5, 8 give 0, 1, 2, 0.
        within = (i > 0 && c.tick(i) == c.tick(i - 1)) ? within + 1 : 0;
        // A new generator for each observation, so no draw depends on how many came before it. The
        // unsigned product wraps modulo 2^64 without undefined behaviour, and as the factor is
        // odd, different ticks keep different products.
        Rng rng =
            base.stream(static_cast<std::uint64_t>(c.tick(i)) * 0x9E3779B97F4A7C15ULL + within);
        const double eps = rng.normal(centre, sd);
        // A missing value stays NaN through either form.
        x[i] = multiply ? x[i] * eps : x[i] + eps;
    }
    return c.with_values(collections::ValueColumn(std::move(x)));
}

// Division bound: built for AVX2 too, taken where the processor has it.
__attribute__((target_clones("avx2", "default"))) std::vector<double> rescaled(
    const std::vector<double> &x, double mn, double range, double lo, double hi) {
    const double *p = x.data();
    // Maps mn to lo and mn + range to hi: with mn = 10, range = 20, lo = -1 and hi = 1, the value
    // 15 gives -1 + 5 * 2 / 20 = -0.5. NaN passes through. The caller must rule out a zero range.
    return generated(x.size(), [=](std::size_t i) { return lo + (p[i] - mn) * (hi - lo) / range; });
}

std::shared_ptr<Transform> scaler(double lo, double hi) {
    return std::make_shared<FunctionTransform>([lo, hi](const ObservationCollection &c) {
        std::vector<double> scratch;
        const auto &x = numbers(c, "minMaxScaler", scratch);
        const PresentRange r = present_range(x);
        // The answer is the same for the values scaled by a power of two, whose range stays
        // finite where max - min of the values themselves would overflow.
        const int e = numeric::scale_exponent(std::max(std::fabs(r.least), std::fabs(r.greatest)));
        // The least value and the range are brought to the same scale as the values handed to
        // rescaled below; mixing scales would shift the result.
        const double mn = std::ldexp(r.least, -e);
        const double range = std::ldexp(r.greatest, -e) - mn;
        auto scaled =
            !(range > 0.0)
                ? generated(x.size(),
                            [&x, lo](std::size_t i) { return std::isnan(x[i]) ? x[i] : lo; })
            : e ? rescaled(numeric::scaled(x, e), mn, range, lo, hi)
                : rescaled(x, mn, range, lo, hi);
        return c.with_values(collections::ValueColumn(std::move(scaled)));
    });
}

}  // namespace

std::shared_ptr<Transform> zscore() {
    return numeric_map("zscore", [](std::vector<double> x) {
        // Unchanged by scaling, which keeps the squares of values near the ends in range.
        Moments m = moments(x);
        // The exponent stays 0 when the sum of squares is already in a good range. Otherwise the
        // values are scaled and the moments taken again, since the first ones belong to the old
        // scale.
        if (const int e = numeric::well_inside(m.m2) ? 0 : numeric::scale_exponent(x)) {
            x = numeric::scaled(std::move(x), e);
            m = moments(x);
        }
        const double sd = m.sd(0);
        if (sd > 0.0) {
            for (double &v : x) v = m.deviation(v) / sd;
        } else {
            // Without a positive deviation no score is defined, so the whole column becomes NaN
            // rather than infinities from a division by zero.
            std::fill(x.begin(), x.end(), kNaN);
        }
        return x;
    });
}

std::shared_ptr<Transform> zscore(double mean, double sd) {
    // Written as a negation so that NaN is refused too. With a fixed mean and sd each score
    // depends on its own value alone: 130 with mean 100 and sd 15 gives 2.
    if (!(sd > 0.0)) fail(ErrorKind::IllegalArgument, "zscore: sd must be positive, got ", sd);
    return numeric_map("zscore", [mean, sd](std::vector<double> x) {
        for (double &v : x) v = (v - mean) / sd;
        return x;
    });
}

std::shared_ptr<Transform> difference() {
    return std::make_shared<FunctionTransform>([](const ObservationCollection &c) {
        std::vector<double> scratch;
        const auto &x = numbers(c, "difference", scratch);
        // Also keeps size() - 1 below from wrapping around on an empty series.
        if (x.size() < 2) return collection_of({}, std::vector<double>{}, c);
        const double *p = x.data();
        auto d = generated(x.size() - 1, [p](std::size_t i) { return p[i + 1] - p[i]; });
        // Each difference sits at the later tick of its pair, so the first tick drops out: 3, 7,
        // 12 becomes 4, 5 at the second and third ticks.
        return c.with_values_from(1, collections::ValueColumn(std::move(d)));
    });
}

std::shared_ptr<Transform> awgn(double mean, double sd) {
    // NaN gets past this test on purpose of the defaults below: a NaN sd asks for the deviation of
    // the series itself, and a NaN mean for 0.
    if (sd < 0.0) fail(ErrorKind::IllegalArgument, "awgn: sd must not be negative, got ", sd);
    return std::make_shared<FunctionTransform>([mean, sd](const ObservationCollection &c) {
        const double s = std::isnan(sd) ? present_sd(numbers(c, "awgn"), 0) : sd;
        return with_noise(c, "awgn", std::isnan(mean) ? 0.0 : mean, s, false);
    });
}

std::shared_ptr<Transform> mwgn(double sd) {
    // Unlike in awgn, NaN is refused here, as there is no default to put in its place.
    if (!(sd >= 0.0)) fail(ErrorKind::IllegalArgument, "mwgn: sd must not be negative, got ", sd);
    return std::make_shared<FunctionTransform>(
        [sd](const ObservationCollection &c) { return with_noise(c, "mwgn", 1.0, sd, true); });
}

std::shared_ptr<Transform> paa(long long buckets) {
    at_least_one(buckets, "paa: the bucket count");
    return std::make_shared<FunctionTransform>([buckets](const ObservationCollection &c) {
        const auto x = numbers(c, "paa");
        const std::size_t n = x.size();
        // Capped at n so that no bucket is empty. An empty series gives m = 0, the loop does not
        // run, and n / m is never computed with a zero divisor.
        const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(buckets), n);
        std::vector<long long> ticks;
        std::vector<double> means;
        std::size_t start = 0;
        for (std::size_t b = 0; b < m; ++b) {
            // The first n % m buckets take one observation more, so the lengths add up to n: 10
            // observations in 4 buckets split into 3, 3, 2, 2.
            const std::size_t len = n / m + (b < n % m ? 1 : 0);
            const auto from = x.begin() + static_cast<std::ptrdiff_t>(start);
            // A bucket is placed at the tick of its first observation.
            ticks.push_back(c.tick(start));
            means.push_back(present_mean(std::vector<double>(from, from + len)));
            start += len;
        }
        return collection_of(std::move(ticks), std::move(means), c);
    });
}

std::shared_ptr<Transform> sax(double lo, double hi, long long bins) {
    at_least_one(bins, "sax: the bin count");
    if (!(hi > lo)) fail(ErrorKind::IllegalArgument, "sax: max ", hi, " must exceed min ", lo);
    return std::make_shared<FunctionTransform>([lo, hi, bins](const ObservationCollection &c) {
        std::vector<double> scratch;
        const auto &values = numbers(c, "sax", scratch);
        const double top = static_cast<double>(bins - 1);
        // Bounds so far apart that hi - lo would overflow are taken scaled, values alike.
        const int e = numeric::scale_exponent(std::max(std::fabs(lo), std::fabs(hi)));
        const double low = std::ldexp(lo, -e), width = std::ldexp(hi, -e) - low;
        std::vector<double> scaled_values;
        if (e) scaled_values = numeric::scaled(values, e);
        // Refers to one of two vectors that both outlive the loop, so no copy is made when no
        // scaling is needed.
        const auto &x = e ? scaled_values : values;
        std::vector<long long> symbols(x.size());
        bool any_missing = false;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Clamped first, then truncated: the floor of a value in [0, top], and no
            // out-of-range conversion; NaN lands on 0 and is marked null below.
            const double b = (x[i] - low) / width * static_cast<double>(bins);
            symbols[i] = static_cast<long long>(b >= 0.0 ? (b <= top ? b : top) : 0.0);
            // True just for NaN, which is the one value unequal to itself. The mask is built in a
            // second pass, and stays empty when nothing is missing.
            any_missing |= x[i] != x[i];
        }
        std::vector<bool> missing;
        if (any_missing) {
            missing.resize(x.size());
            for (std::size_t i = 0; i < x.size(); ++i) missing[i] = std::isnan(x[i]);
        }
        return c.with_values(collections::ValueColumn(std::move(symbols), std::move(missing)));
    });
}

std::shared_ptr<Transform> ema(long long window) {
    at_least_one(window, "ema: the window");
    // A window of 1 gives alpha = 1 and returns the series unchanged.
    const double alpha = 1.0 / static_cast<double>(window);
    return numeric_map("ema", [alpha](std::vector<double> x) {
        double z = kNaN;
        for (double &v : x) {
            // A gap stays NaN in the output and leaves z alone, so the average carries on from the
            // last present value.
            if (std::isnan(v)) continue;
            // The first present value starts the average. With a window of 4, alpha is 0.25, and
            // 8, 12 gives 8, then 0.25 * 12 + 0.75 * 8 = 9.
            z = std::isnan(z) ? v : alpha * v + (1.0 - alpha) * z;
            v = z;
        }
        return x;
    });
}

std::shared_ptr<Transform> discrete_cosine() {
    return std::make_shared<FunctionTransform>([](const ObservationCollection &c) {
        std::vector<double> scratch;
        return c.with_values(collections::ValueColumn(
            numeric::rescaled(numbers(c, "discreteCosine", scratch), 1, numeric::orthonormal_dct)));
    });
}

std::shared_ptr<Transform> fit_regression(double period) {
    if (!(period > 0.0))
        fail(ErrorKind::IllegalArgument, "fitRegression: the period must be positive, got ",
             period);
    return std::make_shared<FunctionTransform>([period](const ObservationCollection &c) {
        const auto y = numbers(c, "fitRegression");
        const std::size_t n = y.size();
        if (n == 0) return collection_of({}, std::vector<double>{}, c);
        // The angular frequency, with acos(-1) as pi, so that the sine and cosine below repeat
        // every period ticks.
        const double w = 2.0 * std::acos(-1.0) / period;
        // One row of the model: a constant, a linear trend and one sine and cosine pair. Time
        // counts from the first tick, which keeps the trend column small when ticks are large. The
        // same row serves the fit and the prediction, so the two cannot drift apart.
        auto row = [&](std::size_t i) {
            const double tau = static_cast<double>(c.tick(i) - c.tick(0));
            Eigen::RowVector4d r;
            r << 1.0, tau, std::sin(w * tau), std::cos(w * tau);
            return r;
        };
        // Missing values are left out of the fit, yet their ticks still receive a fitted value
        // below.
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isnan(y[i])) kept.push_back(i);
        Eigen::MatrixXd design(kept.size(), 4);
        for (std::size_t r = 0; r < kept.size(); ++r) design.row(r) = row(kept[r]);
        auto fitted = numeric::rescaled(y, 1, [&](const std::vector<double> &v) {
            Eigen::VectorXd target(kept.size());
            // Read from v, the values passed in by numeric::rescaled, and not from y, whose scale
            // may differ. The design matrix depends on ticks alone and so is built once, outside.
            for (std::size_t r = 0; r < kept.size(); ++r) target(r) = v[kept[r]];
            const Eigen::VectorXd beta = kept.empty()
                                             ? Eigen::VectorXd::Constant(4, kNaN)
                                             : numeric::least_squares(design, target).coefficients;
            std::vector<double> out(n);
            for (std::size_t i = 0; i < n; ++i) out[i] = row(i).dot(beta);
            return out;
        });
        return c.with_values(collections::ValueColumn(std::move(fitted)));
    });
}

std::shared_ptr<Transform> min_max_scaler() { return scaler(0.0, 1.0); }

std::shared_ptr<Transform> min_max_scaler(double lo, double hi) {
    // Equal bounds are allowed and send each present value to lo, whereas sax needs a width to
    // divide by. A NaN bound fails the test.
    if (!(hi >= lo))
        fail(ErrorKind::IllegalArgument, "minMaxScaler: max ", hi, " must not be below min ", lo);
    return scaler(lo, hi);
}

}  // namespace tse::transforms::math

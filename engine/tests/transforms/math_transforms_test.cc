// engine/tests/transforms/math_transforms_test.cc
// The numeric transforms against direct references written out here, and their parameter checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/transforms/duplicates.h"
#include "tse/transforms/math.h"

namespace {

using namespace tse;
using tse::collections::ObservationCollection;
using tse::collections::ValueColumn;

// Stands for both a missing input and an expected null or NaN output.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// One gap in the middle, negative values and no order, so minimum, maximum and running state are
// all met away from the first element.
const std::vector<double> kX = {4.0, -1.5, 2.25, kNan, 7.0, 0.5, 3.0, -2.0};

ObservationCollection::Ptr doubles(const std::vector<double> &x) {
    std::vector<long long> ticks(x.size());
    // Ticks run -5, -2, 1 and so on. None equals its own index, so a transform that emitted
    // positions in place of ticks would be caught. The cast comes first to keep the subtraction
    // signed.
    for (std::size_t i = 0; i < x.size(); ++i) ticks[i] = static_cast<long long>(i) * 3 - 5;
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(x));
}

struct Expected {
    std::vector<std::size_t> positions;  // the input positions whose ticks the output carries
    std::vector<double> values;          // NaN for a null or NaN value
};

// Only NaN is dropped; an infinity would stay.
std::vector<double> finite_of(const std::vector<double> &x) {
    std::vector<double> out;
    for (double v : x)
        if (!std::isnan(v)) out.push_back(v);
    return out;
}

// Keeps every position, gaps included, so f itself decides what a NaN becomes. Plain arithmetic
// passes it through.
Expected elementwise(const std::vector<double> &x, const std::function<double(double)> &f) {
    Expected e;
    for (std::size_t i = 0; i < x.size(); ++i) {
        e.positions.push_back(i);
        e.values.push_back(f(x[i]));
    }
    return e;
}

// The first position has no predecessor and gives no output. One gap spoils two results: the NaN
// at position 3 of kX makes the differences at 3 and 4 NaN.
Expected difference(const std::vector<double> &x) {
    Expected e;
    for (std::size_t i = 1; i < x.size(); ++i) {
        e.positions.push_back(i);
        e.values.push_back(x[i] - x[i - 1]);
    }
    return e;
}

// Mean and deviation skip the gaps, and the deviation divides by n, not n - 1. The gaps still
// appear in the output as NaN.
Expected zscore(const std::vector<double> &x) {
    const auto f = finite_of(x);
    double mean = 0.0, ss = 0.0;
    for (double v : f) mean += v / f.size();
    for (double v : f) ss += (v - mean) * (v - mean);
    const double sd = std::sqrt(ss / f.size());
    return elementwise(x, [&](double v) { return (v - mean) / sd; });
}

// numpy.array_split buckets: the first n mod m are one longer; each bucket's mean.
Expected paa(const std::vector<double> &x, std::size_t m) {
    // Asking for more buckets than values gives one bucket per value, so no bucket is empty.
    m = std::min(m, x.size());
    Expected e;
    std::size_t start = 0;
    for (std::size_t b = 0; b < m; ++b) {
        // For the 8 values of kX and m = 3 the lengths are 3, 3 and 2, starting at 0, 3 and 6. The
        // middle bucket holds NaN, 7 and 0.5, and its mean over the two present values is 3.75.
        const std::size_t len = x.size() / m + (b < x.size() % m ? 1 : 0);
        double sum = 0.0;
        std::size_t count = 0;
        for (std::size_t i = start; i < start + len; ++i)
            if (!std::isnan(x[i])) sum += x[i], ++count;
        e.positions.push_back(start);
        e.values.push_back(count ? sum / count : kNan);
        start += len;
    }
    return e;
}

Expected ema(const std::vector<double> &x, double w) {
    Expected e;
    double z = kNan;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The first present value seeds the average; a gap outputs NaN but leaves z as it was.
        // With w = 3, the inputs 4 and -1.5 give 4 and then -0.5 + 2/3 * 4, about 2.167. With w =
        // 1 the old state has weight 0 and the input comes back unchanged.
        if (!std::isnan(x[i])) z = std::isnan(z) ? x[i] : x[i] / w + (1.0 - 1.0 / w) * z;
        e.positions.push_back(i);
        e.values.push_back(std::isnan(x[i]) ? kNan : z);
    }
    return e;
}

// The orthonormal DCT-II, where coefficient k is placed on the tick of input k. Every coefficient
// sums over all the inputs, so a single NaN would spread to the whole output; the test therefore
// passes the series without gaps.
Expected dct(const std::vector<double> &x) {
    const double pi = std::acos(-1.0);
    const std::size_t n = x.size();
    Expected e;
    for (std::size_t k = 0; k < n; ++k) {
        double s = 0.0;
        for (std::size_t t = 0; t < n; ++t)
            s += x[t] * std::cos(pi * k * (2.0 * t + 1) / (2.0 * n));
        e.positions.push_back(k);
        e.values.push_back(s * std::sqrt((k == 0 ? 1.0 : 2.0) / n));
    }
    return e;
}

// Needs at least one present value and two distinct ones: a constant series would divide 0 by 0,
// so its test states the expected values directly.
Expected min_max(const std::vector<double> &x, double lo, double hi) {
    const auto f = finite_of(x);
    const double mn = *std::min_element(f.begin(), f.end()),
                 mx = *std::max_element(f.begin(), f.end());
    return elementwise(x, [&](double v) { return lo + (v - mn) * (hi - lo) / (mx - mn); });
}

// Bins of numpy.digitize(x, linspace(lo, hi, k + 1)[1:-1]); NaN for a missing value.
Expected sax(const std::vector<double> &x, double lo, double hi, int k) {
    return elementwise(x, [&](double v) {
        // Without this test a NaN would fail every comparison below and land in bin 0.
        if (std::isnan(v)) return kNan;
        int bin = 0;
        // Only the k - 1 inner edges are tested, so values beyond lo or hi fall into the first or
        // last bin. For -2, 6 and 4 bins the edges are 0, 2 and 4; the value 4.0 sits on the last
        // edge and goes up to bin 3, and 7.0 joins it.
        for (int j = 1; j < k; ++j)
            if (v >= lo + (hi - lo) * j / k) bin = j;
        return static_cast<double>(bin);
    });
}

double as_number(const Value &v) { return v.is_null() ? kNan : v.as_double(); }

void expect_matches(const ObservationCollection &in, const ObservationCollection &out,
                    const Expected &e, const std::string &name) {
    // A size mismatch leaves this function before the loop can index past the expected values; the
    // caller goes on with its next case.
    ASSERT_EQ(out.size(), e.values.size()) << name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out.tick(i), in.tick(e.positions[i])) << name << " at " << i;
        const double got = as_number(out.value(i)), want = e.values[i];
        // NaN needs its own branch because it is never near anything, itself included. The
        // tolerance below is absolute up to magnitude 1 and relative above it.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << name << " at " << i << ": " << got;
        else
            EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want))) << name << " at " << i;
    }
}

TEST(MathTransforms, MatchTheirReferencesOnSeriesWithAndWithoutGaps) {
    const std::vector<double> clean = finite_of(kX);
    struct Case {
        std::string name;
        std::shared_ptr<transforms::Transform> transform;
        std::vector<double> x;
        Expected expected;
    };
    const Case cases[] = {
        {"difference", transforms::math::difference(), kX, difference(kX)},
        {"zscore", transforms::math::zscore(), kX, zscore(kX)},
        {"zscore(2, 4)", transforms::math::zscore(2.0, 4.0), kX,
         elementwise(kX, [](double v) { return (v - 2.0) / 4.0; })},
        {"paa(3)", transforms::math::paa(3), kX, paa(kX, 3)},
        {"paa(5)", transforms::math::paa(5), clean, paa(clean, 5)},
        {"paa beyond the size", transforms::math::paa(20), clean, paa(clean, 20)},
        {"ema(3)", transforms::math::ema(3), kX, ema(kX, 3.0)},
        {"ema(1)", transforms::math::ema(1), clean, ema(clean, 1.0)},
        {"discrete cosine", transforms::math::discrete_cosine(), clean, dct(clean)},
        {"min-max", transforms::math::min_max_scaler(), kX, min_max(kX, 0.0, 1.0)},
        {"min-max(-1, 3)", transforms::math::min_max_scaler(-1.0, 3.0), kX, min_max(kX, -1.0, 3.0)},
        {"sax(-2, 6, 4)", transforms::math::sax(-2.0, 6.0, 4), kX, sax(kX, -2.0, 6.0, 4)},
        {"sax clamps", transforms::math::sax(0.0, 1.0, 3), kX, sax(kX, 0.0, 1.0, 3)},
    };
    for (const auto &c : cases) {
        const auto in = doubles(c.x);
        expect_matches(*in, *c.transform->apply(*in), c.expected, c.name);
    }
}

// With all values equal, the range and the deviation are both 0. Scaling must then give the low
// end of the target range, and the z-score must be missing rather than 0.
TEST(MathTransforms, ConstantSeriesScaleToTheLowEndAndHaveNoZscore) {
    const auto in = doubles(std::vector<double>(5, 2.5));
    expect_matches(*in, *transforms::math::min_max_scaler()->apply(*in),
                   elementwise(std::vector<double>(5, 2.5), [](double) { return 0.0; }), "min-max");
    expect_matches(*in, *transforms::math::min_max_scaler(-3.0, 1.0)->apply(*in),
                   elementwise(std::vector<double>(5, 2.5), [](double) { return -3.0; }),
                   "min-max(-3, 1)");
    expect_matches(*in, *transforms::math::zscore()->apply(*in),
                   elementwise(std::vector<double>(5, 2.5), [](double) { return kNan; }), "zscore");
}

// The lambdas build a transform and never apply it, so the exception has to come from the factory
// call.
TEST(MathTransforms, BadParametersFailWhenTheTransformIsBuilt) {
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"zscore sd 0", [] { transforms::math::zscore(1.0, 0.0); }},
        {"zscore sd < 0", [] { transforms::math::zscore(1.0, -2.0); }},
        {"paa 0 buckets", [] { transforms::math::paa(0); }},
        {"sax hi <= lo", [] { transforms::math::sax(1.0, 1.0, 4); }},
        {"sax 0 bins", [] { transforms::math::sax(0.0, 1.0, 0); }},
        {"ema window 0", [] { transforms::math::ema(0); }},
        {"min-max hi < lo", [] { transforms::math::min_max_scaler(2.0, 1.0); }},
    };
    for (const auto &[name, build] : cases) EXPECT_THROW(build(), EngineException) << name;
}

TEST(DuplicateTransforms, ConsecutiveEqualValuesCollapseWithNanEqualToNan) {
    const std::vector<double> x = {1.0, 1.0, 2.0, kNan, kNan, 2.0, 2.0, 1.0};
    const auto in = doubles(x);
    const auto out = transforms::duplicates::remove_consecutive_duplicate_values()->apply(*in);
    Expected e;
    // The first position of each run. Equal values in separate runs both stay, as 2.0 does at
    // positions 2 and 5, and the NaN pair at 3 and 4 counts as one run although NaN does not
    // compare equal to itself.
    for (std::size_t i : {0, 2, 3, 5, 7}) {
        e.positions.push_back(i);
        e.values.push_back(x[i]);
    }
    expect_matches(*in, *out, e, "remove consecutive duplicates");
}

}  // namespace

// engine/tests/reducers/math_reducers_test.cc
// The numeric reducers against direct references written out here, and their parameter checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tse/core/error.h"
#include "tse/reducers/math.h"

namespace {

using namespace tse;
using tse::collections::ObservationCollection;
using tse::collections::ValueColumn;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// Skewed, with repeats, negative values and a gap.
const std::vector<double> kX = {2.5, -1.0, 4.0, 2.5, kNan, 9.75, 0.0, 2.5, -3.25, 6.0, 1.0};

// Wraps x as a series at the ticks 2, 3, 6, 11, 18 and so on. They rise strictly, as a sorted
// series needs, but with gaps of 1, 3, 5, 7, so a reducer that took the spacing as constant would
// miss its reference.
ObservationCollection::Ptr doubles(const std::vector<double> &x) {
    std::vector<long long> ticks(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) ticks[i] = static_cast<long long>(i * i) + 2;
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(x));
}

// Drops the NaN entries and keeps the order, which the sums over neighbouring values depend on.
std::vector<double> known(const std::vector<double> &x) {
    std::vector<double> out;
    for (double v : x)
        if (!std::isnan(v)) out.push_back(v);
    return out;
}

double mean(const std::vector<double> &v) {
    double s = 0.0;
    for (double x : v) s += x;
    return s / v.size();
}

// Divides by n, not n - 1, so k = 2 gives the population variance; the standard deviation case
// corrects it with n / (n - 1).
double central_moment(const std::vector<double> &v, int k) {
    const double m = mean(v);
    double s = 0.0;
    for (double x : v) s += std::pow(x - m, k);
    return s / v.size();
}

// numpy's default linear quantile of the sorted values.
double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    // The fractional rank of the quantile. For the ten known values of kX and q = 0.37 it is 3.33,
    // a third of the way from 1 to 2.5, which gives 1 + 0.33 * 1.5 = 1.495.
    const double h = (v.size() - 1) * q;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    // For q = 1 the rank is the last index and there is no upper neighbour to read.
    return lo + 1 < v.size() ? v[lo] + (h - lo) * (v[lo + 1] - v[lo]) : v[lo];
}

// The third standardised moment with the correction for sample size; it needs at least three
// values, since n - 2 is a divisor.
double skewness(const std::vector<double> &v) {
    const double n = v.size(), g1 = central_moment(v, 3) / std::pow(central_moment(v, 2), 1.5);
    return g1 * std::sqrt(n * (n - 1)) / (n - 2);
}

// Subtracting 3 makes a normal distribution give 0 before the correction for sample size, which
// needs at least four values because of the factor n - 3.
double kurtosis(const std::vector<double> &v) {
    const double n = v.size(), g2 = central_moment(v, 4) / std::pow(central_moment(v, 2), 2) - 3;
    return ((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3));
}

// Entropy in natural logarithms over the shares of equal values. In kX, 2.5 occurs three times in
// ten and seven values once, giving about 0.361 + 1.612 = 1.973. NaN must be removed beforehand,
// as it has no place in the ordering of a map.
double entropy(const std::vector<double> &v) {
    std::map<double, double> counts;
    for (double x : v) counts[x] += 1.0;
    double h = 0.0;
    for (const auto &[_, c] : counts) h -= c / v.size() * std::log(c / v.size());
    return h;
}

using ReducerCase = std::pair<std::string, std::pair<reducers::math::Unary, double>>;

void expect_reductions(const std::vector<ReducerCase> &cases, const ObservationCollection &c) {
    for (const auto &[name, reducer_and_expected] : cases) {
        const auto &[reducer, expected] = reducer_and_expected;
        // The tolerance is relative above 1 and absolute below: 5e-10 for an expected 500, but
        // 1e-12 for 0.01.
        EXPECT_NEAR(reducer->reduce(c).as_double(), expected,
                    1e-12 * std::max(1.0, std::fabs(expected)))
            << name;
    }
}

TEST(UnaryReducers, SkipMissingValuesAndMatchTheirReferences) {
    namespace m = reducers::math;
    // The reducers get the series with its gap while the references get the values without it, so
    // they agree only if NaN is skipped and not counted in n.
    const auto c = doubles(kX);
    const auto v = known(kX);
    const double n = v.size();
    const std::vector<ReducerCase> cases = {
        {"sum", {m::sum(), mean(v) * n}},
        {"average", {m::average(), mean(v)}},
        {"min", {m::min(), *std::min_element(v.begin(), v.end())}},
        {"max", {m::max(), *std::max_element(v.begin(), v.end())}},
        {"median", {m::median(), quantile(v, 0.5)}},
        {"percentile 0", {m::percentile(0.0), quantile(v, 0.0)}},
        {"percentile 0.37", {m::percentile(0.37), quantile(v, 0.37)}},
        {"percentile 1", {m::percentile(1.0), quantile(v, 1.0)}},
        {"standard deviation",
         {m::standard_deviation(), std::sqrt(central_moment(v, 2) * n / (n - 1))}},
        {"skewness", {m::skewness(), skewness(v)}},
        {"kurtosis", {m::kurtosis(), kurtosis(v)}},
    };
    expect_reductions(cases, *c);
}

TEST(UnaryReducers, SumsOverTicksAndChangesMatchTheirReferences) {
    namespace m = reducers::math;
    const auto v = known(kX);
    // Built from the known values, so that neighbours in the series are the neighbours that the
    // reference sums pair up.
    const auto c = doubles(v);
    double energy = 0.0, changes = 0.0, area = 0.0, c3 = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        energy += v[i] * v[i];
        if (i > 0) {
            changes += std::fabs(v[i] - v[i - 1]);
            // Trapezoid rule over the uneven ticks: the first pair adds 0.5 * (2.5 - 1) * 1 =
            // 0.75.
            area += 0.5 * (v[i] + v[i - 1]) * double(c->tick(i) - c->tick(i - 1));
        }
        if (i + 4 < v.size()) c3 += v[i + 4] * v[i + 2] * v[i];
    }
    // With lag 2 a product reaches four places ahead, so ten values give six products.
    c3 /= double(v.size() - 4);
    const std::vector<ReducerCase> cases = {
        {"abs energy", {m::abs_energy(), energy}},
        {"abs sum of changes", {m::abs_sum_of_changes(), changes}},
        {"integral", {m::integral(), area}},
        {"c3(2)", {m::c3(2), c3}},
        {"energy ratio", {m::energy_ratio(2.5), energy / 2.5}},
        {"entropy", {m::entropy(), entropy(v)}},
    };
    expect_reductions(cases, *c);
}

// Products of a value beyond the scaling reach with ordinary ones, worked by hand in powers of
// two: each is rounded as plain double arithmetic with an unbounded exponent rounds it.
TEST(UnaryReducers, ProductsBeyondTheReachKeepTheOrdinaryOnes) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto c3 = [](const std::vector<double> &x, long long lag) {
        return reducers::math::c3(lag)->reduce(*doubles(x)).as_double();
    };
    EXPECT_EQ(c3({1, 2, 0x1p900, 3, 4, 5, 6}, 1), 0x1p902);  // (2 + 6 + 12) 2^900 / 5
    // With lag 0 each product is a cube. 2^1200 exceeds the double range but cancels with its
    // negative, which leaves 27 / 3 = 9.
    EXPECT_EQ(c3({0x1p400, -0x1p400, 3}, 0), 9.0);           // the cubes cancel beyond the top
    // A NaN makes the whole result NaN here instead of being skipped.
    EXPECT_TRUE(std::isnan(c3({kNan, 1, 0x1p900, 2}, 0)));
    struct Case {
        std::vector<double> a, b, expected;
    };
    // In the first row 2^900 * 2^300 overflows to inf in entry 0 alone. Entries 1 to 3 hold 2^900
    // plus terms too small to change it, and the last three hold only small products, 1 + 2 + 3 =
    // 6, 2 + 3 = 5 and 3. NaN likewise reaches only the entries it has a product in.
    const std::vector<Case> cases = {
        {{0x1p900, 1, 2, 3}, {0x1p300, 1, 1, 1}, {kInf, 0x1p900, 0x1p900, 0x1p900, 6, 5, 3}},
        {{kNan, 0x1p900, 1}, {0x1p300, 1}, {kNan, kNan, 0x1p900, 1}},
        {{kInf, 1}, {0x1p300, 1}, {kInf, kInf, 1}},
        {{-kInf}, {0x1p300, -1}, {-kInf, kInf}},
    };
    for (const auto &c : cases) {
        const auto out = reducers::math::convolve_wide(c.a, c.b);
        // Must stop the test on a mismatch, as the loop indexes both vectors by k.
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t k = 0; k < out.size(); ++k)
            if (std::isnan(c.expected[k]))
                EXPECT_TRUE(std::isnan(out[k])) << k;
            else
                EXPECT_EQ(out[k], c.expected[k]) << k;
    }
}

TEST(UnaryReducers, HistogramsCountEqualWidthBucketsWithTheLastClosed) {
    // Five buckets of width 2: 0, 1 and 1.999 fall in the first, 2.0 opens the second, 5 is in [4,
    // 6) and 7.5 in [6, 8).
    const auto c = doubles({0.0, 1.0, 1.999, 2.0, 5.0, 10.0, 10.5, -0.1, kNan, 7.5});
    const auto counts = reducers::math::histogram(0.0, 10.0, 5, false)->reduce(*c).as_list();
    const std::vector<double> expected = {3, 1, 1, 1, 1};  // 10 counts in the last; 10.5, -0.1 out
    ASSERT_EQ(counts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(counts[i].as_double(), expected[i]) << i;
    // Shares are taken of the 7 values that were counted, not of the 10 given: the two outside the
    // range and the NaN do not enter the divisor.
    const auto shares = reducers::math::histogram(0.0, 10.0, 5, true)->reduce(*c).as_list();
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(shares[i].as_double(), expected[i] / 7.0) << i;
}

TEST(UnaryReducers, EmptyOrAllMissingInputGivesNan) {
    namespace m = reducers::math;
    for (const auto &x : {std::vector<double>{}, std::vector<double>{kNan, kNan}}) {
        const auto c = doubles(x);
        for (const auto &reducer : {m::average(), m::min(), m::max(), m::median(),
                                    m::percentile(0.2), m::standard_deviation()})
            EXPECT_TRUE(std::isnan(reducer->reduce(*c).as_double())) << x.size();
    }
}

TEST(UnaryReducers, BadParametersAreRefused) {
    // The lambdas delay each build until EXPECT_THROW runs it. The factories themselves must
    // refuse the parameter, before any series is reduced.
    const std::pair<std::string, std::function<void()>> cases[] = {
        {"percentile above 1", [] { reducers::math::percentile(1.5); }},
        {"percentile below 0", [] { reducers::math::percentile(-0.01); }},
        {"energy ratio of 0", [] { reducers::math::energy_ratio(0.0); }},
    };
    for (const auto &[name, build] : cases) EXPECT_THROW(build(), EngineException) << name;
}

}  // namespace

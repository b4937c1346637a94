// engine/tests/ml/matrix_profile_test.cc
#include "tse/ml/matrix_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/rng.h"
#include "tse/ml/profile_search.h"

namespace {

using tse::ml::Profile;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The walk adds up normal steps from the given level. The same seed gives the same steps whatever
// the level.
std::vector<double> random_walk(std::size_t n, std::uint64_t seed, double level = 0) {
    tse::Rng rng(seed);
    std::vector<double> x(n);
    double v = level;
    for (auto &e : x) e = v += rng.normal();
    return x;
}

// The distance of two windows from their z-normalised values, summed directly.
double window_distance(const std::vector<double> &x, std::size_t i, std::size_t j, std::size_t m) {
    // Gives the mean, the population deviation (divided by m) and whether the window is finite
    // throughout.
    auto stats = [&](std::size_t s, double &mu, double &sd, bool &finite) {
        mu = 0;
        finite = true;
        for (std::size_t t = 0; t < m; ++t) {
            finite = finite && std::isfinite(x[s + t]);
            mu += x[s + t];
        }
        mu /= double(m);
        double ss = 0;
        for (std::size_t t = 0; t < m; ++t) ss += (x[s + t] - mu) * (x[s + t] - mu);
        sd = std::sqrt(ss / double(m));
    };
    double mi, si, mj, sj;
    bool fi, fj;
    stats(i, mi, si, fi);
    stats(j, mj, sj, fj);
    // This comes before the other cases: a window with a NaN or an infinity has no distance to
    // anything.
    if (!fi || !fj) return kInf;
    // Constancy is tested on the values, not by a deviation of zero, because a rounded mean can
    // leave a tiny deviation in a constant window.
    const auto constant = [&](std::size_t s) {
        return std::all_of(x.begin() + s, x.begin() + s + m, [&](double v) { return v == x[s]; });
    };
    const bool ci = constant(i), cj = constant(j);
    if (ci && cj) return 0;
    // A constant window counts as zeros after normalising, and the squares of the other one add up
    // to m. For m = 16 the distance is 4.
    if (ci || cj) return std::sqrt(double(m));
    double d = 0;
    for (std::size_t t = 0; t < m; ++t) {
        const double a = (x[i + t] - mi) / si, b = (x[j + t] - mj) / sj;
        d += (a - b) * (a - b);
    }
    return std::sqrt(d);
}

// Checks a profile against every pair: each distance is the minimum, and the index points at a
// window that reaches it.
void expect_brute_force(const std::vector<double> &x, std::size_t m, const Profile &p) {
    // Windows closer than a quarter of m, rounded up, are too alike to count as neighbours: m = 10
    // gives (10 + 3) / 4 = 3.
    const std::size_t count = x.size() - m + 1, excl = (m + 3) / 4;
    ASSERT_EQ(p.distances.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        double best = kInf;
        for (std::size_t j = 0; j < count; ++j)
            if ((i > j ? i - j : j - i) >= excl) best = std::min(best, window_distance(x, i, j, m));
        // A window without a valid partner has an infinite distance and the index -1, and there is
        // no neighbour to check.
        if (std::isinf(best)) {
            EXPECT_TRUE(std::isinf(p.distances[i])) << i;
            EXPECT_EQ(p.index[i], -1) << i;
            continue;
        }
        // The tolerance is absolute for distances up to 1 and relative above.
        EXPECT_NEAR(p.distances[i], best, 1e-6 * std::max(1.0, best)) << "window " << i;
        // This has to be an ASSERT: a negative index turned into an unsigned one would read far
        // outside the series.
        ASSERT_GE(p.index[i], 0) << i;
        // The index is judged by the distance it reaches, not by its value, since two windows can
        // be equally near.
        EXPECT_NEAR(window_distance(x, i, std::size_t(p.index[i]), m), best,
                    1e-6 * std::max(1.0, best))
            << i;
    }
}

struct Case {
    const char *name;
    std::vector<double> values;
    std::size_t m;
};

std::vector<Case> cases() {
    auto walk = random_walk(300, 1);
    auto far_level = random_walk(200, 2, 1e6);
    auto flat = random_walk(160, 3);
    // The stretches are longer than the window of 10 used with them, so there are pairs where both
    // windows are constant and pairs where one is.
    for (std::size_t t = 40; t < 80; ++t) flat[t] = 5.0;
    for (std::size_t t = 100; t < 130; ++t) flat[t] = -2.0;
    // One bad value spoils each window that covers it: with m = 8, the NaN at 20 affects the
    // windows starting at 13 to 20.
    auto gaps = random_walk(150, 4);
    gaps[20] = NAN;
    gaps[90] = INFINITY;
    auto short_windows = random_walk(9000, 5);  // crosses the 4096-step blocks
    // The long series must stay last, because the test of long diagonals takes the last case. 150
    // is the largest window a series of 300 allows.
    return {{"random walk", walk, 16},           {"far from zero", far_level, 20},
            {"constant stretches", flat, 10},    {"non-finite values", gaps, 8},
            {"smallest window", walk, 3},        {"largest window", walk, 150},
            {"several blocks", short_windows, 8}};
}

TEST(Stomp, EqualsTheBruteForceProfile) {
    for (const auto &c : cases()) {
        SCOPED_TRACE(c.name);
        // The brute force compares each pair of windows, about 81 million for 9000 values, so the
        // long case is left to the spot checks below.
        if (c.values.size() > 1000) continue;
        expect_brute_force(c.values, c.m, tse::ml::stomp(c.values, c.m, 1));
    }
}

TEST(Stomp, LongDiagonalsStayExactAcrossBlocks) {
    // Spot rows of a long series against direct sums.
    const auto c = cases().back();
    const auto p = tse::ml::stomp(c.values, c.m, 2);
    // 4095 and 4096 lie on either side of a block's edge. The other rows stand at the start and
    // far inside.
    for (std::size_t i : {0ul, 4095ul, 4096ul, 8000ul}) {
        double best = kInf;
        // The 2 below is the exclusion zone for this case's window of 8: (8 + 3) / 4.
        for (std::size_t j = 0; j + c.m <= c.values.size(); ++j)
            if ((i > j ? i - j : j - i) >= 2)
                best = std::min(best, window_distance(c.values, i, j, c.m));
        EXPECT_NEAR(p.distances[i], best, 1e-6) << i;
    }
}

void expect_same(const Profile &a, const Profile &b) {
    ASSERT_EQ(a.distances.size(), b.distances.size());
    for (std::size_t i = 0; i < a.distances.size(); ++i) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(a.index[i], b.index[i]) << i;
        if (std::isinf(a.distances[i]))
            ASSERT_TRUE(std::isinf(b.distances[i]));
        else
            ASSERT_EQ(a.distances[i], b.distances[i]) << i;  // bit for bit
    }
}

TEST(Stomp, ExactAlgorithmsGiveTheSameBitsForAnyThreadCount) {
    for (const auto &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto one = tse::ml::stomp(c.values, c.m, 1);
        expect_same(one, tse::ml::stomp(c.values, c.m, 4));
        // Stamp visits all rows when its share is 1.0, and scrimp runs to its end when its time
        // budget is negative. Only then can they equal stomp bit for bit, ties in the index
        // included.
        expect_same(one, tse::ml::stamp(c.values, c.m, 1.0, std::nullopt, 3));
        expect_same(one, tse::ml::scrimp_plus_plus(c.values, c.m, 0.25, -1));
    }
}

TEST(MatrixProfiles, ALevelFarFromZeroChangesNothing) {
    // Steps of 2^-16 keep every shifted value exact, so only the arithmetic can differ.
    auto walk = random_walk(2000, 11);
    // A value near 3e9 takes 32 bits before the binary point, and these steps take 16 behind it.
    // The 48 bits fit into the 53 of a double.
    for (double &v : walk) v = std::ldexp(std::round(std::ldexp(v, 16)), -16);
    const std::size_t m = 50;
    const auto plain = tse::ml::stomp(walk, m, 2);
    const auto plain_motifs = tse::ml::motifs(walk, plain.distances, plain.index, 3, 2.0, -1, -1);
    for (double level : {1e9, -3e9}) {
        SCOPED_TRACE(level);
        auto shifted = walk;
        for (double &v : shifted) v += level;
        for (const Profile &p :
             {tse::ml::stomp(shifted, m, 2), tse::ml::stamp(shifted, m, 1.0, std::nullopt, 2),
              tse::ml::scrimp_plus_plus(shifted, m, 0.25, -1)}) {
            // The neighbours must be identical, while the distances may differ by rounding. The
            // curve, the discords and the motif members are then compared exactly.
            ASSERT_EQ(p.index, plain.index);
            for (std::size_t i = 0; i < p.distances.size(); ++i)
                ASSERT_NEAR(p.distances[i], plain.distances[i], 1e-6) << i;
            EXPECT_EQ(tse::ml::fluss(p.index, 50), tse::ml::fluss(plain.index, 50));
            EXPECT_EQ(tse::ml::discords(shifted.size(), p.distances, -1, 5),
                      tse::ml::discords(walk.size(), plain.distances, -1, 5));
            const auto found = tse::ml::motifs(shifted, p.distances, p.index, 3, 2.0, -1, -1);
            EXPECT_EQ(found.members, plain_motifs.members);
        }
    }
}

TEST(Stamp, SampledRowsBoundTheExactProfileFromAboveAndFollowTheSeed) {
    const auto x = random_walk(400, 6);
    const auto exact = tse::ml::stomp(x, 12, 1);
    const auto a = tse::ml::stamp(x, 12, 0.2, 7, 1);
    expect_same(a, tse::ml::stamp(x, 12, 0.2, 7, 4));
    std::size_t exact_rows = 0;
    for (std::size_t i = 0; i < exact.distances.size(); ++i) {
        // A distance is the minimum over the pairs visited, so leaving pairs out can raise it but
        // not lower it. The small allowance is for rounding.
        EXPECT_GE(a.distances[i], exact.distances[i] - 1e-9) << i;
        exact_rows += std::fabs(a.distances[i] - exact.distances[i]) < 1e-9;
    }
    // at least the sampled fifth is exact, and far from all of it
    EXPECT_GE(exact_rows, a.distances.size() / 5);
    EXPECT_LT(exact_rows, a.distances.size());
    EXPECT_NE(a.distances, tse::ml::stamp(x, 12, 0.2, 8, 1).distances);
}

TEST(ScrimpPlusPlus, ATimeBudgetGivesAnUpperBoundOfTheExactProfile) {
    const auto x = random_walk(3000, 9);
    const auto exact = tse::ml::stomp(x, 30, 1);
    // How far the search gets in a millisecond depends on the machine, so the upper bound is all
    // that can be checked.
    const auto quick = tse::ml::scrimp_plus_plus(x, 30, 0.25, 1e-3);
    for (std::size_t i = 0; i < exact.distances.size(); ++i)
        EXPECT_GE(quick.distances[i], exact.distances[i] - 1e-6) << i;
}

TEST(MatrixProfiles, RefuseBadArguments) {
    const auto x = random_walk(40, 1);
    using Call = std::function<void()>;
    // The series has 40 values, so 2 and 21 lie just outside the windows allowed. The index 5
    // points past a list of two. For motifs the window follows from the number of distances: 39 of
    // them mean 40 - 39 + 1 = 2, which is too small, and 36 mean a valid 5, but the index has 35
    // entries.
    for (const Call &call : std::vector<Call>{
             [&] { tse::ml::stomp(x, 2); },
             [&] { tse::ml::stomp(x, 21); },
             [&] { tse::ml::checked_window(4.5, 40, "MatrixProfiles.stomp"); },
             [&] { tse::ml::stamp(x, 5, 0.0, std::nullopt); },
             [&] { tse::ml::stamp(x, 5, NAN, std::nullopt); },
             [&] { tse::ml::scrimp_plus_plus(x, 5, NAN, -1); },
             [&] {
                 tse::ml::fluss({0, 1}, 0);
             },
             [&] {
                 tse::ml::fluss({5, 0}, -1);
             },
             [&] {
                 tse::ml::motifs(x, std::vector<double>(39, 1.0), std::vector<long long>(39, 0), 3,
                                 2, -1, -1);
             },
             [&] {
                 tse::ml::motifs(x, std::vector<double>(36, 1.0), std::vector<long long>(35, 0), 3,
                                 2, -1, -1);
             },
         }) {
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument) << e.what();
        }
    }
    try {
        tse::ml::stomp(x, 2);
    } catch (const tse::EngineException &e) {
        // The message gives the function, the value passed and the length, so the limit can be
        // worked out from it.
        EXPECT_EQ(e.message(),
                  "MatrixProfiles.stomp: m=2 must be an integer between 3 and n/2 (n=40)");
    }
}

TEST(MatrixProfiles, ACancellationAbortsTheWorkOnEveryThread) {
    struct Stop {};
    struct Hook final : tse::CancellationHook {
        int polls = 0;
        void poll() override {
            // The exception comes at the third poll. Later polls go past 3 and return.
            if (++polls == 3) throw Stop{};
        }
    };
    const auto x = random_walk(20000, 3);
    for (unsigned threads : {1u, 4u}) {
        // A new hook for each thread count starts again from zero polls.
        Hook hook;
        tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
        EXPECT_THROW(tse::ml::stomp(x, 50, threads), Stop);
        EXPECT_GE(hook.polls, 3);
    }
}

// FLUSS from its definition, on a hand-made index.
TEST(Fluss, CountsArcsOverTheIdealCurve) {
    const std::vector<long long> index{3, 4, -1, 0, 1, 2};
    const std::size_t count = index.size();
    std::vector<double> arcs(count, 0);
    // An arc from i to its neighbour crosses the points from the smaller position up to, but not
    // including, the larger. The entry -1 has no arc.
    for (std::size_t i = 0; i < count; ++i)
        if (index[i] >= 0)
            for (long long k = std::min<long long>(i, index[i]);
                 k < std::max<long long>(i, index[i]); ++k)
                arcs[k] += 1;
    const auto curve = tse::ml::fluss(index, -1);
    // The arcs come to 2, 4, 5, 3, 1, 0. At k = 4 the ideal is 2 * 4 * 2 / 6 = 2.67, so the curve
    // is 1 / 2.67 = 0.375. At k = 2 five arcs exceed the ideal 2.67 and are capped at 1. At k = 0
    // the ideal is 0 and the value is set to 1.
    for (std::size_t k = 0; k < count; ++k) {
        const double ideal = 2.0 * k * (count - k) / count;
        EXPECT_DOUBLE_EQ(curve[k], ideal == 0 ? 1.0 : std::min(arcs[k] / ideal, 1.0)) << k;
    }
    const auto corrected = tse::ml::fluss(index, 1);
    for (double v : corrected) EXPECT_EQ(v, 1.0);  // 5m covers the whole curve
}

// The edge of 5m points is capped before it is computed: 5m can pass the largest long, and a
// wrapped product once left most of the curve uncorrected. An empty index gives an empty curve.
TEST(Fluss, EdgesAndDegenerateIndexes) {
    // Every point its own neighbour: no arc crosses anything, so all but the first are 0 uncapped.
    const std::vector<long long> index{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const long long wraps_to_4 = 0x3333333333333334;  // 5 * this is 2^64 + 4
    // An edge of 5m points is set to 1 at each end, so m = 1 just covers the ten points. An edge
    // wrapped to 4 would leave the two in the middle at 0.
    for (long long m : {wraps_to_4, std::numeric_limits<long long>::max(), 2LL, 1LL}) {
        const auto curve = tse::ml::fluss(index, m);
        ASSERT_EQ(curve.size(), index.size());
        for (double v : curve) EXPECT_EQ(v, 1.0) << m;
    }
    EXPECT_TRUE(tse::ml::fluss({}, -1).empty());
    EXPECT_TRUE(tse::ml::fluss({}, 3).empty());
    const auto self = tse::ml::fluss({0, 1, 2, 3}, -1);
    EXPECT_EQ(self, (std::vector<double>{1.0, 0.0, 0.0, 0.0}));
    // Every negative entry means "no neighbour", down to the smallest long long, and not just -1.
    const auto none = tse::ml::fluss({-1, std::numeric_limits<long long>::min(), -1}, -1);
    EXPECT_EQ(none, (std::vector<double>{1.0, 0.0, 0.0}));
}

TEST(Fluss, FindsTheBoundaryOfTwoRegimes) {
    tse::Rng rng(2);
    std::vector<double> x;
    for (int t = 0; t < 1000; ++t) x.push_back(std::sin(t * 0.3) + 0.05 * rng.normal());
    for (int t = 0; t < 1000; ++t) x.push_back((t % 25 < 12 ? 1.0 : -1.0) + 0.05 * rng.normal());
    const auto p = tse::ml::stomp(x, 50, 2);
    // The window of 50 sets 250 points at each end to 1, which keeps the minimum away from the
    // ends, where few arcs cross anyway.
    const auto curve = tse::ml::fluss(p.index, 50);
    const auto low = std::min_element(curve.begin(), curve.end()) - curve.begin();
    // Windows find their neighbours within their own regime, so few arcs cross the change at 1000.
    // The tolerance is a little over one window.
    EXPECT_NEAR(double(low), 1000.0, 60.0);
}

TEST(MotifsAndDiscords, FindThePlantedPatternsAndAnomaly) {
    tse::Rng rng(4);
    std::vector<double> x(1200);
    for (auto &v : x) v = rng.normal();
    const std::vector<std::size_t> planted{100, 500, 900};
    for (std::size_t s : planted)
        for (std::size_t t = 0; t < 40; ++t) x[s + t] = 4 * std::sin(t * 0.4) + 0.01 * rng.normal();
    const auto p = tse::ml::stomp(x, 40, 2);
    const auto found = tse::ml::motifs(x, p.distances, p.index, 2, 3.0, -1, -1);
    // The first motif is read next, so an empty result has to stop the test here.
    ASSERT_FALSE(found.members.empty());
    auto members = found.members[0];
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<long long>{100, 500, 900}));
    EXPECT_DOUBLE_EQ(found.distances[0], *std::min_element(p.distances.begin(), p.distances.end()));
    // two neighbours at most when asked for one extra
    EXPECT_EQ(tse::ml::motifs(x, p.distances, p.index, 1, 3.0, 0, -1).members[0].size(), 2u);

    std::vector<double> y(1000);
    for (std::size_t t = 0; t < y.size(); ++t) y[t] = std::sin(t * 0.2) + 0.01 * rng.normal();
    for (std::size_t t = 600; t < 610; ++t) y[t] += 2;
    const auto q = tse::ml::stomp(y, 30, 2);
    const auto top = tse::ml::discords(y.size(), q.distances, -1, 3);
    ASSERT_EQ(top.size(), 3u);
    // The bump covers 600 to 609, so windows of 30 starting at 571 to 609 touch it. Their middle
    // is 590.
    EXPECT_NEAR(double(top[0]), 590.0, 25.0);
    // Discords keep the exclusion zone between them: (30 + 3) / 4 = 8.
    for (std::size_t a = 0; a < top.size(); ++a)
        for (std::size_t b = a + 1; b < top.size(); ++b)
            EXPECT_GE(std::max(top[a], top[b]) - std::min(top[a], top[b]), 8u);
    EXPECT_TRUE(tse::ml::discords(y.size(), q.distances, -1, 0).empty());
    // a profile with no finite value has no discord and no motif
    std::vector<double> none(q.distances.size(), kInf);
    EXPECT_TRUE(tse::ml::discords(y.size(), none, 5, 3).empty());
    EXPECT_TRUE(tse::ml::motifs(y, none, std::vector<long long>(none.size(), -1), 3, 2, -1, -1)
                    .members.empty());
}

}  // namespace

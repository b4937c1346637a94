// engine/tests/ml/kshape_test.cc
#include "tse/ml/kshape.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../src/ml/kshape/spectrum.h"
#include "../fuzz.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/rng.h"

namespace {

using namespace tse::ml::kshape;

// Brute-force SBD: every lag summed directly.
double direct_sbd(const Series &x, const Series &y) {
    const long long m = static_cast<long long>(x.size());
    // The best sum starts at minus infinity because the sum can be negative at every lag. For {1}
    // and {-1} it is -1 and the distance 2, whereas a start at 0 would give 1.
    double nx = 0, ny = 0, best = -INFINITY;
    for (long long t = 0; t < m; ++t) nx += x[t] * x[t], ny += y[t] * y[t];
    // The lags run over every overlap of at least one sample: m = 3 gives -2 to 2. Samples shifted
    // past an end count as zero.
    for (long long w = -(m - 1); w < m; ++w) {
        double s = 0;
        for (long long t = 0; t < m; ++t)
            if (t + w >= 0 && t + w < m) s += x[t + w] * y[t];
        best = std::max(best, s);
    }
    // Neither series may be all zeros, since the quotient would then be 0 / 0.
    return 1 - best / std::sqrt(nx * ny);
}

// Three shapes (sine, square, ramp), each shifted at random with a little noise.
std::vector<Series> planted(std::size_t per_shape, std::size_t m, std::vector<std::size_t> &truth,
                            std::uint64_t seed = 3) {
    tse::Rng rng(seed);
    std::vector<Series> out;
    // The caller's vector is replaced, not extended, so it can be used again.
    truth.clear();
    for (std::size_t i = 0; i < 3 * per_shape; ++i) {
        // The shapes alternate, so the truth reads 0, 1, 2, 0, 1, 2 and so on. Taking each third
        // series from the first gives the sines alone, which the shape extraction test relies on.
        const std::size_t shape = i % 3;
        const double shift = rng.uniform(0, double(m) / 8);
        Series s(m);
        for (std::size_t t = 0; t < m; ++t) {
            // Time runs as a fraction of the length and passes 1 by the shift. The shapes are
            // periodic (two sines, three squares, two ramps), so a shifted series has no gap at
            // its end.
            const double u = (double(t) + shift) / double(m);
            s[t] = shape == 0   ? std::sin(2 * M_PI * 2 * u)
                   : shape == 1 ? (std::fmod(u * 3, 1.0) < 0.5 ? 1.0 : -1.0)
                                : std::fmod(u * 2, 1.0);
            // The scale 3 and the level 10 are removed by z-normalising, so the series differ in
            // shape, shift and noise.
            s[t] = 3 * s[t] + 10 + 0.05 * rng.normal();
        }
        out.push_back(s);
        truth.push_back(shape);
    }
    return out;
}

std::vector<tse::Record::Key> keys_for(std::size_t n) {
    std::vector<tse::Record::Key> keys;
    for (std::size_t i = 0; i < n; ++i) keys.emplace_back(static_cast<long long>(i));
    return keys;
}

// Same partition, whatever the cluster numbers.
bool same_partition(const std::vector<std::size_t> &a, const std::vector<std::size_t> &b) {
    // One direction is not enough. For a = {0, 1} and b = {5, 5} the map from a to b is
    // consistent, and just the map back shows that two clusters were merged.
    std::map<std::size_t, std::size_t> ab, ba;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // emplace leaves an existing entry alone, so this compares with the partner seen first. b
        // must be at least as long as a.
        if (ab.emplace(a[i], b[i]).first->second != b[i]) return false;
        if (ba.emplace(b[i], a[i]).first->second != a[i]) return false;
    }
    return true;
}

TEST(Sbd, MatchesTheDirectSumOnBothPathsAndAlignsAShiftedCopy) {
    tse::Rng rng(1);
    for (std::size_t m : {5, 64, 65, 200}) {
        Series x(m), y(m);
        for (std::size_t t = 0; t < m; ++t) x[t] = rng.normal(), y[t] = rng.normal();
        EXPECT_NEAR(sbd(x, y), direct_sbd(x, y), 1e-12) << m;
        // A copy of x delayed by three samples, with zeros in front. The last three samples of x
        // are lost.
        Series shifted(m, 0.0);
        for (std::size_t t = 3; t < m; ++t) shifted[t] = x[t - 3];
        const auto [d, aligned] = sbd_aligned(x, shifted);
        EXPECT_NEAR(d, direct_sbd(x, shifted), 1e-12);
        // Alignment has to move the samples back without recomputing them, hence the exact
        // comparison. It stops three short of the end, where the copy has nothing left of x.
        for (std::size_t t = 0; t + 3 < m; ++t) EXPECT_EQ(aligned[t], x[t]) << m << " " << t;
    }
    // A series of zeros has no norm to divide by. Its distance is set to 1 instead of NaN.
    EXPECT_EQ(sbd(Series(8, 0.0), Series(8, 1.0)), 1.0);
}

TEST(KShape, RecoversPlantedShapesWithEveryInitialisationAndShapeMethod) {
    std::vector<std::size_t> truth;
    const auto series = planted(10, 128, truth);
    for (Init init : {Init::Random, Init::Zero, Init::PlusPlus}) {
        for (bool eigen : {true, false}) {
            SCOPED_TRACE(std::string(init_name(init)) + (eigen ? " eigen" : " mean"));
            // The settings are, in order, the number of clusters, the number of runs, eigenvector
            // or mean shapes, the initialisation and the number of threads.
            const auto model = run(keys_for(series.size()), series, {3, 5, eigen, init, 2});
            // Cluster numbers are arbitrary, so the partition is compared and not the numbers.
            EXPECT_TRUE(same_partition(model.assignments, truth));
            EXPECT_EQ(model.centroids.size(), 3u);
            const auto intra = model.intra_cluster_distances();
            for (double d : intra) EXPECT_LT(d, 0.1);
        }
    }
}

TEST(KShape, TheAnswerDoesNotDependOnTheThreadCount) {
    std::vector<std::size_t> truth;
    const auto series = planted(6, 70, truth, 8);
    // Random initialisation with several runs is the hard case: neither the draws nor the choice
    // of the best run may depend on which thread finishes first. Equal texts mean equal numbers.
    const auto one = run(keys_for(series.size()), series, {3, 4, true, Init::Random, 1});
    const auto four = run(keys_for(series.size()), series, {3, 4, true, Init::Random, 4});
    EXPECT_EQ(to_text(one), to_text(four));
}

// Throws on its given poll: stands for a Ctrl-C arriving during the work.
struct InterruptAt final : tse::CancellationHook {
    // The type has no base class, so a handler for engine or standard exceptions on the way does
    // not swallow it.
    struct Interrupted {};
    explicit InterruptAt(int poll) : left(poll) {}
    void poll() override {
        // Throws at one poll. After that the counter is below zero and later polls return quietly.
        if (--left == 0) throw Interrupted{};
    }
    int left;
};

TEST(KShape, AnAbsurdNumberOfRunsIsWorkedThroughNotAllocatedUpFront) {
    std::vector<std::size_t> truth;
    const auto series = planted(2, 16, truth);
    // The hook is declared before the scope that points to it, so it is destroyed after it.
    InterruptAt hook(200);
    tse::CancellationScope scope(&hook, std::chrono::milliseconds(0));
    // With 2^50 runs, even one byte reserved for each would be 1024 TiB and would fail with an
    // allocation error. Getting the hook's own exception shows that the work had started, and it
    // is also what ends the test.
    EXPECT_THROW(
        run(keys_for(series.size()), series, {2, std::size_t{1} << 50, true, Init::Random, 2}),
        InterruptAt::Interrupted);
}

TEST(KShape, ExploreKeepsTheCountWithTheBestSilhouette) {
    std::vector<std::size_t> truth;
    const auto series = planted(8, 96, truth);
    // run() refuses a cluster count of 0, so explore() has to put in each count it tries itself.
    Settings s{0, 3, true, Init::PlusPlus, 2};
    const auto model = explore(keys_for(series.size()), series, s, 5, 2);
    EXPECT_EQ(model.k, 3u);
    EXPECT_TRUE(same_partition(model.assignments, truth));
}

TEST(KShape, MetricsFollowTheirDefinitions) {
    std::vector<std::size_t> truth;
    const auto series = planted(4, 80, truth);
    const auto model = run(keys_for(series.size()), series, {3, 2, true, Init::PlusPlus, 1});
    double ss = 0;
    for (std::size_t i = 0; i < series.size(); ++i) {
        // The sum is rebuilt with the brute-force distance, from each series z-normalised to the
        // centroid of its own cluster.
        const double d = direct_sbd(model.centroids[model.assignments[i]], z_normalised(series[i]));
        ss += d * d;
    }
    EXPECT_NEAR(model.sum_squares, ss, 1e-9);
    const auto inter = model.inter_cluster_distances();
    for (std::size_t a = 0; a < 3; ++a) EXPECT_NEAR(inter[a][a], 0.0, 1e-9);
    const auto [scores, silhouette] = model.score_with_silhouette(series[0]);
    // Sorting a copy keeps the scores in cluster order for the comparison with score() below.
    auto sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    // The silhouette of a single series compares its nearest and second nearest centroid:
    // distances of 0.1 and 0.5 would give 0.4 / 0.5 = 0.8.
    EXPECT_DOUBLE_EQ(silhouette, (sorted[1] - sorted[0]) / sorted[1]);
    EXPECT_EQ(scores, model.score(series[0]));
    const auto sil = model.silhouette_coefficients();
    for (double v : sil) EXPECT_GT(v, 0.5);
}

TEST(KShape, RefusesBadInput) {
    std::vector<std::size_t> truth;
    auto series = planted(2, 20, truth);
    using Call = std::function<void()>;
    // Each damaged input is a copy with one defect, so a refusal can have no other cause.
    auto uneven = series;
    uneven[2].pop_back();
    auto with_nan = series;
    with_nan[1][3] = NAN;
    const auto model = run(keys_for(series.size()), series, {2, 1, true, Init::PlusPlus, 1});
    // The data are six series of 20 samples. In turn the calls give uneven lengths, a NaN, seven
    // clusters for six series, no clusters, no runs, no series, a zero count for explore(), and a
    // series of 19 samples to a model of length 20.
    for (const Call &call : std::vector<Call>{
             [&] {
                 run(keys_for(6), uneven, {2, 1, true, Init::PlusPlus, 1});
             },
             [&] {
                 run(keys_for(6), with_nan, {2, 1, true, Init::PlusPlus, 1});
             },
             [&] {
                 run(keys_for(6), series, {7, 1, true, Init::PlusPlus, 1});
             },
             [&] {
                 run(keys_for(6), series, {0, 1, true, Init::PlusPlus, 1});
             },
             [&] {
                 run(keys_for(6), series, {2, 0, true, Init::PlusPlus, 1});
             },
             [&] {
                 run({}, {}, {1, 1, true, Init::PlusPlus, 1});
             },
             [&] {
                 explore(keys_for(6), series, {0, 1, true, Init::PlusPlus, 1}, 0, 3);
             },
             [&] { model.score(Series(19, 1.0)); },
         }) {
        // The try block is used in place of EXPECT_THROW because the kind of the error is checked
        // too, not just its type.
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const tse::EngineException &e) {
            EXPECT_EQ(e.kind(), tse::ErrorKind::IllegalArgument) << e.what();
        }
    }
}

TEST(KShapeModelText, RoundTripsBitForBitAndRefusesDamagedTexts) {
    std::vector<std::size_t> truth;
    const auto series = planted(3, 24, truth);
    auto keys = keys_for(series.size());
    // One text key among the integers makes the file carry both types of key, and reading must
    // give each back as the type it was.
    keys[1] = std::string("b");
    const auto model = run(keys, series, {3, 2, false, Init::Zero, 1});
    const std::string text = to_text(model);
    const auto back = from_text(text);
    EXPECT_EQ(to_text(back), text);
    EXPECT_EQ(back.centroids, model.centroids);
    EXPECT_EQ(back.keys, model.keys);
    EXPECT_EQ(back.sum_squares, model.sum_squares);
    // The silhouettes are asked from both models, so the reader must restore what they are
    // computed from, bit for bit.
    EXPECT_EQ(back.silhouette_coefficients(), model.silhouette_coefficients());

    for (const std::string &bad :
         {std::string("{\"format\":\"tse.kshape\",\"version\":2}"),
          std::string("{\"format\":\"tse.other\",\"version\":1}"), text.substr(0, 40)}) {
        EXPECT_THROW(from_text(bad), tse::EngineException) << bad;
    }
    try {
        // The loop above has already shown that this text is refused, so here just the message
        // matters. The text ends after 40 bytes, and the reader, counting from one, misses byte
        // 41.
        from_text(text.substr(0, 40));
    } catch (const tse::EngineException &e) {
        EXPECT_NE(std::string(e.what()).find("at byte 41"), std::string::npos) << e.what();
    }
    tse::testing::fuzz(text, [](const std::string &t) { from_text(t); });
    // Each single-field change is refused or reads to a model whose text reads back the same.
    tse::testing::mutate_each_field(
        tse::Json::parse(text), [](const std::string &what, const tse::Json &changed) {
            SCOPED_TRACE(what);
            tse::testing::expect_engine_error_or_success([&] {
                const std::string saved = to_text(from_text(changed.dump()));
                EXPECT_EQ(to_text(from_text(saved)), saved);
            });
        });
    std::string huge = text;
    // Puts 1e400 in front of the first centroid's first number. The largest double is about
    // 1.8e308, so the value cannot be held and must be refused, not read as infinity.
    huge.replace(huge.find("\"centroids\":[["), 14, "\"centroids\":[[1e400,");
    try {
        from_text(huge);
        ADD_FAILURE() << "1e400 must be refused";
    } catch (const tse::EngineException &e) {
        EXPECT_NE(std::string(e.what()).find("member 'centroids': the number 1e400 is beyond"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace

namespace {

// Shape extraction spelled out: brute-force alignment, Q'X'XQ built explicitly, the full
// eigen-decomposition, the sign towards the members, z-normalised.
Series reference_shape(const std::vector<Series> &members, const Series &centroid) {
    const std::size_t m = centroid.size();
    Eigen::MatrixXd x(members.size(), m);
    for (std::size_t r = 0; r < members.size(); ++r) {
        const long long mm = static_cast<long long>(m);
        long long best_lag = 0;
        double best = -INFINITY;
        // Lags are tried as 0, -1, 1, -2, 2 and so on. As a later lag must be strictly better, a
        // tie goes to the smaller shift, and to the negative one of a pair.
        for (long long lag : [&] {
                 std::vector<long long> order{0};
                 for (long long w = 1; w < mm; ++w) order.push_back(-w), order.push_back(w);
                 return order;
             }()) {
            double s = 0;
            for (long long t = 0; t < mm; ++t)
                if (t - lag >= 0 && t - lag < mm) s += centroid[t] * members[r][t - lag];
            if (s > best) best = s, best_lag = lag;
        }
        // Row r is the member moved by its best lag, with zeros where it has no samples.
        for (long long t = 0; t < mm; ++t)
            x(r, t) = (t - best_lag >= 0 && t - best_lag < mm) ? members[r][t - best_lag] : 0.0;
    }
    // Multiplying by q subtracts the mean, so the shape is sought among centred series.
    const Eigen::MatrixXd q =
        Eigen::MatrixXd::Identity(m, m) - Eigen::MatrixXd::Constant(m, m, 1.0 / m);
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(q * x.transpose() * x * q);
    // Eigen sorts the eigenvalues of a self-adjoint matrix in increasing order, so the last column
    // belongs to the largest.
    Eigen::VectorXd c = solver.eigenvectors().col(m - 1);
    // An eigenvector is defined up to its sign. The one that points towards the members on the
    // whole is taken; otherwise the comparison could fail on a mirrored shape.
    if ((x * c).sum() < 0) c = -c;
    return z_normalised(Series(c.data(), c.data() + m));
}

TEST(ShapeExtraction, MatchesTheFullEigenDecompositionOfTheAlignedMembers) {
    std::vector<std::size_t> truth;
    const auto series = planted(5, 100, truth, 12);
    std::vector<Series> members;
    for (std::size_t i = 0; i < series.size(); i += 3) members.push_back(z_normalised(series[i]));
    const auto spectra = spectra_of(members);
    std::vector<const Spectrum *> pointers;
    // The pointers refer to elements of spectra, which must therefore stay alive and keep its size
    // until the extraction is done.
    for (const auto &s : spectra) pointers.push_back(&s);
    Series start = members[1];
    // Rotating the starting centroid by seven samples takes it out of step with the members, so
    // the alignment has real work to do.
    std::rotate(start.begin(), start.begin() + 7, start.end());
    const Series shape = extract_shape_of(pointers, start, true);
    const Series expected = reference_shape(members, start);
    for (std::size_t t = 0; t < shape.size(); ++t) EXPECT_NEAR(shape[t], expected[t], 1e-8) << t;
}

}  // namespace

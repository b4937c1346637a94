// engine/src/ml/kshape/kshape.cc
#include "tse/ml/kshape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "spectrum.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/rng.h"
#include "tse/core/workers.h"

namespace tse::ml::kshape {

// Clusters equally long series by shape. The input is validated and z-normalised, then each run
// seeds k centroids and alternates between assigning series to the nearest centroid and extracting
// a new shape from each cluster, until the assignments repeat or the iteration cap is reached. Of
// several runs the one with the smallest sum of squared distances becomes the model, and a range
// of k is decided by the mean silhouette. The spectra shared by all runs point into the normalised
// series, which must therefore stay in place until the last run ends.
const char *init_name(Init init) {
    switch (init) {
        case Init::Random:
            return "Random";
        case Init::Zero:
            return "Zero";
        case Init::PlusPlus:
            return "PlusPlus";
    }
    return "PlusPlus";
}

namespace {

// Bounds a run whose assignments keep changing instead of settling.
constexpr int kMaxIterations = 100;

// The outcome of one seeded run; sum_squares adds the squared SBD of each series to the centroid
// it is assigned to, and is what runs are compared by.
struct Run {
    std::vector<Series> centroids;
    std::vector<std::size_t> assignments;
    double sum_squares = 0;
};

// The nearest centroid of each series (ties to the lower cluster) and its distance.
std::vector<std::size_t> assign(const std::vector<Spectrum> &series,
                                const std::vector<Series> &centroids, const Workers &workers,
                                std::vector<double> &distance) {
    const auto targets = spectra_of(centroids);
    std::vector<std::size_t> out(series.size());
    distance.assign(series.size(), 0.0);
    // Each index writes only its own slots of out and distance, and the spectra are only read, so
    // the threads need no lock.
    workers.for_each(series.size(), [&](std::size_t i) {
        double best = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < targets.size(); ++c) {
            const double d = sbd_lag(targets[c], series[i]).first;
            if (d < best) {
                best = d;
                out[i] = c;
            }
        }
        distance[i] = best;
        check_cancelled();
    });
    return out;
}

// An empty cluster takes the series farthest from its own centroid, from a cluster that can
// spare one.
void fill_empty(std::vector<std::size_t> &assignments, std::vector<double> &distance,
                std::size_t k) {
    std::vector<std::size_t> size(k, 0);
    for (std::size_t a : assignments) ++size[a];
    for (std::size_t c = 0; c < k; ++c) {
        if (size[c] > 0) continue;
        // The value one past the last index means that no candidate has been found yet.
        std::size_t far = assignments.size();
        for (std::size_t i = 0; i < assignments.size(); ++i) {
            // Taking the only member of a cluster would just move the gap elsewhere. With
            // assignments 0,0,0,1, distances 0.1,0.4,0.2,0.9 and k=3, series 3 is farthest but
            // alone, so series 1 moves to cluster 2.
            if (size[assignments[i]] > 1 &&
                (far == assignments.size() || distance[i] > distance[far]))
                far = i;
        }
        // With k no larger than the number of series this is not reached: an empty cluster then
        // implies another one with at least two members.
        if (far == assignments.size()) return;
        --size[assignments[far]];
        assignments[far] = c;
        distance[far] = 0;
        ++size[c];
    }
}

void refine(const std::vector<Spectrum> &series, const std::vector<std::size_t> &assignments,
            bool use_eigen, std::vector<Series> &centroids) {
    for (std::size_t c = 0; c < centroids.size(); ++c) {
        std::vector<const Spectrum *> members;
        for (std::size_t i = 0; i < series.size(); ++i)
            if (assignments[i] == c) members.push_back(&series[i]);
        // A cluster without members keeps its previous centroid. Each new shape depends only on
        // its own members and its own old centroid, so the order of clusters does not matter.
        if (!members.empty()) centroids[c] = extract_shape_of(members, centroids[c], use_eigen);
        check_cancelled();
    }
}

// k-means++ seeding: each next centroid drawn with weight SBD^2 to the nearest chosen one.
std::vector<Series> plus_plus(const std::vector<Spectrum> &series, std::size_t k, Rng &rng) {
    std::vector<std::size_t> chosen{static_cast<std::size_t>(rng.below(series.size()))};
    // Starting at infinity lets the first round take its distances as they are.
    std::vector<double> nearest(series.size(), std::numeric_limits<double>::infinity());
    while (chosen.size() < k) {
        double total = 0;
        for (std::size_t i = 0; i < series.size(); ++i) {
            // Only the latest choice has to be measured, since nearest already holds the minimum
            // over the earlier ones.
            const double d = sbd_lag(series[chosen.back()], series[i]).first;
            nearest[i] = std::min(nearest[i], d * d);
            total += nearest[i];
            check_cancelled();
        }
        // Stands if rounding in the subtractions below leaves target unspent after the last
        // series.
        std::size_t pick = series.size() - 1;
        if (total > 0) {
            double target = rng.uniform() * total;
            for (std::size_t i = 0; i < series.size(); ++i) {
                // Walks the cumulative weights: with nearest 0, 1, 3 and a draw of 0.5, target is
                // 2, passes the first two series, drops to 1 and stops at index 2.
                if (target < nearest[i]) {
                    pick = i;
                    break;
                }
                target -= nearest[i];
            }
        } else {
            // Every weight is zero when each series already coincides in shape with a chosen one,
            // so the draw is uniform and may repeat a choice.
            pick = rng.below(series.size());
        }
        chosen.push_back(pick);
    }
    std::vector<Series> out;
    for (std::size_t i : chosen) out.push_back(*series[i].values);
    return out;
}

Run one_run(const std::vector<Spectrum> &series, const Settings &s, std::uint64_t salt) {
    // The generator is keyed by the run's index, not by the thread that executes it, so the
    // schedule does not affect the draws.
    auto rng = Rng::for_operation("kshape.run", salt);
    const std::size_t m = series.front().values->size();
    // Restarts already share the threads out; a single run spreads its assignments instead.
    const Workers workers(s.runs > 1 ? 1 : s.threads);
    Run run;
    std::vector<double> distance;
    if (s.init == Init::PlusPlus) {
        run.centroids = plus_plus(series, s.k, rng);
    } else if (s.init == Init::Random) {
        for (std::size_t i : rng.sample(series.size(), s.k))
            run.centroids.push_back(*series[i].values);
    } else {
        // All-zero centroids have no shape to align to, so the first refine works from the random
        // assignments with the members unshifted. A cluster that drew no series stays zero until
        // fill_empty hands it one.
        run.centroids.assign(s.k, Series(m, 0.0));
        run.assignments.resize(series.size());
        for (auto &a : run.assignments) a = static_cast<std::size_t>(rng.below(s.k));
        refine(series, run.assignments, s.use_eigen, run.centroids);
    }
    for (int it = 0; it < kMaxIterations; ++it) {
        auto next = assign(series, run.centroids, workers, distance);
        fill_empty(next, distance, s.k);
        // Compared after empty clusters are filled, so both sides are complete assignments. With
        // the other two seedings run.assignments is still empty in the first round and cannot
        // match.
        const bool settled = next == run.assignments;
        run.assignments = std::move(next);
        // Leaving before refine keeps the centroids these assignments were measured against.
        if (settled) break;
        refine(series, run.assignments, s.use_eigen, run.centroids);
    }
    // The distances from the loop cannot be reused: fill_empty sets those of moved series to 0,
    // and after the iteration cap the centroids are newer than the assignments.
    const auto targets = spectra_of(run.centroids);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double d = sbd_lag(targets[run.assignments[i]], series[i]).first;
        run.sum_squares += d * d;
    }
    return run;
}

// Returns the normalised copies that the clustering works on. Emptiness is tested first because
// the common length is read from the first series.
std::vector<Series> checked_series(const std::vector<Series> &series, std::size_t k,
                                   std::size_t runs, const char *operation) {
    if (series.empty()) fail(ErrorKind::IllegalArgument, operation, ": the multi-series is empty");
    const std::size_t m = series.front().size();
    std::vector<Series> normalised;
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (series[i].size() != m || m == 0) {
            fail(ErrorKind::IllegalArgument, operation,
                 ": every series must have the same, non-zero "
                 "length; series ",
                 i, " has ", series[i].size(), " values, the first ", m);
        }
        for (double v : series[i])
            if (!std::isfinite(v))
                fail(ErrorKind::IllegalArgument, operation, ": series ", i,
                     " holds a non-finite value");
        // A constant series becomes all zeros here and then lies at distance 1 from every
        // centroid.
        normalised.push_back(z_normalised(series[i]));
    }
    if (k < 1 || k > series.size()) {
        fail(ErrorKind::IllegalArgument, operation, ": k=", k,
             " must be between 1 and the number of series (", series.size(), ")");
    }
    if (runs < 1)
        fail(ErrorKind::IllegalArgument, operation, ": numRuns=", runs, " must be at least 1");
    return normalised;
}

Model best_of_runs(std::vector<Record::Key> keys, std::vector<Series> series, const Settings &s) {
    const auto spectra = spectra_of(series);
    // Runs go in batches, so memory holds one batch however many runs are asked for.
    const Workers workers(s.threads);
    // Four runs per thread: 8 threads give batches of 32, so 100 runs go as 32, 32, 32 and 4.
    const std::size_t batch = 4 * std::size_t{std::max(workers.threads(), 1u)};
    Run chosen;
    std::size_t best = 0;
    for (std::size_t first = 0; first < s.runs; first += batch) {
        auto runs = workers.map<Run>(std::min(batch, s.runs - first),
                                     [&](std::size_t r) { return one_run(spectra, s, first + r); });
        for (std::size_t r = 0; r < runs.size(); ++r) {
            // Run 0 is taken unconditionally so that chosen is always filled. The strict
            // comparison leaves ties with the lower run, which makes the choice independent of the
            // batch size.
            if (first + r == 0 || runs[r].sum_squares < chosen.sum_squares) {
                best = first + r;
                chosen = std::move(runs[r]);
            }
        }
    }
    Model model;
    model.k = s.k;
    model.m = series.front().size();
    model.use_eigen = s.use_eigen;
    model.init = s.init;
    // The seed stored is the index of the winning run, the same number that served as its salt.
    model.seed = best;
    model.keys = std::move(keys);
    // Moved only now, because the spectra used by the runs point into these series.
    model.series = std::move(series);
    model.centroids = std::move(chosen.centroids);
    model.assignments = std::move(chosen.assignments);
    model.sum_squares = chosen.sum_squares;
    return model;
}

}  // namespace

Model run(std::vector<Record::Key> keys, const std::vector<Series> &series,
          const Settings &settings) {
    auto normalised = checked_series(series, settings.k, settings.runs, "Kovalint.run");
    return best_of_runs(std::move(keys), std::move(normalised), settings);
}

// The two bounds may come in either order and both are tried.
Model explore(std::vector<Record::Key> keys, const std::vector<Series> &series, Settings settings,
              long long k_a, long long k_b) {
    const long long lo = std::min(k_a, k_b), hi = std::max(k_a, k_b);
    // Has to precede the casts to an unsigned type, where a negative k would turn into a huge one.
    // Checking hi below then covers the whole range.
    if (lo < 1) fail(ErrorKind::IllegalArgument, "Kovalint.explore: k=", lo, " must be at least 1");
    auto normalised =
        checked_series(series, static_cast<std::size_t>(hi), settings.runs, "Kovalint.explore");
    Model best;
    double best_score = -std::numeric_limits<double>::infinity();
    for (long long k = lo; k <= hi; ++k) {
        settings.k = static_cast<std::size_t>(k);
        // Keys and series are passed as copies because the next k needs them again.
        Model candidate = best_of_runs(keys, normalised, settings);
        const auto s = candidate.silhouette_coefficients();
        double mean = 0;
        for (double v : s) mean += v;
        mean /= double(s.size());
        // Ties go to the smaller k. With k=1 each silhouette is 0, so a larger k must reach a
        // positive mean to replace it.
        if (mean > best_score) {
            best_score = mean;
            best = std::move(candidate);
        }
    }
    return best;
}

}  // namespace tse::ml::kshape

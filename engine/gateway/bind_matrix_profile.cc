// engine/gateway/bind_matrix_profile.cc
// Matrix profiles, FLUSS, motifs and discords.
#include <pybind11/pybind11.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "long_call.h"
#include "ml_gateway.h"
#include "tse/collections/numeric_values.h"
#include "tse/collections/pair.h"
#include "tse/collections/series.h"
#include "tse/core/error.h"
#include "tse/ml/matrix_profile.h"
#include "tse/ml/profile_search.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::Series;

namespace {

// Carries no data: it gives EngineClass a C++ type of its own under which stamp, stomp and
// scrimpPlusPlus are bound as static methods.
struct MatrixProfiles {};
// Another empty tag, kept a separate type so that fluss, motifs and discords land in a class of
// their own.
struct Connector {};

// The series' values and the window checked against them, read while the GIL is held.
struct ProfileInput {
    // Shares ownership of the collected observations for as long as the input lives; the
    // computations themselves are given `values` and `m`.
    collections::ObservationCollection::Ptr observations;
    std::vector<double> values;
    // Stays 0 until profile_input has checked the window; after that it is the subsequence length
    // handed to the algorithm.
    std::size_t m = 0;
};

// Fails in a fixed order: a wrong series type first, then an `m` that does not convert, then
// values that numeric_values refuses, then a window that checked_window refuses. `operation` heads
// the messages, as in "MatrixProfiles.stomp m".
ProfileInput profile_input(py::handle series, py::handle m, const char *operation) {
    const auto &s = bound_arg<Series>(series, std::string(operation) + ": expected a TimeSeries");
    // Both Python arguments are converted before the LongCall below, because reading a Python
    // object needs the GIL. The window is still a double here and becomes a count in
    // checked_window.
    const double window = to_double(m, std::string(operation) + " m");
    ProfileInput in;
    {
        // The inner block limits the time without the GIL to collect(). The caller's argument
        // keeps the series alive meanwhile, so the reference `s` stays valid.
        LongCall call;
        in.observations = s.collect();
    }
    in.values = collections::numeric_values(*in.observations, operation);
    // Must come after `values` is filled: earlier, the size would be 0 and the window would be
    // checked against an empty series.
    in.m = ml::checked_window(window, in.values.size(), operation);
    return in;
}

// The order is fixed for the Python side: distances first, index second. Position i in both lists
// belongs to the subsequence that starts at observation i.
std::shared_ptr<collections::Pair> as_pair(const ml::Profile &p) {
    return std::make_shared<collections::Pair>(Value(java_list_of(p.distances)->shared()),
                                               Value(java_list_of(p.index)->shared()));
}

// The profile `compute(values, m)` gives, as a Pair (distances, index), computed without the GIL.
template <class Compute>
std::shared_ptr<collections::Pair> profile(const ProfileInput &in, Compute compute) {
    // Declared outside the block so that the result outlives the LongCall and is turned into
    // engine lists once the GIL is held again.
    ml::Profile p;
    {
        LongCall call;
        // Runs without the GIL, so `compute` must not touch Python objects. The callers below
        // capture plain numbers they converted beforehand.
        p = compute(in.values, in.m);
    }
    return as_pair(p);
}

std::shared_ptr<collections::Pair> stamp(py::handle series, py::handle m, py::handle seed,
                                         py::handle sampling, py::handle threads) {
    // The series is collected and the window checked before the other arguments are converted, so
    // a bad window is reported ahead of a bad sampling, seed or thread count.
    auto in = profile_input(series, m, "MatrixProfiles.stamp");
    const double s = to_double(sampling, "MatrixProfiles.stamp sampling");
    // Left empty when `seed` is None, which lets ml::stamp tell "no seed given" from a seed of 0.
    std::optional<std::uint64_t> chosen;
    // A negative seed is accepted and wraps modulo 2 to the 64th: -1 becomes 18446744073709551615.
    // The same number therefore gives the same seed on each call.
    if (!seed.is_none())
        chosen = static_cast<std::uint64_t>(to_long(seed, "MatrixProfiles.stamp seed"));
    const unsigned t = to_thread_count(threads, "MatrixProfiles.stamp threads");
    return profile(
        in, [&](const auto &values, std::size_t m) { return ml::stamp(values, m, s, chosen, t); });
}

}  // namespace

void bind_matrix_profile(py::module_ &m) {
    EngineClass<MatrixProfiles>(m, "MatrixProfiles", "MatrixProfiles")
        .static_method(
            {"stamp",
             "The matrix profile by STAMP over a random `sampling` share of the subsequences.",
             {"timeSeries", "m", "seed", "sampling", "threads"}},
            taking({"timeSeries", "m", "sampling"},
                   [](py::object ts, py::object w, py::object sampling) {
                       // In the short form the third argument is the sampling, while in the
                       // five-argument form it is the seed. So stamp(ts, 8, 0.5) samples at 0.5,
                       // with seed and threads passed as None.
                       return stamp(ts, w, py::none(), sampling, py::none());
                   }),
            [](py::object ts, py::object w, py::object seed, py::object sampling,
               py::object threads) { return stamp(ts, w, seed, sampling, threads); })
        .static_method({"stomp", "The matrix profile by STOMP, exact.", {"timeSeries", "m"}},
                       [](py::object ts, py::object w) {
                           // The temporary input lives until the whole return expression is done,
                           // so `profile` may hold it by reference.
                           return profile(profile_input(ts, w, "MatrixProfiles.stomp"),
                                          [](const auto &values, std::size_t m) {
                                              return ml::stomp(values, m);
                                          });
                       })
        .static_method(
            {"scrimpPlusPlus",
             "The matrix profile by SCRIMP++, refined for `runtime` seconds.",
             {"timeSeries", "m", "relativeStep", "runtime"}},
            [](py::object ts, py::object w, py::object step, py::object runtime) {
                // `step` and `runtime` are converted after the input is ready and before `profile`
                // releases the GIL. The lambda captures them by reference, which holds because
                // `profile` calls it before returning.
                auto in = profile_input(ts, w, "MatrixProfiles.scrimpPlusPlus");
                const double s = to_double(step, "MatrixProfiles.scrimpPlusPlus relativeStep");
                const double r = to_double(runtime, "MatrixProfiles.scrimpPlusPlus runtime");
                return profile(in, [&](const auto &values, std::size_t m) {
                    return ml::scrimp_plus_plus(values, m, s, r);
                });
            })
        .registered_as("ml.matrix_profile.MatrixProfiles");

    // The two names differ here: the second is the one that the registered path and the error
    // texts use.
    EngineClass<Connector>(m, "MatrixProfilePythonConnector", "PythonConnector")
        .static_method({"fluss",
                        "The corrected arc curve of a profile index over windows of `m`.",
                        {"index", "m"}},
                       [](py::object index, py::object w) {
                           auto curve = with_longs(
                               index, "PythonConnector.fluss index", [&](const auto &idx) {
                                   // Converted inside the callback but ahead of the LongCall,
                                   // since `w` is a Python object. The LongCall ends when the
                                   // callback returns, so the list below is made with the GIL
                                   // held.
                                   const long long window = to_long(w, "PythonConnector.fluss m");
                                   LongCall call;
                                   return ml::fluss(idx, window);
                               });
                           return std::make_shared<JavaList>(std::move(curve));
                       })
        .static_method(
            {"motifs",
             "The motifs of the series: the groups of each profile minimum's neighbours, and their "
             "distances.",
             {"timeSeries", "mp", "index", "maxMotifs", "radius", "nNeighbors", "exclusionZone"}},
            [](py::object ts, py::object mp, py::object index, py::object max_motifs,
               py::object radius, py::object neighbours, py::object exclusion) {
                const char *op = "PythonConnector.motifs";
                const auto &series =
                    bound_arg<Series>(ts, std::string(op) + ": expected a TimeSeries");
                // The profile and its index are taken as plain numbers while the GIL is held, so
                // that the search below needs nothing from Python.
                const auto profile = doubles_of(mp, "PythonConnector.motifs mp");
                const auto idx = longs_of(index, "PythonConnector.motifs index");
                const long long count = to_long(max_motifs, "PythonConnector.motifs maxMotifs");
                const double r = to_double(radius, "PythonConnector.motifs radius");
                const long long nn = to_long(neighbours, "PythonConnector.motifs nNeighbors");
                const double excl = to_double(exclusion, "PythonConnector.motifs exclusionZone");
                ml::Motifs found;
                {
                    LongCall call;
                    // The collection is a temporary released at the end of this statement;
                    // `values` holds its own numbers and does not depend on it.
                    const auto values = collections::numeric_values(*series.collect(), op);
                    found = ml::motifs(values, profile, idx, count, r, nn, excl);
                }
                // Becomes a list of lists, one inner list for each entry of found.members, in the
                // same order. With no motifs found it is an empty list, and the Pair is still
                // returned.
                List groups;
                for (const auto &members : found.members)
                    groups.emplace_back(java_list_of(members)->shared());
                return std::make_shared<collections::Pair>(
                    Value(std::make_shared<const List>(std::move(groups))),
                    Value(java_list_of(found.distances)->shared()));
            })
        .static_method(
            {"discords",
             "The `k` observations of the largest profile distances, `exclusionZone` apart.",
             {"timeSeries", "mp", "exclusionZone", "k"}},
            [](py::object ts, py::object mp, py::object exclusion, py::object k) {
                const auto &series =
                    bound_arg<Series>(ts, "PythonConnector.discords: expected a TimeSeries");
                const auto profile = doubles_of(mp, "PythonConnector.discords mp");
                const double excl = to_double(exclusion, "PythonConnector.discords exclusionZone");
                const long long count = to_long(k, "PythonConnector.discords k");
                List out;
                {
                    LongCall call;
                    // Held in a variable because the loop reads both its size and its ticks.
                    const auto c = series.collect();
                    // Each index is used twice, for the tick of observation i and for profile[i],
                    // so it must be valid in both. Index 12 gives an observation at the tick of
                    // observation 12 whose value is profile[12]. The loop makes engine objects and
                    // no Python ones, so it can run inside the LongCall.
                    for (std::size_t i : ml::discords(c->size(), profile, excl, count))
                        out.emplace_back(std::static_pointer_cast<Object>(
                            std::make_shared<collections::Observation>(c->tick(i),
                                                                       Value(profile[i]))));
                }
                return std::make_shared<JavaList>(std::make_shared<const List>(std::move(out)));
            })
        .registered_as("ml.matrix_profile.PythonConnector");
}

}  // namespace tse::gateway

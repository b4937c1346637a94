// engine/gateway/bind_kshape.cc
// K-shape clustering, its model, the model text and model files.
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "java_io.h"
#include "long_call.h"
#include "ml_gateway.h"
#include "tse/collections/collection.h"
#include "tse/collections/multiseries.h"
#include "tse/collections/numeric_values.h"
#include "tse/collections/pair.h"
#include "tse/core/error.h"
#include "tse/ml/kshape.h"

namespace py = pybind11;

namespace tse::gateway {

using ml::kshape::Init;
using ml::kshape::Model;
using ModelPtr = std::shared_ptr<Model>;

namespace {

// Kovalint and Connector are empty tags: their bound classes have static methods only and are
// never given an instance here.
struct Kovalint {};
struct Connector {};
// A member of InitializationStrategies.
struct Strategy {
    Init init;
};

// Copies the enum value out of the Python object, so the result can be used after the GIL is
// released.
Init strategy_of(py::handle value, const std::string &what) {
    return bound_arg<Strategy>(value, what + " must be an InitializationStrategies member").init;
}

std::size_t positive(py::handle value, const std::string &what) {
    const long long v = to_long(value, what);
    // The test is made on the signed number, before the cast. A value of -1 cast straight to
    // size_t would become a huge count; here it fails with a text such as "Kovalint.run k=-1 must
    // be at least 1".
    if (v < 1) fail(ErrorKind::IllegalArgument, what, "=", v, " must be at least 1");
    return static_cast<std::size_t>(v);
}

// Two parallel vectors: series[i] holds the values of the series named keys[i]. Whoever fills them
// must add to both in step.
struct Training {
    std::vector<Record::Key> keys;
    std::vector<ml::kshape::Series> series;
};

// Each series' values, in key order; collecting may call readers, so the GIL is let go.
Training training_of(py::handle multi, const char *operation) {
    // `ms` refers into the object that Python owns, and `multi` is only a borrowed handle. The
    // caller must keep its own reference for the whole call, as run and explore do through their
    // py::object parameter.
    const auto &ms = bound_arg<collections::MultiSeries>(
        multi, std::string(operation) + ": expected a MultiTimeSeries");
    Training t;
    LongCall call;
    for (const auto &[key, series] : ms.entries()) {
        t.keys.push_back(key);
        // A series may be lazy, so collect() can do real work here, and numeric_values turns the
        // result into plain numbers. `operation` is passed along to name the call.
        t.series.push_back(collections::numeric_values(*series->collect(), operation));
    }
    return t;
}

// All settings are converted before training_of is called, so a wrong argument fails at once and
// not after the series have been collected, which may take long.
ModelPtr run(py::object multi, py::object k, py::object runs, py::object eigen, py::object init) {
    ml::kshape::Settings s;
    s.k = positive(k, "Kovalint.run k");
    s.runs = positive(runs, "Kovalint.run numRuns");
    s.use_eigen = to_truth(eigen, "Kovalint.run useEigen");
    s.init = strategy_of(init, "Kovalint.run initialization");
    // training_of has a LongCall of its own that ends when it returns. The one below is a second,
    // separate stretch without the GIL, so the two do not nest.
    auto t = training_of(multi, "Kovalint.run");
    LongCall call;
    // The keys are moved into the model, since `t` is not used again; the series are passed on as
    // they are.
    return std::make_shared<Model>(ml::kshape::run(std::move(t.keys), t.series, s));
}

// Note the order of the arguments: the number of runs comes before the two bounds for k, whereas
// `run` takes k first.
ModelPtr explore(py::object multi, py::object runs, py::object k_a, py::object k_b,
                 py::object eigen, py::object init) {
    ml::kshape::Settings s;
    s.runs = positive(runs, "Kovalint.explore numRuns");
    // The bounds are kept apart from the settings, and s.k is not set, because the number of
    // clusters is what the search varies. Both are passed on as signed numbers without going
    // through `positive`.
    const long long a = to_long(k_a, "Kovalint.explore k"), b = to_long(k_b, "Kovalint.explore k");
    s.use_eigen = to_truth(eigen, "Kovalint.explore useEigen");
    s.init = strategy_of(init, "Kovalint.explore initialization");
    auto t = training_of(multi, "Kovalint.explore");
    LongCall call;
    return std::make_shared<Model>(ml::kshape::explore(std::move(t.keys), t.series, s, a, b));
}

// Used by both scoring methods. It has no LongCall, so the GIL stays held while the values are
// taken out.
ml::kshape::Series observations_of(py::handle c, const char *operation) {
    return collections::numeric_values(
        bound_arg<collections::ObservationCollection>(
            c, std::string(operation) + ": expected an observation collection"),
        operation);
}

ModelPtr load(py::object stream) {
    auto &in = bound_arg<FileInputStream>(stream, "Formadel.load: expected a FileInputStream");
    LongCall call;
    // The stream is read to its end before parsing, so a model must be the last thing in the
    // stream; whatever follows it would be parsed as part of the text.
    return std::make_shared<Model>(ml::kshape::from_text(in.read_to_end()));
}

// Writes at the stream's current position and leaves the stream open, so closing it remains the
// caller's task.
void save(const Model &model, py::object stream) {
    auto &out = bound_arg<FileOutputStream>(stream, "Formadel.save: expected a FileOutputStream");
    LongCall call;
    out.write(ml::kshape::to_text(model));
    // Pushes the text out before returning, so that a failure to write can show up in this call
    // and not only when the stream is closed.
    out.flush();
}

std::shared_ptr<JavaList> centroids(const Model &model) {
    List out;
    for (const auto &c : model.centroids) {
        std::vector<long long> ticks(c.size());
        // Centroids have no times of their own, so the positions serve as ticks. A centroid of
        // three values gets ticks 0, 1 and 2, which are in ascending order by construction, as
        // `sorted` wants them.
        for (std::size_t t = 0; t < c.size(); ++t) ticks[t] = static_cast<long long>(t);
        // The cast to the Object base gives the Value constructor the pointer type for engine
        // objects.
        out.emplace_back(
            std::static_pointer_cast<Object>(collections::ObservationCollection::sorted(
                std::move(ticks), collections::ValueColumn(c))));
    }
    return std::make_shared<JavaList>(std::make_shared<const List>(std::move(out)));
}

}  // namespace

// Binds the strategies, the model, the clustering entry points and the text connector. Arguments
// arrive mostly as py::object and are checked by hand, so a wrong type is answered with a message
// that names the operation and not with pybind11's general signature error.
void bind_kshape(py::module_ &m) {
    EngineClass<Strategy> strategies(m, "InitializationStrategies", "InitializationStrategies");
    strategies
        .special({"__repr__", "The strategy, as text."},
                 [](const Strategy &s) {
                     return std::string("InitializationStrategies.") +
                            ml::kshape::init_name(s.init);
                 })
        .special({"__eq__", "Whether `other` is the same strategy.", {"other"}},
                 [](const Strategy &a, py::object b) {
                     // `bound` gives null for an object of another type, so comparing a strategy
                     // with, say, a string is false and raises nothing.
                     const auto *other = bound<Strategy>(b);
                     return other != nullptr && other->init == a.init;
                 })
        .special({"__hash__", "The hash of the strategy."},
                 [](const Strategy &s) { return static_cast<int>(s.init); });
    // Runs after the class is set up, because py::cast needs the type to be registered. The
    // constants take their names from init_name, the same source as __repr__, so the printed text
    // matches the attribute name. Equality and hash both rest on `init`, so a strategy cast anew
    // works as the same dict key.
    for (Init init : {Init::Random, Init::Zero, Init::PlusPlus})
        strategies.constant(ml::kshape::init_name(init), py::cast(Strategy{init}));
    strategies.registered_as("ml.clustering.k_shape.containers.InitializationStrategies");

    // The first name is the one given for the Python module and the second the one used in
    // messages and in the registered path, which is why errors speak of Formadel.
    EngineClass<Model, Object, ModelPtr>(m, "KShapeModel", "Formadel")
        .static_method({"load", "The model read from an input stream.", {"inputStream"}}, &load)
        .method({"centroids", "The centroid of each cluster, as observation collections."},
                &centroids)
        .method({"score", "The distance of the observations to each centroid.", {"observations"}},
                [](const Model &model, py::object c) {
                    return java_list_of(model.score(observations_of(c, "Formadel.score")));
                })
        .method({"scoreWithSilhouette",
                 "The distances of the observations to each centroid, and their silhouette.",
                 {"observations"}},
                [](const Model &model, py::object c) {
                    // The observations are converted once, and one model call gives both results.
                    const auto [scores, silhouette] = model.score_with_silhouette(
                        observations_of(c, "Formadel.scoreWithSilhouette"));
                    // The pair holds the list of distances first and the silhouette second.
                    // shared() takes the engine list out of its Python-facing wrapper, so that it
                    // can be nested inside a Value.
                    return std::make_shared<collections::Pair>(
                        Value(java_list_of(scores)->shared()), Value(silhouette));
                })
        .method({"intraClusterDistances", "The mean distance inside each cluster."},
                [](const Model &model) { return java_list_of(model.intra_cluster_distances()); })
        .method(
            {"interClusterDistances", "The distances between the centroids, row by row."},
            [](const Model &model) {
                List rows;
                // Each row becomes a list of its own inside the outer list, so the entry for
                // centroids i and j is found at [i][j].
                for (const auto &row : model.inter_cluster_distances())
                    rows.emplace_back(java_list_of(row)->shared());
                return std::make_shared<JavaList>(std::make_shared<const List>(std::move(rows)));
            })
        .method({"silhouetteCoefficients", "The silhouette coefficient of each training series."},
                [](const Model &model) {
                    std::vector<double> s;
                    {
                        // Computed without the GIL, unlike the other measures here. `s` is
                        // declared outside the block so that the list is built after the GIL is
                        // back.
                        LongCall call;
                        s = model.silhouette_coefficients();
                    }
                    return java_list_of(s);
                })
        .method({"sumSquares", "The sum of the squared distances to the centroids."},
                [](const Model &model) { return model.sum_squares; })
        .method({"save", "Writes the model to an output stream.", {"outputStream"}}, &save)
        .method({"toString", "The model, as text."}, &Model::text)
        .special({"__repr__", "The model, as text."}, &Model::text)
        .registered_as("ml.clustering.k_shape.containers.Formadel");

    EngineClass<Kovalint>(m, "Kovalint", "Kovalint")
        .static_method(
            {"run",
             "The k-shape model of `k` clusters of the multi-series, the best of `numRuns` runs.",
             {"multiSeries", "k", "numRuns", "useEigen", "initializationStrategy"}},
            &run)
        .static_method(
            {"explore",
             "The best k-shape model over `k` from `minK` to `maxK`, each the best of `numRuns` "
             "runs.",
             {"multiSeries", "numRuns", "minK", "maxK", "useEigen", "initializationStrategy"}},
            &explore)
        .registered_as("ml.clustering.k_shape.Kovalint");

    // Shares the name PythonConnector with the forecasting class, so the module name and the
    // registered path are what keep the two apart.
    EngineClass<Connector>(m, "ClusteringPythonConnector", "PythonConnector")
        .static_method(
            {"serializeFormadel", "The model, as text `deserializeFormadel` reads.", {"model"}},
            [](py::object model) {
                // The text is the same as the one `save` writes, so a model saved to a file can
                // also be read by deserializeFormadel, and the other way round.
                return ml::kshape::to_text(
                    bound_arg<Model>(model,
                                     "PythonConnector.serializeFormadel: expected a k-shape "
                                     "model"));
            })
        .static_method(
            {"deserializeFormadel", "The model written by `serializeFormadel`.", {"text"}},
            [](py::object text) {
                // The text is copied out of the Python object first, as the parsing below runs
                // without the GIL.
                const std::string t = to_text(text, "PythonConnector.deserializeFormadel text");
                LongCall call;
                return std::make_shared<Model>(ml::kshape::from_text(t));
            })
        .registered_as("ml.clustering.PythonConnector");
}

}  // namespace tse::gateway

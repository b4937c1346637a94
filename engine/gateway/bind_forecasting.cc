// engine/gateway/bind_forecasting.cc
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "convert.h"
#include "long_call.h"
#include "tse/core/error.h"
#include "tse/forecasting/algorithm.h"
#include "tse/forecasting/season_selector.h"
#include "tse/forecasting/shared_model.h"
#include "tse/forecasting/vosterin.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

using forecasting::Algorithm;
using forecasting::SeasonSelector;
using forecasting::Vosterin;

// The one time unit; updateModel checks that it receives it and otherwise ignores it.
struct TimeUnits {};

using ModelHandle = forecasting::SharedModel;

using Handle = std::shared_ptr<ModelHandle>;

// Runs `f` on the model (const or not, as `h` is) under the handle's mutex. A thread that
// holds the mutex for long work takes the GIL to poll for signals, so waiting for the mutex
// must not hold the GIL. `f` touches no Python object.
template <class Handled, class F>
auto locked(Handled &h, F &&f) {
    // The first attempt does not wait. When the mutex is free, which needs no blocking, the GIL is
    // kept throughout and the cost of giving it up and taking it back is avoided.
    std::unique_lock<std::mutex> lock(h.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // The release lasts only for this block, so the GIL is taken back while the mutex is
        // already held. That cannot deadlock with another caller of this function: it holds the
        // GIL only for a failed try_to_lock, then lets it go before it waits.
        GilReleased release;
        lock.lock();
    }
    // `f` runs with both the mutex and the GIL held, so it should be short. The `auto` return type
    // makes the result a copy, so nothing returned refers into the model once the mutex is free.
    return f(h.model);
}

// The same for long work: the GIL is released and signals are polled while `f` runs.
template <class Handled, class F>
auto locked_long(Handled &h, F &&f) {
    // The order of these two lines matters. LongCall comes first, so the GIL is gone before the
    // wait for the mutex. On the way out, destructors run in reverse: the mutex is unlocked first
    // and the GIL is taken back after, so no thread waits for the GIL here just to unlock.
    LongCall call;
    std::lock_guard<std::mutex> lock(h.mutex);
    return f(h.model);
}

// Shared by the factories below. Since construction checks the settings, a bad value raises from
// the factory call the user wrote and not later, when a Vosterin is made from the algorithm.
std::shared_ptr<Algorithm> algorithm(const std::string &kind, Json config) {
    // Building validates the settings by building a model (cheap: no data yet).
    return std::make_shared<Algorithm>(kind, std::move(config));
}

// The factory of `kind` whose positional arguments are the settings `names`, in order.
template <std::size_t... I>
auto positional(const char *kind, std::array<const char *, sizeof...(I)> names,
                std::index_sequence<I...>) {
    // The decltype yields py::object for each index in `I`, so the lambda gets exactly as many
    // parameters as there are names; two names give (py::object, py::object). `names` is captured
    // by value, but it holds plain pointers, as does `kind`, so the texts must outlive the
    // binding. The string literals passed below do.
    return [kind, names](decltype((void)I, py::object())... values) {
        // The fold over the comma operator runs from left to right, pairing the n-th argument with
        // the n-th name. The label given to to_setting joins kind and name, such as "bats
        // training_sample_size", so an error tells which argument was wrong. With several bad
        // arguments the leftmost is reported.
        Json config = Json::object();
        ((config[names[I]] = to_setting(values, std::string(kind) + " " + names[I])), ...);
        return algorithm(kind, std::move(config));
    };
}

// Deduces the number of arguments from the length of the name array, so adding a name to a list
// also adds a parameter to its factory.
template <std::size_t N>
auto positional(const char *kind, const char *const (&names)[N]) {
    // The names are copied into a std::array because the C array belongs to bind_algorithms and is
    // gone once that returns, while the factory lives on in the Python class.
    std::array<const char *, N> listed;
    std::copy(std::begin(names), std::end(names), listed.begin());
    return positional(kind, listed, std::make_index_sequence<N>());
}

// Binds the Algorithm class and the factories that make its instances. Algorithm itself gets no
// constructor here, so Python code obtains one through holtWinters, bats, arima, arma or auto.
void bind_algorithms(py::module_ &m) {
    EngineClass<Algorithm, std::shared_ptr<Algorithm>>(m, "Algorithm", "Algorithm")
        .method({"kind", "The kind of model the algorithm builds."}, &Algorithm::kind)
        .special({"__repr__", "The algorithm, its kind and settings, as text."},
                 [](const Algorithm &a) {
                     return "Algorithm[" + a.kind() + " " + a.config().dump() + "]";
                 });

    // Each kind names the model that registers it in src/forecasting/: holt_winters.cc
    // (holt-winters), bats_online.cc (bats), arima_model.cc (arima, arma), auto_model.cc (auto).
    struct Algorithms {};
    // These arrays fix the meaning of each position. They must stay in the same order as the
    // camelCase parameter lists given to static_method below, since nothing compares the two:
    // swapping two names here would silently store each value under the other's key.
    const char *const bats[] = {"training_sample_size", "box_cox_transform"};
    // Nine names make a nine-argument factory. For example, the third argument, shown to Python as
    // forceModel, is stored under "force_model", and the seventh, d, under "d".
    const char *const arima[] = {"error_horizon_length",
                                 "use_full_error_history",
                                 "force_model",
                                 "min_training_data",
                                 "p_min",
                                 "p_max",
                                 "d",
                                 "q_min",
                                 "q_max"};
    // Unlike arima, this list has no "d" and no error history settings, so q_min is the fourth
    // argument here but the eighth there.
    const char *const arma[] = {"min_training_data", "p_min", "p_max", "q_min", "q_max"};
    // The factory is called `auto` in Python; the array has a longer name because auto is a C++
    // keyword.
    const char *const automatic[] = {"min_training_data", "error_history_length"};
    EngineClass<Algorithms>(m, "Algorithms", "Algorithms")
        .static_method(
            {"holtWinters",
             "The Holt-Winters algorithm with the settings of a map of keywords.",
             {"keywords"}},
            [](py::object keywords) {
                // Both accepted kinds of map are brought into this one dict, so that the loop
                // below converts keys and values in a single way whichever was passed.
                py::dict items;
                // A JavaMap holds engine values, and its keys are variants. std::visit casts
                // whichever alternative a key holds to a Python object, and from_value does the
                // like for the value, so they can go through to_setting as a plain dict's items
                // do.
                if (const auto *map = bound<JavaMap>(keywords)) {
                    for (const auto &[key, value] : map->record().entries())
                        items[std::visit([](const auto &k) { return py::cast(k); }, key)] =
                            from_value(value);
                } else if (PyDict_Check(keywords.ptr())) {
                    // PyDict_Check also accepts subclasses of dict. The cast refers to the
                    // caller's own dict and makes no copy, so the code below must only read it.
                    items = keywords.cast<py::dict>();
                } else {
                    // Reached by whatever is neither a JavaMap nor a dict, a list of pairs for
                    // instance.
                    refuse(keywords, "Algorithms.holtWinters: expected a map of keywords");
                }
                // Starting from an object rather than a default Json means that an empty map still
                // yields a settings object, one with no entries.
                Json config = Json::object();
                // The keywords are used as they come, with no table of names as the other
                // factories have. Here the user writes the setting names directly, so they are not
                // turned from camelCase into another form.
                for (auto item : items) {
                    std::string key = to_text(item.first, "hws keyword");
                    config[key] = to_setting(item.second, "hws " + key);
                }
                // The config is moved because it is not needed again; the kind text must match the
                // name under which the model is registered.
                return algorithm("holt-winters", std::move(config));
            })
        .static_method({"bats", "The BATS algorithm.", {"trainingSampleSize", "boxCoxTransform"}},
                       positional("bats", bats))
        .static_method({"arima",
                        "The ARIMA algorithm.",
                        {"errorHorizonLength", "useFullErrorHistory", "forceModel",
                         "minTrainingData", "pMin", "pMax", "d", "qMin", "qMax"}},
                       positional("arima", arima))
        .static_method(
            {"arma", "The ARMA algorithm.", {"minTrainingData", "pMin", "pMax", "qMin", "qMax"}},
            positional("arma", arma))
        .static_method({"auto",
                        "The algorithm that picks the best of the others on the data.",
                        {"minTrainingData", "errorHistoryLength"}},
                       positional("auto", automatic))
        .registered_as("forecasting.algorithms.Algorithms");
}

// Returns a copy, so that the season search can read the numbers without the GIL and without
// depending on the array that Python holds.
std::vector<double> doubles_of(const DoubleArray &a) { return a.values(); }

// A forecast tick: an integer (Python or numpy) stays exact, since a double near epoch
// nanoseconds is 256 ticks from the next, and one beyond the long range is refused rather
// than rounded onto the last tick; any other number is a double.
forecasting::ForecastTick forecast_tick(py::handle tick, const std::string &what) {
    // PyIndex_Check is true for Python and numpy integers and false for floats. As an example,
    // 1700000000000000001 keeps its last digit on this path, while as a double it would become
    // 1700000000000000000.
    if (is_number(tick) && PyIndex_Check(tick.ptr())) return to_long(tick, what);
    const double number = to_double(tick, what);
    // The return converts the double to a ForecastTick, and that conversion may refuse the number.
    // It therefore has to happen inside the try block.
    try {
        return number;
    } catch (const EngineException &e) {
        // The error kind is kept, so Python sees the same exception type; only the text gains the
        // name of the call in front.
        fail(e.kind(), what, ": ", e.message());  // named by its call, as an int is
    }
}

// Binds the time unit, the model and the connector that trains, serializes and stores models.
// Arguments are converted to C++ values before the model's mutex is taken, and the lambdas run
// under it use only those values.
void bind_models(py::module_ &m) {
    // The Undefined constant is an instance of the class being bound, and py::cast needs the class
    // to be registered with pybind11 already. It is, because the object on which a chained method
    // is called is evaluated before that method's arguments.
    EngineClass<TimeUnits>(m, "TimeUnits", "TimeUnits")
        .special({"__repr__", "The time unit, as text."},
                 [](const TimeUnits &) { return "TimeUnits.Undefined"; })
        .constant("Undefined", py::cast(TimeUnits{}))
        .registered_as("forecasting.timeseries.TimeUnits");

    // Python holds a SharedModel, which pairs the model with its mutex, and never a bare Vosterin.
    // Each method that reads or changes the model goes through `locked` or `locked_long`; a new
    // method must do so too, as other threads may be in a training call with the GIL released.
    EngineClass<ModelHandle, Object, Handle> cls(m, "Vosterin", "Vosterin");
    cls.constructor({"A forecasting model built by `algorithm`.", {"algorithm"}},
                    [](const std::shared_ptr<Algorithm> &a) {
                        // pybind11 turns None into a null shared_ptr, so the check must come
                        // before the dereference on the next line.
                        if (!a) fail(ErrorKind::IllegalArgument, "Vosterin: the algorithm is null");
                        return std::make_shared<ModelHandle>(Vosterin(*a));
                    })
        .method({"updateModel",
                 "Adds the observation `value` at `time`; the update that fills the first window "
                 "fits the model.",
                 {"timeUnits", "time", "value"}},
                [](ModelHandle &h, py::object unit, py::object tick, py::object value) {
                    bound_arg<TimeUnits>(unit,
                                         "Vosterin.updateModel: the time unit must be TimeUnits");
                    // Observations are stored at long long ticks, whereas the forecast methods
                    // below also take doubles through forecast_tick.
                    long long t = to_long(tick, "Vosterin.updateModel tick");
                    // Tick and value are both converted before locked_long starts. A bad argument
                    // thus raises before the model is touched, and no Python object is read
                    // without the GIL.
                    double v = to_double(value, "Vosterin.updateModel value");
                    // The update that completes the initial window fits the model.
                    locked_long(h, [&](Vosterin &model) { model.update(t, v); });
                })
        .method({"forecastAt", "The forecast at `time`.", {"time"}},
                [](const ModelHandle &h, py::object tick) {
                    // The tick is converted outside the lock, since the function given to `locked`
                    // must touch no Python object.
                    auto t = forecast_tick(tick, "Vosterin.forecastAt tick");
                    return locked(h, [&](const Vosterin &model) { return model.forecast_at(t); });
                })
        .method({"boundsAt",
                 "The lower and upper bounds of the forecast at `time`, at `confidence`.",
                 {"time", "confidence"}},
                [](const ModelHandle &h, py::object tick, py::object confidence) {
                    auto t = forecast_tick(tick, "Vosterin.boundsAt tick");
                    double c = to_double(confidence, "Vosterin.boundsAt confidence");
                    auto bounds =
                        locked(h, [&](const Vosterin &model) { return model.bounds_at(t, c); });
                    // The pair becomes an array of two elements, the lower bound at index 0 and
                    // the upper at index 1.
                    return std::make_shared<DoubleArray>(
                        std::vector<double>{bounds.first, bounds.second});
                })
        .method({"errorAt", "The forecast error expected at `time`.", {"time"}},
                [](const ModelHandle &h, py::object tick) {
                    auto t = forecast_tick(tick, "Vosterin.errorAt tick");
                    return locked(h, [&](const Vosterin &model) { return model.error_at(t); });
                })
        .method({"isInitialized", "Whether the model has been fitted."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.is_initialized(); });
                })
        .method({"resetModel", "Forgets every update."},
                [](ModelHandle &h) { locked(h, [](Vosterin &v) { v.reset(); }); })
        .method({"getAverageInterval", "The mean gap between the ticks of the updates."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.average_interval(); });
                })
        .method({"getErrorHorizonLength", "The number of steps the forecast errors are kept for."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.error_horizon_length(); });
                })
        .method({"getInitialTimeUpdated", "The tick of the first update."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.initial_time_updated(); });
                })
        .method({"getLastTimeUpdated", "The tick of the last update."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.last_time_updated(); });
                })
        .method({"toString", "The model, as text."},
                [](const ModelHandle &h) {
                    return locked(h, [](const Vosterin &v) { return v.to_string(); });
                })
        .special({"__str__", "The model, as text."},
                 [](const ModelHandle &h) {
                     // Gives the same text as toString, as does __repr__ below, so str(), repr()
                     // and the Java-style call agree.
                     return locked(h, [](const Vosterin &v) { return v.to_string(); });
                 })
        .special({"__repr__", "The model, as text."}, [](const ModelHandle &h) {
            return locked(h, [](const Vosterin &v) { return v.to_string(); });
        });
    cls.registered_as("forecasting.models.Vosterin");

    // An empty type that exists only to carry static methods. Being local to this function, it is
    // distinct from the Connector of the clustering bindings, which matters because pybind11 tells
    // bound classes apart by their C++ type.
    struct Connector {};
    EngineClass<Connector>(m, "ForecastingPythonConnector", "PythonConnector")
        .static_method(
            {"bulkTrain",
             "Trains `model` on comma-separated ticks and values.",
             {"model", "ticks", "values"}},
            [](ModelHandle &h, py::object ticks, py::object values) {
                // Both texts are copied into C++ strings up front because bulk_train runs without
                // the GIL. The model changes in place, and nothing is returned.
                std::string tick_text = to_text(ticks, "PythonConnector.bulkTrain ticks");
                std::string value_text = to_text(values, "PythonConnector.bulkTrain values");
                // The mutex is held for the whole training, so other calls on this model wait
                // until it ends, while calls on other models can go on.
                locked_long(h, [&](Vosterin &model) { model.bulk_train(tick_text, value_text); });
            })
        .static_method(
            {"serializeModel", "The model, as text `deserializeModel` reads.", {"model"}},
            [](const ModelHandle &h) {
                // Uses the short form of the lock, so the GIL stays held while the text is made,
                // unlike in saveVosterin, which writes a file.
                return locked(h, [](const Vosterin &v) { return v.serialize(); });
            })
        .static_method({"deserializeModel", "The model written by `serializeModel`.", {"text"}},
                       [](py::object text) {
                           std::string body =
                               to_text(text, "PythonConnector.deserializeModel text");
                           // No mutex is needed here: the model is new, and no other thread can
                           // reach it until it is returned. The same holds for loadVosterin.
                           LongCall call;
                           return std::make_shared<ModelHandle>(Vosterin::deserialize(body));
                       })
        .static_method(
            {"saveVosterin", "Writes the model to the file at `path`.", {"model", "path"}},
            [](const ModelHandle &h, py::object path) {
                std::string target = to_text(path, "PythonConnector.saveVosterin path");
                // The file is written under the model's mutex, so an update from another thread
                // cannot change the model halfway through the save.
                locked_long(h, [&](const Vosterin &v) { v.save(target); });
            })
        .static_method({"loadVosterin", "The model read from the file at `path`.", {"path"}},
                       [](py::object path) {
                           // The path is read from Python before LongCall lets the GIL go for the
                           // file access.
                           std::string source = to_text(path, "PythonConnector.loadVosterin path");
                           LongCall call;
                           return std::make_shared<ModelHandle>(Vosterin::load(source));
                       })
        .registered_as("transforms.forecastors.PythonConnector");
}

// Binds the season selector. It has no mutex as the models have: both methods take it as const and
// work on their own copy of the values.
void bind_season_selector(py::module_ &m) {
    EngineClass<SeasonSelector, std::shared_ptr<SeasonSelector>>(m, "SeasonSelector",
                                                                 "SeasonSelector")
        .constructor({"A season selector, sub-seasons within `subSeasonPercentDelta`, seasons at "
                      "most `maxSeasonLength` long (None: unbounded).",
                      {"subSeasonPercentDelta", "maxSeasonLength"}},
                     [](py::object delta, py::object max_length) {
                         // Left empty for None, which means no upper limit. None is tested first
                         // so that it is not handed to to_long as though it were a number.
                         std::optional<long long> longest;
                         if (!max_length.is_none())
                             longest = to_long(max_length, "SeasonSelector max_season_length");
                         // The percentage is converted after the length, so when both arguments
                         // are bad the error names max_season_length.
                         return std::make_shared<SeasonSelector>(
                             to_double(delta, "SeasonSelector sub_season_percent_delta"), longest);
                     })
        .method({"getSeasonLength", "The season length of the values.", {"values"}},
                [](const SeasonSelector &s, const DoubleArray &values) {
                    // The copy has to be made before LongCall, while the GIL still guards the
                    // array.
                    std::vector<double> y = doubles_of(values);
                    LongCall call;
                    return s.season_length(y);
                })
        .method({"getMultiSeasonLength",
                 "The `numSeasons` strongest season lengths of the values.",
                 {"numSeasons", "values"}},
                [](const SeasonSelector &s, py::object count, const DoubleArray &values) {
                    long long c = to_long(count, "SeasonSelector.getMultiSeasonLength count");
                    std::vector<double> y = doubles_of(values);
                    // Declared outside the block so that the result outlives LongCall. The list
                    // for Python is then built with the GIL held again.
                    std::vector<long long> periods;
                    {
                        LongCall call;
                        periods = s.multi_season_length(c, y);
                    }
                    // The iterator range turns each long long into a Value of its own, so the
                    // lengths reach Python as integers in the order the selector gave them.
                    return std::make_shared<JavaList>(
                        std::make_shared<const List>(periods.begin(), periods.end()));
                })
        .registered_as("forecasting.season.SeasonSelector");
}

}  // namespace

// Algorithm is bound before the models because the constructor of Vosterin takes one, and pybind11
// should know the type by the time that signature is declared.
void bind_forecasting(py::module_ &m) {
    bind_algorithms(m);
    bind_models(m);
    bind_season_selector(m);
}

}  // namespace tse::gateway

// engine/gateway/bind_collections.cc
// Observations, collections and their builder and iterator, pairs, time references and the
// java.time shims.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

#include "binding.h"
#include "bindings.h"
#include "collections_gateway.h"
#include "convert.h"
#include "long_call.h"
#include "python_observation.h"
#include "tse/collections/collection.h"
#include "tse/collections/pair.h"
#include "tse/collections/series.h"
#include "tse/core/error.h"
#include "tse/core/time.h"
#include "tse/core/value_text.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::CollectionBuilder;
using collections::CollectionIterator;
using collections::Observation;
using collections::ObservationCollection;
using collections::Pair;

py::object observation_or_none(const ObservationCollection &c, std::optional<std::size_t> i) {
    if (!i) return py::none();
    return py::cast(c.observation(*i));
}

std::shared_ptr<const TRS> trs_or_null(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    return shared_arg<TRS>(value, what + " must be a TRS or None");
}

py::tuple column_arrays(const ObservationCollection &c) {
    py::array_t<long long> ticks(static_cast<py::ssize_t>(c.size()));
    std::copy(c.ticks().begin(), c.ticks().end(), ticks.mutable_data());
    if (c.values().is_double()) {
        py::array_t<double> values(static_cast<py::ssize_t>(c.size()));
        std::copy(c.values().doubles().begin(), c.values().doubles().end(), values.mutable_data());
        return py::make_tuple(ticks, values);
    }
    List items;
    items.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) items.push_back(c.value(i));
    return py::make_tuple(
        ticks, std::make_shared<JavaList>(std::make_shared<const List>(std::move(items))));
}

namespace {

std::string long_text(const ObservationCollection &c) {
    LongCall call;
    return c.text();
}

void bind_observation(py::module_ &m) {
    EngineClass<Observation, Object, std::shared_ptr<Observation>> cls(m, "Observation",
                                                                       "Observation");
    cls.constructor([](py::object tick, py::object value) {
           return std::make_shared<Observation>(to_long(tick, "Observation tick"), to_value(value));
       })
        .method("getTimeTick", &Observation::tick)
        .method("getValue", [](const Observation &o) { return from_value(o.value()); })
        .equality(&Observation::equals, &Observation::hash)
        .method("toString", &Observation::text)
        .special("__repr__", &Observation::text)
        .registered_as("core.utils.Observation");
}

// The `_j_observation` of each item, in one call: an item of exactly the Python observation
// class `python_class` is read from its fields, its engine form made and cached as its
// property would; any other item's attribute is read.
py::list engine_observations(const py::list &items, py::handle python_class) {
    static PyObject *const attribute = PyUnicode_InternFromString("_j_observation");
    const auto *cls = reinterpret_cast<PyTypeObject *>(python_class.ptr());
    py::list out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        PyObject *item = PyList_GET_ITEM(items.ptr(), i);
        ObservationFields *fields = Py_TYPE(item) == cls ? observation_fields(item) : nullptr;
        PyObject *form = nullptr;
        if (fields != nullptr && fields->engine != Py_None) {
            form = Py_NewRef(fields->engine);
        } else if (auto parts = fields ? plain_parts(*fields) : std::nullopt) {
            form = bound_observation(
                       std::make_shared<Observation>(parts->first, std::move(parts->second)))
                       .release()
                       .ptr();
            set_field(*fields, fields->engine, form);
        } else {
            form = PyObject_GetAttr(item, attribute);
            if (form == nullptr) throw py::error_already_set();
        }
        PyList_SET_ITEM(out.ptr(), i, form);
    }
    return out;
}

void bind_collection(py::module_ &m) {
    EngineClass<CollectionIterator, Object, std::shared_ptr<CollectionIterator>>(
        m, "ObservationIterator", "Iterator")
        .method("hasNext", &CollectionIterator::has_next)
        .method("next", &CollectionIterator::next);

    using Ptr = ObservationCollection::Ptr;
    EngineClass<ObservationCollection, Object, Ptr> cls(m, "ObservationCollection", "Maravell");
    const auto lookup = [](std::optional<std::size_t> (ObservationCollection::*find)(long long)
                               const,
                           const char *what) {
        return [find, what](const ObservationCollection &c, py::object tick) {
            return observation_or_none(c, (c.*find)(to_long(tick, what)));
        };
    };
    cls.method("contains",
               [](const ObservationCollection &c, py::object tick) {
                   return c.contains(to_long(tick, "Maravell.contains tick"));
               })
        .method("ceiling", lookup(&ObservationCollection::ceiling, "Maravell.ceiling tick"))
        .method("floor", lookup(&ObservationCollection::floor, "Maravell.floor tick"))
        .method("higher", lookup(&ObservationCollection::higher, "Maravell.higher tick"))
        .method("lower", lookup(&ObservationCollection::lower, "Maravell.lower tick"))
        .method("first",
                [](const ObservationCollection &c) { return observation_or_none(c, c.first()); })
        .method("last",
                [](const ObservationCollection &c) { return observation_or_none(c, c.last()); })
        .method("size", &ObservationCollection::size)
        .method("isEmpty", &ObservationCollection::is_empty)
        .method("getTRS",
                [](const ObservationCollection &c) -> py::object {
                    if (!c.trs()) return py::none();
                    return py::cast(std::const_pointer_cast<TRS>(c.trs()));
                })
        .method(
            "toTimeSeriesStream", [](const Ptr &c) { return collections::Series::of(c); },
            [](const Ptr &c, py::object trs) {
                auto t = trs_or_null(trs, "Maravell.toTimeSeriesStream trs");
                return collections::Series::of(c->with_trs(t), t);
            })
        .method("iterator", [](const Ptr &c) { return std::make_shared<CollectionIterator>(c); })
        .method("equals",
                [](const ObservationCollection &c, py::object other) {
                    const auto *that = bound<ObservationCollection>(other);
                    return that != nullptr && c.equals(*that);
                })
        .method("toString", &long_text)
        .method("heldBytes", &ObservationCollection::held_bytes)
        .method("toArrays", &column_arrays)
        .special("__len__", &ObservationCollection::size)
        .special("__str__", &long_text)
        .special("__repr__", &long_text)
        .registered_as("core.utils.Maravell");

    EngineClass<CollectionBuilder, Object, std::shared_ptr<CollectionBuilder>>(
        m, "ObservationCollectionBuilder", "ObservationCollectionBuilder")
        .constructor([] { return std::make_shared<CollectionBuilder>(); })
        .method(
            "add",
            [](CollectionBuilder &b, py::object item) {
                const auto &o = bound_arg<Observation>(
                    item, "ObservationCollectionBuilder.add: expected an Observation");
                b.add(o.tick(), o.value());
            },
            [](CollectionBuilder &b, py::object tick, py::object value) {
                b.add(to_long(tick, "ObservationCollectionBuilder.add tick"), to_value(value));
            })
        .method("result",
                [](const CollectionBuilder &b) {
                    LongCall call;
                    return b.result();
                })
        .registered_as("core.utils.ObservationCollectionBuilder");
}

void bind_pair(py::module_ &m) {
    EngineClass<Pair, Object, std::shared_ptr<Pair>>(m, "Pair", "Pair")
        .constructor([](py::object l, py::object r) {
            return std::make_shared<Pair>(to_value(l), to_value(r));
        })
        .method("left", [](const Pair &p) { return from_value(p.left()); })
        .method("right", [](const Pair &p) { return from_value(p.right()); })
        .equality(&Pair::equals, &Pair::hash)
        .method("toString", &Pair::text)
        .special("__repr__", &Pair::text)
        .registered_as("core.utils.Pair");
}

void bind_time(py::module_ &m) {
    EngineClass<Duration, Object, std::shared_ptr<Duration>>(m, "Duration", "Duration")
        .static_method(
            "ofMillis",
            [](py::object ms) {
                return std::make_shared<Duration>(to_long(ms, "Duration.ofMillis millis"));
            })
        .method("toMillis", &Duration::millis)
        .special("__repr__", &Duration::text)
        .registered_as_java("java.time.Duration");

    EngineClass<DateTimeFormatter, Object, std::shared_ptr<DateTimeFormatter>>(
        m, "DateTimeFormatter", "DateTimeFormatter")
        .static_method("ofPattern",
                       [](py::object pattern) {
                           return DateTimeFormatter::of_pattern(
                               to_text(pattern, "DateTimeFormatter.ofPattern pattern"));
                       })
        .registered_as_java("java.time.format.DateTimeFormatter");

    EngineClass<ZonedDateTime, Object, std::shared_ptr<ZonedDateTime>>(m, "ZonedDateTime",
                                                                       "ZonedDateTime")
        .static_method("parse",
                       [](py::object text, const DateTimeFormatter &f) {
                           return std::make_shared<ZonedDateTime>(
                               f.parse(to_text(text, "ZonedDateTime.parse text")));
                       })
        .method("getEpochMicros", &ZonedDateTime::epoch_micros)
        .method("getOffsetSeconds", &ZonedDateTime::offset_seconds)
        .special("__repr__", &ZonedDateTime::text)
        .registered_as_java("java.time.ZonedDateTime");

    EngineClass<TRS, Object, std::shared_ptr<TRS>>(m, "TRS", "TRS")
        .static_method(
            "of", [](const Duration &g, const ZonedDateTime &start) { return TRS::of(g, start); })
        .method("getGranularityMillis", &TRS::granularity_millis)
        .method("getStartMicros", &TRS::start_micros)
        .equality(&TRS::equals, &TRS::hash)
        .method("toString", &TRS::text)
        .special("__repr__", &TRS::text)
        .registered_as("core.utils.TRS");
}

}  // namespace

void bind_collections(py::module_ &m) {
    bind_observation(m);
    m.def("engine_observations", &engine_observations);
    bind_collection(m);
    bind_pair(m);
    bind_time(m);
}

}  // namespace tse::gateway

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

// Turns the index a lookup found into the observation there, or None when the optional is empty.
// The test asks whether an index is present, not what it is, so index 0 still gives the first
// observation. `first`, `last` and the four tick lookups bound below all answer through this
// function.
py::object observation_or_none(const ObservationCollection &c, std::optional<std::size_t> i) {
    if (!i) return py::none();
    return py::cast(c.observation(*i));
}

// None becomes a null pointer, which stands for "no time reference"; anything else goes to
// shared_arg with an error text built from `what`, so `what` should name both the method and the
// argument.
std::shared_ptr<const TRS> trs_or_null(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    return shared_arg<TRS>(value, what + " must be a TRS or None");
}

// Gives a (ticks, values) tuple in which index i of both items belongs to the same observation.
// The ticks are copied into a new numpy array, so a script that writes to the array leaves the
// collection unchanged.
py::tuple column_arrays(const ObservationCollection &c) {
    py::array_t<long long> ticks(static_cast<py::ssize_t>(c.size()));
    std::copy(c.ticks().begin(), c.ticks().end(), ticks.mutable_data());
    // The way the values are stored decides the type of the second item. Three observations held
    // as doubles give two arrays of length 3; three held otherwise give an array of ticks and a
    // JavaList of three items, so callers must be ready for either.
    if (c.values().is_double()) {
        py::array_t<double> values(static_cast<py::ssize_t>(c.size()));
        std::copy(c.values().doubles().begin(), c.values().doubles().end(), values.mutable_data());
        return py::make_tuple(ticks, values);
    }
    // Values that are not stored as doubles are fetched one at a time through `c.value(i)`. The
    // finished list is moved behind a pointer to const, so it is handed to the JavaList without a
    // second copy.
    List items;
    items.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) items.push_back(c.value(i));
    return py::make_tuple(
        ticks, std::make_shared<JavaList>(std::make_shared<const List>(std::move(items))));
}

namespace {

// Backs `toString`, `__str__` and `__repr__`. The LongCall is a local, so it lasts until the text
// is complete and ends before the binding layer turns the returned std::string into a Python str.
std::string long_text(const ObservationCollection &c) {
    LongCall call;
    return c.text();
}

void bind_observation(py::module_ &m) {
    EngineClass<Observation, Object, std::shared_ptr<Observation>> cls(m, "Observation",
                                                                       "Observation");
    cls.constructor({"An observation of `value` at `tick`.", {"tick", "value"}},
                    [](py::object tick, py::object value) {
                        // Both arguments arrive as plain Python objects, which leaves the
                        // conversion to to_long and to_value instead of pybind11's own casters.
                        // `getValue` makes the opposite trip through from_value.
                        return std::make_shared<Observation>(to_long(tick, "Observation tick"),
                                                             to_value(value));
                    })
        .method({"getTimeTick", "The tick of the observation."}, &Observation::tick)
        .method({"getValue", "The value of the observation."},
                [](const Observation &o) { return from_value(o.value()); })
        .equality(&Observation::equals, &Observation::hash)
        .method({"toString", "The observation, as text."}, &Observation::text)
        .special({"__repr__", "The observation, as text."}, &Observation::text)
        .registered_as("core.utils.Observation");
}

// The `_j_observation` of each item, in one call: an item of exactly the Python observation
// class `python_class` is read from its fields, its engine form made and cached as its
// property would; any other item's attribute is read.
py::list engine_observations(const py::list &items, py::handle python_class) {
    // Interned once and kept for the life of the process, so the attribute name is not built again
    // for each item or each call.
    static PyObject *const attribute = PyUnicode_InternFromString("_j_observation");
    const auto *cls = reinterpret_cast<PyTypeObject *>(python_class.ptr());
    // The list starts with empty slots, and each pass of the loop must fill its slot exactly once
    // or throw. A throw halfway is no problem for the list itself, since CPython accepts empty
    // slots when it frees one.
    py::list out(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A borrowed reference: `items` keeps the object alive, so it is not released here.
        PyObject *item = PyList_GET_ITEM(items.ptr(), i);
        // The type is compared by identity, so an instance of a subclass gets null fields and
        // falls through to the attribute read, where an overridden `_j_observation` is honoured.
        ObservationFields *fields = Py_TYPE(item) == cls ? observation_fields(item) : nullptr;
        PyObject *form = nullptr;
        // An engine form made earlier is reused. It needs a new reference of its own because the
        // output list takes one over while the item keeps the one in its field.
        if (fields != nullptr && fields->engine != Py_None) {
            form = Py_NewRef(fields->engine);
        } else if (auto parts = fields ? plain_parts(*fields) : std::nullopt) {
            // When plain_parts yields a tick and a value, the engine form is built from them
            // without going through the property. An empty result, like null fields, leads to the
            // attribute read below. `release` hands the new reference to `form`, which would
            // otherwise be dropped with the temporary.
            form = bound_observation(
                       std::make_shared<Observation>(parts->first, std::move(parts->second)))
                       .release()
                       .ptr();
            // Stored in the item, so a later call over the same items takes the first branch and
            // gives the same engine object again.
            set_field(*fields, fields->engine, form);
        } else {
            // PyObject_GetAttr gives a new reference, as the slot below needs. Null means that a
            // Python exception is already set, and error_already_set carries that exception to the
            // caller.
            form = PyObject_GetAttr(item, attribute);
            if (form == nullptr) throw py::error_already_set();
        }
        // PyList_SET_ITEM takes over the reference in `form`, which is why all three branches must
        // end with an owned one. A borrowed reference here would be released once too often when
        // the list dies.
        PyList_SET_ITEM(out.ptr(), i, form);
    }
    return out;
}

void bind_collection(py::module_ &m) {
    // No constructor is bound: a script gets its iterator from the collection's `iterator` method,
    // which builds it on the shared pointer to the collection.
    EngineClass<CollectionIterator, Object, std::shared_ptr<CollectionIterator>>(
        m, "ObservationIterator", "Iterator")
        .method({"hasNext", "Whether another observation follows."}, &CollectionIterator::has_next)
        .method({"next", "The next observation."}, &CollectionIterator::next);

    using Ptr = ObservationCollection::Ptr;
    // The holder is the collection's own `Ptr`, so methods that need shared ownership, such as
    // `iterator` and `toTimeSeriesStream`, can take a `Ptr` and pass it on. No constructor is
    // bound here; scripts build a collection with the builder further down.
    EngineClass<ObservationCollection, Object, Ptr> cls(m, "ObservationCollection", "Maravell");
    // Makes the Python method for one of the four tick searches from a pointer to the member
    // function and the label used in conversion errors. With ticks 10, 20 and 30, `ceiling(20)`
    // gives the one at 20, `higher(20)` the one at 30, and `lower(10)` gives None.
    const auto lookup = [](std::optional<std::size_t> (ObservationCollection::*find)(long long)
                               const,
                           const char *what) {
        // Captured by value because the returned lambda outlives the call that made it. `what` is
        // a bare pointer, so it has to point at text that lasts, as the string literals passed
        // below do.
        return [find, what](const ObservationCollection &c, py::object tick) {
            return observation_or_none(c, (c.*find)(to_long(tick, what)));
        };
    };
    cls.method({"contains", "Whether an observation sits at `tick`.", {"tick"}},
               [](const ObservationCollection &c, py::object tick) {
                   return c.contains(to_long(tick, "Maravell.contains tick"));
               })
        .method({"ceiling", "The observation at `tick` or the first after it, or None.", {"tick"}},
                lookup(&ObservationCollection::ceiling, "Maravell.ceiling tick"))
        .method({"floor", "The observation at `tick` or the last before it, or None.", {"tick"}},
                lookup(&ObservationCollection::floor, "Maravell.floor tick"))
        .method({"higher", "The first observation after `tick`, or None.", {"tick"}},
                lookup(&ObservationCollection::higher, "Maravell.higher tick"))
        .method({"lower", "The last observation before `tick`, or None.", {"tick"}},
                lookup(&ObservationCollection::lower, "Maravell.lower tick"))
        .method({"first", "The first observation, or None."},
                [](const ObservationCollection &c) { return observation_or_none(c, c.first()); })
        .method({"last", "The last observation, or None."},
                [](const ObservationCollection &c) { return observation_or_none(c, c.last()); })
        .method({"size", "The number of observations."}, &ObservationCollection::size)
        .method({"isEmpty", "Whether the collection holds no observation."},
                &ObservationCollection::is_empty)
        .method({"getTRS", "The time reference of the collection, or None."},
                [](const ObservationCollection &c) -> py::object {
                    if (!c.trs()) return py::none();
                    // The holder bound for TRS is a shared pointer to non-const, hence the cast.
                    // The result shares ownership with the collection's pointer; no second TRS is
                    // made.
                    return py::cast(std::const_pointer_cast<TRS>(c.trs()));
                })
        .method(
            {"toTimeSeriesStream",
             "A series over this collection, read in `trs` when given.",
             {"trs"}},
            [](const Ptr &c) { return collections::Series::of(c); },
            [](const Ptr &c, py::object trs) {
                // An explicit None lands here too, not in the overload without arguments, and
                // gives a null `t`. The same `t` goes both to the collection and to the series, so
                // that the two agree on the time reference.
                auto t = trs_or_null(trs, "Maravell.toTimeSeriesStream trs");
                return collections::Series::of(c->with_trs(t), t);
            })
        .method({"iterator", "An iterator over the observations, in tick order."},
                [](const Ptr &c) { return std::make_shared<CollectionIterator>(c); })
        .method({"equals", "Whether `other` is a collection of equal observations.", {"other"}},
                [](const ObservationCollection &c, py::object other) {
                    // Anything that is not a bound collection compares as unequal instead of
                    // raising an error.
                    const auto *that = bound<ObservationCollection>(other);
                    return that != nullptr && c.equals(*that);
                })
        .method({"toString", "The observations, as text."}, &long_text)
        .method({"heldBytes", "The bytes the collection holds."},
                &ObservationCollection::held_bytes)
        .method({"toArrays", "The ticks and the values, as a pair of arrays."}, &column_arrays)
        .special({"__len__", "The number of observations."}, &ObservationCollection::size)
        .special({"__str__", "The observations, as text."}, &long_text)
        .special({"__repr__", "The observations, as text."}, &long_text)
        .registered_as("core.utils.Maravell");

    EngineClass<CollectionBuilder, Object, std::shared_ptr<CollectionBuilder>>(
        m, "ObservationCollectionBuilder", "ObservationCollectionBuilder")
        .constructor({"An empty builder of an observation collection."},
                     [] { return std::make_shared<CollectionBuilder>(); })
        .method({"add", "Adds an observation, or `value` at `tick`.", {"tick", "value"}},
                taking({"observation"},
                       [](CollectionBuilder &b, py::object item) {
                           // The one-argument overload. Only the tick and the value are read from
                           // the observation, and both overloads end in the same two-argument
                           // `add`, so the two ways of adding can be mixed freely on one builder.
                           const auto &o = bound_arg<Observation>(
                               item, "ObservationCollectionBuilder.add: expected an Observation");
                           b.add(o.tick(), o.value());
                       }),
                [](CollectionBuilder &b, py::object tick, py::object value) {
                    b.add(to_long(tick, "ObservationCollectionBuilder.add tick"), to_value(value));
                })
        .method({"result", "The collection of the observations added, sorted by tick."},
                [](const CollectionBuilder &b) {
                    // Held while the result is put together; it is declared before the return so
                    // that it covers the whole of `result`.
                    LongCall call;
                    return b.result();
                })
        .registered_as("core.utils.ObservationCollectionBuilder");
}

// Both sides are converted to engine values when the pair is made and converted back on each read,
// so `left` and `right` need not return the very object that was passed in. `equals` and `hash`
// are bound together and must agree: equal pairs need equal hashes to work as dict keys.
void bind_pair(py::module_ &m) {
    EngineClass<Pair, Object, std::shared_ptr<Pair>>(m, "Pair", "Pair")
        .constructor({"A pair of `left` and `right`.", {"left", "right"}},
                     [](py::object l, py::object r) {
                         return std::make_shared<Pair>(to_value(l), to_value(r));
                     })
        .method({"left", "The left value."}, [](const Pair &p) { return from_value(p.left()); })
        .method({"right", "The right value."}, [](const Pair &p) { return from_value(p.right()); })
        .equality(&Pair::equals, &Pair::hash)
        .method({"toString", "The pair, as text."}, &Pair::text)
        .special({"__repr__", "The pair, as text."}, &Pair::text)
        .registered_as("core.utils.Pair");
}

// The classes build on one another: a formatter parses text into a ZonedDateTime, and that with a
// Duration makes a TRS. The first three are registered under java.time names through
// registered_as_java, while TRS goes through registered_as like the other engine classes.
void bind_time(py::module_ &m) {
    EngineClass<Duration, Object, std::shared_ptr<Duration>>(m, "Duration", "Duration")
        .static_method(
            {"ofMillis", "A duration of `millis` milliseconds.", {"millis"}},
            [](py::object ms) {
                return std::make_shared<Duration>(to_long(ms, "Duration.ofMillis millis"));
            })
        .method({"toMillis", "The duration in milliseconds."}, &Duration::millis)
        .special({"__repr__", "The duration, as text."}, &Duration::text)
        .registered_as_java("java.time.Duration");

    EngineClass<DateTimeFormatter, Object, std::shared_ptr<DateTimeFormatter>>(
        m, "DateTimeFormatter", "DateTimeFormatter")
        .static_method(
            {"ofPattern", "A formatter of date-times written as `pattern`.", {"pattern"}},
            [](py::object pattern) {
                return DateTimeFormatter::of_pattern(
                    to_text(pattern, "DateTimeFormatter.ofPattern pattern"));
            })
        .registered_as_java("java.time.format.DateTimeFormatter");

    EngineClass<ZonedDateTime, Object, std::shared_ptr<ZonedDateTime>>(m, "ZonedDateTime",
                                                                       "ZonedDateTime")
        .static_method({"parse",
                        "The date-time `text` written as `formatter` reads it.",
                        {"text", "formatter"}},
                       [](py::object text, const DateTimeFormatter &f) {
                           // The formatter parameter is typed, so it must already be a bound
                           // DateTimeFormatter; a pattern given as a str does not match the
                           // signature. The text is converted by hand to give its own error label.
                           return std::make_shared<ZonedDateTime>(
                               f.parse(to_text(text, "ZonedDateTime.parse text")));
                       })
        .method({"getEpochMicros", "The instant, in microseconds since the epoch."},
                &ZonedDateTime::epoch_micros)
        .method({"getOffsetSeconds", "The offset from UTC, in seconds."},
                &ZonedDateTime::offset_seconds)
        .special({"__repr__", "The date-time, as text."}, &ZonedDateTime::text)
        .registered_as_java("java.time.ZonedDateTime");

    // The two getters use different units: the granularity is in milliseconds and the start in
    // microseconds. With a granularity of 60000 ms, tick 2 lies 2 * 60000 * 1000 = 120000000
    // microseconds after getStartMicros.
    EngineClass<TRS, Object, std::shared_ptr<TRS>>(m, "TRS", "TRS")
        .static_method(
            {"of",
             "A time reference of ticks `granularity` long from `startTime`.",
             {"granularity", "startTime"}},
            [](const Duration &g, const ZonedDateTime &start) { return TRS::of(g, start); })
        .method({"getGranularityMillis", "The length of a tick, in milliseconds."},
                &TRS::granularity_millis)
        .method({"getStartMicros", "The instant of tick 0, in microseconds since the epoch."},
                &TRS::start_micros)
        .equality(&TRS::equals, &TRS::hash)
        .method({"toString", "The time reference, as text."}, &TRS::text)
        .special({"__repr__", "The time reference, as text."}, &TRS::text)
        .registered_as("core.utils.TRS");
}

}  // namespace

// The entry point for this group of bindings; the `bind_` helpers it calls have internal linkage
// and cannot be reached from elsewhere.
void bind_collections(py::module_ &m) {
    bind_observation(m);
    define_function(m,
                    {"engine_observations",
                     "The engine observation of each item, those of exactly `pythonClass` read "
                     "from their fields.",
                     {"items", "pythonClass"}},
                    &engine_observations);
    bind_collection(m);
    bind_pair(m);
    bind_time(m);
}

}  // namespace tse::gateway

// engine/gateway/bind_multiseries.cc
// Multi-series, their writer and object files.
#include <pybind11/pybind11.h>

#include <map>
#include <memory>
#include <string>

#include "binding.h"
#include "bindings.h"
#include "callbacks.h"
#include "convert.h"
#include "long_call.h"
#include "streams_gateway.h"
#include "tse/collections/multiseries.h"
#include "tse/collections/statistics.h"
#include "tse/core/error.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::MultiSeries;
using collections::MultiSeriesWriter;
using collections::Series;

namespace {

// std::visit needs one return type from each alternative, hence the spelled-out py::object. The
// cast makes a Python object, so the GIL must be held, and callers stay outside any LongCall.
py::object key_object(const Record::Key &key) {
    return std::visit([](const auto &k) -> py::object { return py::cast(k); }, key);
}

// All or nothing: one value that is not a series raises before the multi-series is made. An empty
// JavaMap passes the loop and hands on an empty map.
MultiSeries::Ptr from_map(py::object map) {
    const auto &entries =
        bound_arg<JavaMap>(map, "MultiTimeSeries.fromMap: expected a JavaMap").record().entries();
    std::map<Record::Key, Series::Ptr> series;
    for (const auto &[key, value] : entries) {
        // The kind is tested before as_handle is called, and the dynamic cast gives null for a
        // handle to some other engine object. Both misses end as a null `s`, so one check below
        // covers them.
        auto s = value.kind() == ValueKind::Handle
                     ? std::dynamic_pointer_cast<Series>(value.as_handle())
                     : nullptr;
        // The key goes through py::str, so an integer key prints as well as a text one. The value
        // is reported by its kind: a handle to another engine type shows up as the kind of a
        // handle, not by its class.
        if (!s) {
            fail(ErrorKind::IllegalArgument, "MultiTimeSeries.fromMap: the value of key ",
                 py::str(key_object(key)).cast<std::string>(), " is a ",
                 value_kind_name(value.kind()), ", not a time series");
        }
        // Moving the pointer shares the series with the JavaMap; its observations are not copied.
        series[key] = std::move(s);
    }
    return MultiSeries::from_map(std::move(series));
}

// The user's format gets {key: collection}, the two encoders and the options, once.
void save(const std::shared_ptr<MultiSeriesWriter> &writer, py::object format) {
    const MultiSeriesWriter &w = *writer;
    // The role is checked before any series is read, so a wrong adapter fails without the cost of
    // collecting.
    if (role_of(format) != "multi_write_format") {
        fail(ErrorKind::IllegalArgument,
             "MultiTimeSeriesWriter.save: expected a write format adapter of role "
             "multi_write_format, got ",
             type_name(format));
    }
    // Declared outside the block below, because the collections must outlive the LongCall and be
    // turned into Python objects after it.
    std::map<Record::Key, collections::ObservationCollection::Ptr> collected;
    {
        // The GIL is released while the series are read, so this block fills a C++ map and makes
        // no Python object. The dict waits until the block has closed.
        LongCall call;
        for (const auto &[key, s] : w.series()->entries()) collected[key] = s->collect();
    }
    // A std::map iterates in key order and a dict keeps insertion order, so the format sees the
    // keys sorted.
    py::dict observations;
    for (const auto &[key, c] : collected) observations[key_object(key)] = py::cast(c);
    // The encoders hold the writer: a format may keep them past the save.
    py::cpp_function encode_key(
        [writer](py::object key) { return writer->key_text(to_value(key)); });
    py::cpp_function encode_value(
        [writer](py::object v) { return writer->value_text_of(to_value(v)); });
    py::dict options;
    // Held in a local so that the entries stay alive for the whole loop, even if options() returns
    // a temporary.
    const Record settings = w.options();
    for (const auto &[key, value] : settings.entries())
        options[key_object(key)] = from_value(value);
    // One call carries all the series, and whatever `write` returns is dropped. The GIL is held
    // here, as the adapter is a Python object.
    format.attr("write")(observations, encode_key, encode_value, options);
}

}  // namespace

// Both classes name Object as their base, and pybind11 refuses a class whose base it does not
// know, so Object must be registered before this runs.
void bind_multiseries(py::module_ &m) {
    using WriterPtr = std::shared_ptr<MultiSeriesWriter>;
    // The setters change the writer in place and return the same shared pointer, so calls can be
    // chained and an earlier reference to the writer sees the later settings.
    EngineClass<MultiSeriesWriter, Object, WriterPtr>(m, "MultiTimeSeriesWriter",
                                                      "MultiTimeSeriesWriter")
        .method(
            {"encodeValue", "This writer, its values written as text by `function`.", {"function"}},
            [](const WriterPtr &w, py::object f) {
                w->encode_value(to_function(f, {"unary_map"}, "MultiTimeSeriesWriter.encodeValue"));
                return w;
            })
        .method({"encodeKey", "This writer, its keys written as text by `function`.", {"function"}},
                [](const WriterPtr &w, py::object f) {
                    w->encode_key(to_function(f, {"unary_map"}, "MultiTimeSeriesWriter.encodeKey"));
                    return w;
                })
        .method({"option", "This writer, with the option `key` set to `value`.", {"key", "value"}},
                [](const WriterPtr &w, py::object key, py::object value) {
                    // The option name has to pass to_text, while the value may be anything
                    // to_value accepts.
                    w->option(to_text(key, "MultiTimeSeriesWriter.option key"), to_value(value));
                    return w;
                })
        .method({"objectFile", "Writes the multi-series to the object file at `path`.", {"path"}},
                [](const MultiSeriesWriter &w, py::object path) {
                    // The path becomes a C++ string first, since a Python object must not be read
                    // once the LongCall has begun.
                    const std::string target =
                        to_text(path, "MultiTimeSeriesWriter.objectFile path");
                    LongCall call;
                    w.object_file(target);
                })
        .method({"save",
                 "Hands the series, the encoders and the options to a write format, once.",
                 {"format"}},
                &save);

    using Ptr = MultiSeries::Ptr;
    EngineClass<MultiSeries, Object, Ptr>(m, "MultiTimeSeries", "MultiTimeSeries")
        .static_method({"fromMap", "A multi-series of the series of a JavaMap, by key.", {"map"}},
                       &from_map)
        .static_method(
            {"readObjectFile", "The multi-series read from the object file at `path`.", {"path"}},
            [](py::object path) {
                const std::string source = to_text(path, "MultiTimeSeries.readObjectFile path");
                // The result is an engine object, so returning from inside the LongCall works:
                // pybind11 converts it after the lambda has ended and the guard is gone.
                LongCall call;
                return collections::read_object_file(source);
            })
        .method(
            {"keys", "The keys, in order."},
            [](const MultiSeries &s) {
                List keys;
                for (const auto &key : s.keys())
                    keys.push_back(std::visit([](const auto &k) { return Value(k); }, key));
                return std::make_shared<JavaList>(std::make_shared<const List>(std::move(keys)));
            })
        .method({"get", "The series of `key`, or None.", {"key"}},
                [](const MultiSeries &s, py::object key) -> py::object {
                    // A key that is neither a str nor has __index__ cannot be in the map, so it
                    // gets None instead of a conversion error. For example get(1.5) gives None,
                    // while True goes on to the lookup because a bool has __index__.
                    if (!PyUnicode_Check(key.ptr()) && !PyIndex_Check(key.ptr())) return py::none();
                    auto found = s.get(to_record_key(key));
                    return found ? py::cast(found) : py::none();
                })
        .method({"cache", "Reads every series once now, so later calls reuse their observations."},
                [](const MultiSeries &s) {
                    LongCall call;
                    s.cache();
                })
        .method({"writer", "A writer of the multi-series."},
                [](const Ptr &s) { return std::make_shared<MultiSeriesWriter>(s); })
        .method(
            {"reduce",
             "A JavaMap of the value `reducer` makes of each series, by key.",
             {"reducer"}},
            [](const MultiSeries &s, const collections::UnaryReducer &r) {
                // Filled without the GIL from engine values, then moved into the JavaMap once the
                // block has ended.
                Record out;
                {
                    LongCall call;
                    // Each series is collected and reduced by itself, and its result keeps the
                    // series' key.
                    for (const auto &[key, series] : s.entries())
                        out.set(key, r.reduce(*series->collect()));
                }
                return std::make_shared<JavaMap>(std::make_shared<const Record>(std::move(out)));
            })
        .method({"toStream", "A keyed stream of the observations."},
                [](const Ptr &s) { return stream_of(s); })
        .registered_as("core.timeseries.MultiTimeSeries");
}

}  // namespace tse::gateway

// engine/gateway/bind_series.cc
// Series and their factories (lists, collections, readers, data frames, connectors), the
// built-in interpolators and the statistics of `describe`.
#include <pybind11/pybind11.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "binding.h"
#include "bindings.h"
#include "callbacks.h"
#include "collections_gateway.h"
#include "convert.h"
#include "long_call.h"
#include "streams_gateway.h"
#include "tse/collections/dataframe_json.h"
#include "tse/collections/interpolator.h"
#include "tse/collections/pair.h"
#include "tse/collections/series.h"
#include "tse/collections/statistics.h"
#include "tse/connectors/connectors.h"
#include "tse/core/error.h"
#include "tse/transforms/transform.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

using collections::Interpolator;
using collections::ObservationCollection;
using collections::Pair;
using collections::Series;
using collections::Statistics;
using collections::ValueColumn;

// An engine interpolator is shared as it stands; an adapter is recognised by its role and wrapped
// so that the engine can call it. It sits outside the anonymous namespace, so other files can link
// to it, and `what` opens the error message.
std::shared_ptr<Interpolator> interpolator_of(py::handle value, const std::string &what) {
    if (bound<Interpolator>(value)) return value.cast<std::shared_ptr<Interpolator>>();
    if (role_of(value) == "interpolator")
        return collections::interpolators::calling(to_function(value, {"interpolator"}, what));
    fail(ErrorKind::IllegalArgument, what,
         " must be an engine interpolator or an Interpolator adapter, got ", type_name(value));
}

namespace {
// None is a valid argument and becomes a null pointer, which Series::of takes as a request for an
// empty series. Anything else must be a bound collection.
ObservationCollection::Ptr collection_or_null(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    return shared_arg<ObservationCollection>(value,
                                             what + " must be an observation collection or None");
}

// Shared by the three forms of `TimeSeries.list`. With `tick_of` None the function pointer stays
// null and the values get positions as ticks. All Python arguments are turned into engine objects
// before the LongCall starts.
Series::Ptr series_of_list(py::handle values, py::handle tick_of, py::handle trs) {
    // shared() takes part ownership of the items, so they stay alive during the read even if
    // Python drops the JavaList meanwhile.
    const auto items =
        bound_arg<JavaList>(values, "TimeSeries.list values must be a JavaList").shared();
    std::shared_ptr<Function> f;
    if (!tick_of.is_none())
        f = to_function(tick_of, {"ts_function"}, "TimeSeries.list tick function");
    auto t = trs_or_null(trs, "TimeSeries.list trs");
    LongCall call;
    return Series::from_list(*items, f, t);
}

// Ticks 0..n-1 over `values`, as `Series::from_list` gives them.
Series::Ptr positional_series(ValueColumn values, std::shared_ptr<const TRS> trs) {
    // The size is read before `values` is moved away below. Three values give the ticks 0, 1, 2,
    // and no values give no ticks.
    std::vector<long long> ticks(values.size());
    std::iota(ticks.begin(), ticks.end(), 0LL);
    // The ticks ascend without duplicates by construction, as a sorted collection needs. The same
    // time reference goes to the collection and to the series, so the two agree.
    return Series::of(ObservationCollection::sorted(std::move(ticks), std::move(values), trs), trs);
}

// A one-dimensional float64 or int64 buffer, held while its items are read without the GIL.
struct Strided {
    // Owns the view of the exporter's memory and gives it back in its destructor. That release
    // needs the GIL, so a Strided has to be destroyed outside any LongCall.
    py::buffer_info info;
    // True for float64 and false for int64; strided() lets no other format through.
    bool doubles;
    std::size_t size() const { return static_cast<std::size_t>(info.shape[0]); }
    // Strides count bytes and can be negative. A reversed float64 view has a stride of -8 and a
    // pointer to its first logical item, so item 2 lies at -16. The cast of `i` keeps that product
    // signed.
    const char *at(std::size_t i) const {
        return static_cast<const char *>(info.ptr) + static_cast<py::ssize_t>(i) * info.strides[0];
    }
};

// The gate for numeric arrays: what it returns has one dimension and 8-byte items of a known type,
// and items_of relies on that without checking again. The GIL must be held.
Strided strided(py::handle values, const std::string &what) {
    // Asked first, so that an object without a buffer gets this message and not the Python error
    // that request() would raise.
    if (!PyObject_CheckBuffer(values.ptr()))
        fail(ErrorKind::IllegalArgument, what, " must be an array, got ", type_name(values));
    py::buffer_info info = py::reinterpret_borrow<py::buffer>(values).request();
    const std::string format = info.format;
    // A 64-bit integer is reported as "l" where a C long has 8 bytes and as "q" elsewhere. The
    // itemsize test below turns away an "l" of 4 bytes. A format with a byte-order prefix, such as
    // ">d", matches none of these and is refused.
    const bool doubles = format == "d", longs = format == "l" || format == "q";
    if (info.ndim != 1 || info.itemsize != 8 || !(doubles || longs)) {
        fail(ErrorKind::IllegalArgument, what,
             " must be a one-dimensional float64 or int64 array, got ", info.ndim,
             " dimensions of format '", format, "'");
    }
    return {std::move(info), doubles};
}

// T must be the type the buffer's format names. Both accepted types have 8 bytes, so a wrong T
// would not fail but would read the bits as other numbers; callers therefore choose by `doubles`.
template <class T>
std::vector<T> items_of(const Strided &column) {
    // A negative stride turns into a huge unsigned number in this comparison, so a reversed view
    // does not match and takes the loop below.
    if (column.info.strides[0] == sizeof(T)) {  // contiguous: one block copy
        const auto *first = static_cast<const T *>(column.info.ptr);
        return std::vector<T>(first, first + column.size());
    }
    // Other strides go item by item: 16 for every second item, -8 for a reversed view, 0 for a
    // broadcast array that repeats one item.
    std::vector<T> out(column.size());
    for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], column.at(i), sizeof out[i]);
    return out;
}

std::vector<long long> longs_of(const Strided &column) { return items_of<long long>(column); }

// Doubles stay a plain column of doubles. Integers are wrapped one by one and not cast to double,
// which would round 9007199254740993 to 9007199254740992.
ValueColumn values_of(const Strided &column) {
    if (column.doubles) return ValueColumn(items_of<double>(column));
    const std::vector<long long> longs = longs_of(column);
    return ValueColumn(std::vector<Value>(longs.begin(), longs.end()));
}

// A list or tuple of plain values (None, bool, int, float, str), each converted as `java_list`
// converts it; None when an element is of another type, which needs the cast helper first.
py::object series_of_sequence(py::handle values, std::shared_ptr<const TRS> trs) {
    // These are borrowed pointers into the list's or tuple's own storage, and the macros do not
    // check the type, so the caller must have done so. The GIL stays held to the end, which keeps
    // other threads from changing the list under the loop.
    PyObject *const *items = PySequence_Fast_ITEMS(values.ptr());
    const auto n = static_cast<std::size_t>(PySequence_Fast_GET_SIZE(values.ptr()));
    // The tests are exact, so subclasses do not count as plain: a numpy.float64 is a float by
    // inheritance, yet it sends the whole sequence to the other route. PyBool_Check needs no exact
    // form because bool cannot be subclassed.
    const auto plain = [](PyObject *p) {
        return p == Py_None || PyBool_Check(p) || PyLong_CheckExact(p) || PyFloat_CheckExact(p) ||
               PyUnicode_CheckExact(p);
    };
    // The guess is that all the items are floats, which spares a Value for each. The loop stops at
    // the first item that is not one, and `i` remembers where.
    std::vector<double> doubles;
    doubles.reserve(n);
    std::size_t i = 0;
    for (; i < n && PyFloat_CheckExact(items[i]); ++i)
        doubles.push_back(PyFloat_AS_DOUBLE(items[i]));
    // Reached with all floats, and also with an empty sequence, where i and n are both 0 and the
    // series is empty.
    if (i == n) return py::cast(positional_series(ValueColumn(std::move(doubles)), trs));
    // The floats read so far become Values and the next loop carries on from `i`. For [1.0, 2.0,
    // 3, None] the first loop stops at i = 2, so two Values are copied here and 3 and None are
    // added below.
    std::vector<Value> column(doubles.begin(), doubles.end());
    doubles = {};
    column.reserve(n);
    for (; i < n; ++i) {
        // Gives up on the whole sequence and drops the column built so far, so the caller gets
        // either a complete series or None.
        if (!plain(items[i])) return py::none();
        column.push_back(element_value(items[i], i));
    }
    return py::cast(positional_series(ValueColumn(std::move(column)), trs));
}

// The series of `TimeSeries.list` without a tick function, read in one pass: None when the
// values need the element-by-element route.
py::object series_of_numbers(py::object values, py::object trs) {
    // Converted before the values are looked at, so a bad time reference raises even for a
    // sequence that would end in None.
    auto t = trs_or_null(trs, "TimeSeries.fromNumbers trs");
    // A subclass of list or tuple does not match and goes on to strided(), which refuses it unless
    // it offers a buffer.
    if (PyList_CheckExact(values.ptr()) || PyTuple_CheckExact(values.ptr()))
        return series_of_sequence(values, t);
    // Declared before the inner block, so the view outlives the read without the GIL and is
    // released after the GIL is back.
    const Strided column = strided(values, "TimeSeries.fromNumbers values");
    Series::Ptr series;
    {
        LongCall call;
        // The copy out of the buffer happens here, in C++ memory alone; the Python object is made
        // after the block.
        series = positional_series(values_of(column), t);
    }
    return py::cast(series);
}

// The guard ends with this function, so a caller can make Python objects from the result straight
// away. Methods that need the observations under the GIL go through here instead of opening a
// LongCall themselves.
ObservationCollection::Ptr collected(const Series &s) {
    LongCall call;
    return s.collect();
}

// The left side is the column's label and may be of another kind than text, since value_text turns
// it into one. The right side is the dtype and must already be a text.
collections::FrameColumn frame_column(py::handle pair, const std::string &what) {
    const auto &p = bound_arg<Pair>(pair, what + " must be a Pair");
    if (p.right().kind() != ValueKind::Str)
        fail(ErrorKind::IllegalArgument, what, ": the dtype must be a text");
    return {value_text(p.left()), p.right().as_str()};
}

// The columns and time reference of a data-frame call, checked.
struct FrameArguments {
    // Empty when Python passed None for the time column.
    std::optional<collections::FrameColumn> ticks;
    // A single column when the caller gave a Pair, a list when it gave a JavaMap, even one with a
    // single entry or none.
    std::variant<collections::FrameColumn, std::vector<collections::FrameColumn>> values;
    std::shared_ptr<const TRS> trs;
};

// Reads all the Python arguments into engine types, so that both readers can open their LongCall
// right after it. The first bad argument raises, in the order ticks, values, trs.
FrameArguments frame_arguments(py::object ticks, py::object values, py::object trs) {
    FrameArguments out;
    if (!ticks.is_none()) out.ticks = frame_column(ticks, "readDataFrameJsonString time column");
    // bound() gives null for another type, and the value then has to be a Pair, which frame_column
    // checks.
    if (const auto *dtypes = bound<JavaMap>(values)) {
        std::vector<collections::FrameColumn> listed;
        for (const auto &[key, dtype] : dtypes->record().entries()) {
            if (dtype.kind() != ValueKind::Str)
                fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: dtypes must be texts");
            // Keys of either kind are turned to text by value_text, as the label of a Pair is, so
            // both ways of naming a column agree.
            listed.push_back({std::visit([](const auto &k) { return value_text(Value(k)); }, key),
                              dtype.as_str()});
        }
        out.values = std::move(listed);
    } else {
        out.values = frame_column(values, "readDataFrameJsonString value columns");
    }
    out.trs = trs_or_null(trs, "readDataFrameJsonString trs");
    return out;
}

// The JSON is copied into a C++ string and the columns are resolved first; parsing then needs no
// Python object and runs without the GIL.
Series::Ptr read_data_frame(py::object json, py::object ticks, py::object values, py::object trs) {
    const std::string text = to_text(json, "readDataFrameJsonString json");
    const FrameArguments a = frame_arguments(ticks, values, trs);
    LongCall call;
    return collections::read_data_frame_json(text, a.ticks, a.values, a.trs);
}

// The cells of a one-dimensional float64, int64 or bool array.
ValueColumn given_cells(py::handle array, const std::string &what) {
    // Bools are dealt with here because strided() refuses items of one byte. An object without a
    // buffer skips this block and gets its error from strided().
    if (PyObject_CheckBuffer(array.ptr())) {
        // This view lives in the block alone, so for the other formats it is released before
        // strided() asks for its own.
        const py::buffer_info info = py::reinterpret_borrow<py::buffer>(array).request();
        if (info.ndim == 1 && info.format == "?" && info.itemsize == 1) {
            std::vector<Value> cells(static_cast<std::size_t>(info.shape[0]));
            // The stride is followed here too, so a sliced bool array works: with a stride of 2,
            // cell 3 is read at byte 6. A nonzero byte counts as true.
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const auto *at = static_cast<const char *>(info.ptr) +
                                 static_cast<py::ssize_t>(i) * info.strides[0];
                cells[i] = Value(*at != 0);
            }
            return ValueColumn(std::move(cells));
        }
    }
    const Strided column = strided(array, what);
    if (column.doubles) return ValueColumn(items_of<double>(column));
    // Here the integers go over as one vector of long longs, where values_of wraps each in a
    // Value.
    return ValueColumn(longs_of(column), {});
}

// `readDataFrameJsonString` with the columns of `arrays` (label -> array) read from the
// arrays, bit for bit; `json` holds the other columns wanted, and is None when there are none.
Series::Ptr read_data_frame_columns(py::object json, py::object ticks, py::object values,
                                    py::object trs, py::object arrays) {
    // Stays empty when `json` is None, which the reader is told by nullopt.
    std::optional<std::string> text;
    if (!json.is_none()) text = to_text(json, "readDataFrameColumns json");
    const FrameArguments a = frame_arguments(ticks, values, trs);
    if (!PyDict_Check(arrays.ptr())) refuse(arrays, "readDataFrameColumns columns must be a dict");
    collections::GivenColumns given;
    // given_cells copies the cells while the GIL is held, so no array is touched, and no buffer
    // held, once the LongCall starts.
    for (auto [label, array] : arrays.cast<py::dict>()) {
        const std::string name = to_text(label, "readDataFrameColumns column label");
        given.emplace(name, given_cells(array, "readDataFrameColumns column '" + name + "'"));
    }
    LongCall call;
    // The string_view points into `text`, so that local has to live until the call returns.
    return collections::read_data_frame(
        text ? std::optional<std::string_view>(*text) : std::nullopt, a.ticks, a.values, a.trs,
        given);
}

// Where one Python name gets several lambdas, they are its overloads. `taking` gives an overload
// argument names of its own when the shared list does not fit it.
void bind_series_class(py::module_ &m) {
    using Ptr = Series::Ptr;
    EngineClass<Series, Object, Ptr> cls(m, "TimeSeries", "TimeSeries");
    cls.static_method(
           {"fromObservations",
            "A series over the observations of a collection (or an empty one for None).",
            {"observations", "trs"}},
           [](py::object c) {
               return Series::of(collection_or_null(c, "TimeSeries.fromObservations"));
           },
           [](py::object c, py::object trs) {
               // The time reference is converted first, so if both arguments are wrong the error
               // is about `trs`.
               auto t = trs_or_null(trs, "TimeSeries.fromObservations trs");
               return Series::of(collection_or_null(c, "TimeSeries.fromObservations"), t);
           })
        .static_method(
            {"reader", "A series read through a time-series reader.", {"reader", "trs"}},
            [](py::object r) { return Series::from_reader(to_reader(r, "TimeSeries.reader")); },
            [](py::object r, py::object trs) {
                return Series::from_reader(to_reader(r, "TimeSeries.reader"),
                                           trs_or_null(trs, "TimeSeries.reader trs"));
            })
        .static_method(
            {"list",
             "A series of the values of a list, at positions or at the ticks a function gives.",
             {"values", "tickFunction", "trs"}},
            [](py::object l) { return series_of_list(l, py::none(), py::none()); },
            taking({"values", "tickFunctionOrTrs"},
                   [](py::object l, py::object f_or_trs) {
                       // The second argument is told apart by its type: a bound TRS is the time
                       // reference, and anything else is taken as the tick function. None goes the
                       // second way too, and series_of_list reads it as no function.
                       if (bound<TRS>(f_or_trs)) return series_of_list(l, py::none(), f_or_trs);
                       return series_of_list(l, f_or_trs, py::none());
                   }),
            [](py::object l, py::object f, py::object trs) { return series_of_list(l, f, trs); })
        .static_method(
            {"fromNumbers",
             "A series of a list, tuple or one-dimensional array of numbers, at positions 0..n-1.",
             {"values", "trs"}},
            &series_of_numbers)
        .method({"collect", "The observations of the series, read once."}, &collected)
        .method({"cache", "Reads the series once now, so later calls reuse its observations."},
                [](const Series &s) { collected(s); })
        .method({"size", "The number of observations."},
                [](const Series &s) { return collected(s)->size(); })
        .method({"getTRS", "The time reference of the series, or None."},
                [](const Series &s) -> py::object {
                    // A series without a time reference holds a null pointer, which Python sees as
                    // None.
                    if (!s.trs()) return py::none();
                    // The holder pybind11 works with is not const, so the const is cast away.
                    // Python then shares the very object the series uses and not a copy.
                    return py::cast(std::const_pointer_cast<TRS>(s.trs()));
                })
        .method({"withTRS", "This series read in another time reference.", {"trs"}},
                [](const Series &s, py::object trs) {
                    auto t = trs_or_null(trs, "TimeSeries.withTRS trs");
                    LongCall call;
                    return s.with_trs(t);
                })
        .method({"map", "The series of `function` applied to each value.", {"function"}},
                [](const Series &s, py::object f) {
                    // A wrong function is refused here, before any observation is read; the same
                    // order holds in `filter`, `fillna` and `withTRS`.
                    auto fn = to_function(f, {"unary_map"}, "TimeSeries.map function");
                    LongCall call;
                    return s.map(*fn);
                })
        .method({"filter",
                 "The series of the observations whose values `predicate` keeps.",
                 {"predicate"}},
                [](const Series &s, py::object f) {
                    auto keep = to_predicate(f, "TimeSeries.filter predicate");
                    LongCall call;
                    return s.filter(*keep);
                })
        .method({"fillna",
                 "The series with each missing value filled by `interpolator`.",
                 {"interpolator", "nullValue"}},
                [](const Series &s, py::object interpolator, py::object marker) {
                    // Both arguments are converted while the GIL is held, and the local pointer
                    // keeps the interpolator alive until fillna returns.
                    auto i = interpolator_of(interpolator, "TimeSeries.fillna interpolator");
                    Value null_value = to_value(marker);
                    LongCall call;
                    return s.fillna(*i, null_value);
                })
        .method({"reduce",
                 "The value a reducer makes of this series (and another one).",
                 {"other", "reducer"}},
                taking({"reducer"},
                       [](const Series &s, py::object reducer) {
                           // With one argument the reducer must be unary; the two-argument form
                           // below needs a binary one. A reducer of the wrong sort is refused
                           // before the series is collected.
                           const auto &r = bound_arg<collections::UnaryReducer>(
                               reducer, "TimeSeries.reduce: expected a unary reducer");
                           // Declared outside the block because from_value makes a Python object
                           // and must run after the LongCall has ended. Methods that return an
                           // engine object need no such step, as pybind11 converts their result
                           // after the lambda.
                           Value out;
                           {
                               LongCall call;
                               out = r.reduce(*s.collect());
                           }
                           return from_value(out);
                       }),
                [](const Series &s, py::object other, py::object reducer) {
                    // These references stay valid without the GIL because the py::object
                    // parameters hold both Python objects until the lambda returns.
                    const auto &o =
                        bound_arg<Series>(other, "TimeSeries.reduce: expected a series");
                    const auto &r = bound_arg<transforms::BinaryReducer>(
                        reducer, "TimeSeries.reduce: expected a binary reducer");
                    Value out;
                    {
                        LongCall call;
                        // Both series are collected within the same stretch without the GIL.
                        out = r.reduce(*s.collect(), *o.collect());
                    }
                    return from_value(out);
                })
        .method({"transform",
                 "The series a transform (or a unary reducer over each segment) makes of this one.",
                 {"transform"}},
                [](const Series &s, py::object transform) {
                    // A transform is used as it is, and a unary reducer is first wrapped so that
                    // it runs over each segment. From there on both go through the same apply().
                    std::shared_ptr<const transforms::Transform> t;
                    if (bound<transforms::Transform>(transform))
                        t = transform.cast<std::shared_ptr<transforms::Transform>>();
                    else if (bound<collections::UnaryReducer>(transform))
                        t = transforms::each_segment(
                            transform.cast<std::shared_ptr<collections::UnaryReducer>>());
                    else
                        refuse(transform,
                               "TimeSeries.transform: expected a transform or a unary reducer");
                    LongCall call;
                    // The transform returns bare observations, so the time reference of the source
                    // series is attached again here.
                    return Series::of(t->apply(*s.collect()), s.trs());
                })
        .method({"describe", "The descriptive statistics of the values and their arrival times."},
                [](const Series &s) {
                    LongCall call;
                    return Statistics::describe(*s.collect());
                })
        .method({"toColumns", "The ticks and the values, as a pair of lists."},
                [](const Series &s) {
                    // The lists are filled after collected() has returned, with one entry per
                    // observation in each, so index i in both belongs to the same observation.
                    auto c = collected(s);
                    List ticks(c->ticks().begin(), c->ticks().end());
                    List values;
                    values.reserve(c->size());
                    for (std::size_t i = 0; i < c->size(); ++i) values.push_back(c->value(i));
                    return std::make_shared<Pair>(Value(std::move(ticks)),
                                                  Value(std::move(values)));
                })
        .method({"toArrays", "The ticks and the values, as a pair of arrays."},
                [](const Series &s) { return column_arrays(*collected(s)); })
        .method({"toString", "The observations, as text."},
                [](const Series &s) {
                    LongCall call;
                    return s.collect()->text();
                })
        .method({"toStream", "A stream of the observations."},
                [](const Ptr &s) { return stream_of(s); })
        .special({"__len__", "The number of observations."},
                 [](const Series &s) { return collected(s)->size(); })
        .registered_as("core.timeseries.TimeSeries");

    // An empty type that is never instantiated. pybind11 registers classes by C++ type, so each
    // Python class of static methods needs a distinct one; Quevo, Kafka and Interpolators serve
    // the same end.
    struct Connector {};
    EngineClass<Connector>(m, "PythonConnector", "PythonConnector")
        .static_method({"readDataFrameJsonString",
                        "A series read from the JSON text of a data frame.",
                        {"json", "timeColumn", "valueColumns", "trs"}},
                       &read_data_frame)
        .static_method(
            {"readDataFrameColumns",
             "A series read from arrays of a data frame's columns, and JSON text for the others.",
             {"json", "timeColumn", "valueColumns", "trs", "columns"}},
            &read_data_frame_columns)
        .registered_as("core.utils.PythonConnector");

    struct Quevo {};
    // Common body of the two overloads, which capture it by copy since this local is gone once
    // binding is done. A null `to_tick` means the caller gave no timestamp function.
    const auto quevo = [](py::object host, py::object queue, py::object cache,
                          std::shared_ptr<Function> to_tick) -> Ptr {
        const std::string h = to_text(host, "QuevoTimeSeries.quevo host");
        const std::string q = to_text(queue, "QuevoTimeSeries.quevo queue");
        const long long c = to_long(cache, "QuevoTimeSeries.quevo cache size");
        // The texts and the number are C++ values by now, so the connector can be called without
        // the GIL.
        LongCall call;
        return connectors::quevo_series(h, q, c, std::move(to_tick));
    };
    EngineClass<Quevo>(m, "QuevoTimeSeries", "QuevoTimeSeries")
        .static_method(
            {"quevo",
             "A series of the messages of a Quevo queue.",
             {"host", "queue", "cacheSize", "timestampFunction"}},
            [quevo](py::object host, py::object queue, py::object cache) {
                return quevo(host, queue, cache, nullptr);
            },
            [quevo](py::object host, py::object queue, py::object cache, py::object f) {
                return quevo(
                    host, queue, cache,
                    to_function(f, {"unary_map"}, "QuevoTimeSeries.quevo timestamp function"));
            })
        .registered_as("quevo.timeseries.QuevoTimeSeries");

    struct Kafka {};
    // Built like `quevo`, with a port as well: arguments are converted in order, so the first
    // wrong one is the one reported.
    const auto kafka = [](py::object host, py::object port, py::object topic, py::object cache,
                          std::shared_ptr<Function> to_tick) -> Ptr {
        const std::string h = to_text(host, "KafkaTimeSeries.kafka host");
        const long long p = to_long(port, "KafkaTimeSeries.kafka port");
        const std::string t = to_text(topic, "KafkaTimeSeries.kafka topic");
        const long long c = to_long(cache, "KafkaTimeSeries.kafka cache size");
        LongCall call;
        return connectors::kafka_series(h, p, t, c, std::move(to_tick));
    };
    EngineClass<Kafka>(m, "KafkaTimeSeries", "KafkaTimeSeries")
        .static_method(
            {"kafka",
             "A series of the messages of a Kafka topic.",
             {"host", "port", "topic", "cacheSize", "timestampFunction"}},
            [kafka](py::object host, py::object port, py::object topic, py::object cache) {
                return kafka(host, port, topic, cache, nullptr);
            },
            [kafka](py::object host, py::object port, py::object topic, py::object cache,
                    py::object f) {
                return kafka(
                    host, port, topic, cache,
                    to_function(f, {"unary_map"}, "KafkaTimeSeries.kafka timestamp function"));
            })
        .registered_as("kafka.timeseries.KafkaTimeSeries");
}

// Interpolator gets no constructor here. Python obtains engine interpolators from the factories
// below, whose results pybind11 can hand over because the base type is registered.
void bind_interpolators(py::module_ &m) {
    namespace builtin = collections::interpolators;
    EngineClass<Interpolator, Object, std::shared_ptr<Interpolator>>(m, "Interpolator",
                                                                     "Interpolator");
    struct Interpolators {};
    EngineClass<Interpolators>(m, "Interpolators", "Interpolators")
        .static_method({"linear", "The interpolator that draws a line between the neighbours."},
                       [] { return builtin::linear(); })
        .static_method({"nearest", "The interpolator that takes the nearest neighbour's value."},
                       [] { return builtin::nearest(); })
        .static_method({"cubic",
                        "The cubic-spline interpolator, `fillValue` outside the known range.",
                        {"fillValue"}},
                       [](py::object fill) {
                           // The fill value must convert to a double, while next, prev and fill
                           // take any value to_value accepts.
                           return builtin::cubic(to_double(fill, "Interpolators.cubic fill value"));
                       })
        .static_method(
            {"next",
             "The interpolator that takes the next value, `defaultValue` after the last.",
             {"defaultValue"}},
            [](py::object v) { return builtin::next(to_value(v)); })
        .static_method(
            {"prev",
             "The interpolator that takes the previous value, `defaultValue` before the first.",
             {"defaultValue"}},
            [](py::object v) { return builtin::prev(to_value(v)); })
        .static_method({"fill", "The interpolator that fills every gap with one value.", {"value"}},
                       [](py::object v) { return builtin::fill(to_value(v)); })
        .registered_as("transforms.utils.interpolators.Interpolators");
}

// The two lambdas below hold no state and are copied into the methods that use them, so they may
// go out of scope when binding ends.
void bind_statistics(py::module_ &m) {
    // A null pointer becomes None here explicitly, which is how a missing first or last
    // observation reaches Python.
    const auto observation = [](const std::shared_ptr<collections::Observation> &o) -> py::object {
        return o ? py::cast(o) : py::none();
    };
    // A Python int holds every gap whole; -1 stands for none.
    const auto gap = [](const std::optional<std::uint64_t> &g) {
        // The test asks whether a gap exists, not whether it is nonzero: two equal ticks give a
        // gap of 0, which is returned as 0. Gaps are unsigned, so -1 cannot be mistaken for a real
        // one.
        return g ? py::int_(*g) : py::int_(-1);
    };
    EngineClass<Statistics, Object, std::shared_ptr<Statistics>>(m, "Statistics", "Statistics")
        .method({"top", "The most frequent value."},
                [](const Statistics &s) { return from_value(s.top); })
        .method({"unique", "The number of distinct values."},
                [](const Statistics &s) { return s.unique; })
        .method({"frequency", "How often the most frequent value occurs."},
                [](const Statistics &s) { return s.frequency; })
        .method({"first", "The first observation, or None."},
                [observation](const Statistics &s) { return observation(s.first); })
        .method({"last", "The last observation, or None."},
                [observation](const Statistics &s) { return observation(s.last); })
        .method({"count", "The number of observations."},
                [](const Statistics &s) { return s.count; })
        .method({"minInterArrivalTime", "The shortest gap between ticks, or -1 for none."},
                [gap](const Statistics &s) { return gap(s.min_inter_arrival); })
        .method({"maxInterArrivalTime", "The longest gap between ticks, or -1 for none."},
                [gap](const Statistics &s) { return gap(s.max_inter_arrival); })
        .method({"meanInterArrivalTime", "The mean gap between ticks."},
                [](const Statistics &s) { return s.mean_inter_arrival; })
        .method({"toString", "The statistics, as text."}, &Statistics::text)
        .special({"__repr__", "The statistics, as text."}, &Statistics::text)
        .registered_as("core.utils.Statistics");

    // Registered before DescribeReducer, because pybind11 refuses a class whose base is still
    // unknown.
    EngineClass<collections::UnaryReducer, Object, std::shared_ptr<collections::UnaryReducer>>(
        m, "UnaryReducer", "UnaryReducer");
    // Naming UnaryReducer as the base is what lets a DescribeReducer be passed wherever a unary
    // reducer is asked for, such as `reduce` and `transform` of a series.
    EngineClass<collections::DescribeReducer, collections::UnaryReducer,
                std::shared_ptr<collections::DescribeReducer>>(m, "DescribeReducer",
                                                               "DescribeReducer")
        .constructor({"A reducer to the descriptive statistics of a segment."},
                     [] { return std::make_shared<collections::DescribeReducer>(); })
        .registered_as("core.utils.DescribeReducer");
}

}  // namespace

// Object must be registered before this is called, as it is the base of several classes here.
void bind_series(py::module_ &m) {
    bind_interpolators(m);
    // Statistics has to be known to pybind11 by the time `describe` of a series is called, or its
    // result could not be converted.
    bind_statistics(m);
    bind_series_class(m);
}

}  // namespace tse::gateway

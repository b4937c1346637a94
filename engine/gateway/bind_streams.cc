// engine/gateway/bind_streams.cc
// Streams of one series and keyed streams, their per-observation views, the reader and
// text-file factories, and the emitter that push readers feed.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "binding.h"
#include "bindings.h"
#include "callbacks.h"
#include "collections_gateway.h"
#include "convert.h"
#include "long_call.h"
#include "streams_gateway.h"
#include "tse/collections/multiseries.h"
#include "tse/collections/series.h"
#include "tse/core/error.h"
#include "tse/streams/nodes.h"
#include "tse/streams/stream.h"

namespace py = pybind11;

namespace tse::gateway {

using streams::JoinKind;
using streams::Node;
using streams::Stream;

namespace {

// The stream as Python holds it: its last reference is dropped with the GIL released, so
// that threads the stream owns (partitions) can finish a callback and be joined.
Stream::Ptr exposed(Stream::Ptr stream) {
    // Read before the move below: if get() and the move stood in one argument list, their order
    // would be unspecified and the pointer could come out null.
    Stream *raw = stream.get();
    // The returned pointer has a control block of its own, and its deleter does not delete `raw`:
    // it lets go of `keep`, the original reference. Copies of the returned pointer share that
    // block, so the deleter runs once, when the last copy goes. The lambda is mutable because
    // reset() changes the capture.
    return Stream::Ptr(raw, [keep = std::move(stream)](Stream *) mutable {
        // A thread can release the GIL just when it holds it, so a last reference dropped on a
        // thread without the GIL takes the plain reset. The interpreter is asked about first,
        // because the GIL state means nothing once Python has shut down.
        if (Py_IsInitialized() && PyGILState_Check()) {
            // Has to stand before the reset: a thread waiting for the GIL and a holder of the GIL
            // waiting to join that thread would block each other for good.
            GilReleased release;
            keep.reset();
        } else {
            keep.reset();
        }
    });
}

// For nodes that leave the time reference alone: the new stream takes over that of `s`. withTRS,
// partition and join change or drop the reference, so they call Stream::derived themselves and
// pass their own.
Stream::Ptr derived(const Stream &s, Node::Ptr node) {
    return exposed(s.derived(std::move(node), s.trs()));
}

// None gives a null interpolator instead of an error. The joins rely on this: a kind that fills
// one side passes None for the other, and innerJoin passes None for both.
std::shared_ptr<const collections::Interpolator> interpolator_or_null(py::handle value,
                                                                      const std::string &what) {
    if (value.is_none()) return nullptr;
    return interpolator_of(value, what);
}

// `keyed` is the kind the caller needs, not the kind the stream has. require_keyed(s, true,
// "mapWithKey") on a stream of one series fails with "mapWithKey needs a keyed stream"; the texts
// begin with a space because `what` comes right before them.
void require_keyed(const Stream &s, bool keyed, const char *what) {
    if (s.keyed() != keyed) {
        fail(ErrorKind::IllegalState, what,
             keyed ? " needs a keyed stream" : " needs a stream of one series");
    }
}

// The common path of the joins by tick; `kind` and the two fills are what tells them apart. The
// arguments are checked and converted before either stream is tapped, so an argument error is
// raised without a tap having been taken.
Stream::Ptr join(const Stream &left, py::object right, py::object f, py::object fill_left,
                 py::object fill_right, JoinKind kind, const char *what) {
    // `right` is held by value, which keeps the Python object alive for as long as `r` is used.
    const Stream &r =
        bound_arg<Stream>(right, std::string(what) + " right stream must be an engine stream");
    // Mixed pairs are refused in both directions: a keyed left with a right of one series fails
    // just as the reverse does.
    if (r.keyed() != left.keyed())
        fail(ErrorKind::IllegalArgument, what, ": both streams must be keyed, or neither");
    auto fn = to_function(f, {"binary_map"}, std::string(what) + " join function");
    auto l_fill = interpolator_or_null(fill_left, std::string(what) + " left interpolator");
    auto r_fill = interpolator_or_null(fill_right, std::string(what) + " right interpolator");
    // The null time reference is deliberate in effect: the two sides may be read in different
    // references, so the joined stream takes over neither and getTRS gives None for it.
    return exposed(
        left.derived(streams::join_node(left.tap(), r.tap(), kind, fn, l_fill, r_fill), nullptr));
}

// Bound under two names, segmentByTime and segmentSeriesByTime, which therefore behave alike.
// Error texts read segmentByTime whichever of them was called.
Stream::Ptr segment_by_time(const Stream &s, py::object window, py::object step) {
    return derived(s,
                   streams::segment_by_time_node(s.tap(), to_long(window, "segmentByTime window"),
                                                 to_long(step, "segmentByTime step")));
}

// Also bound under two names, segmentByAnchor and segmentSeriesByAnchor. The two deltas are
// converted separately, so a segment may reach further on one side of its anchor than on the
// other.
Stream::Ptr segment_by_anchor(const Stream &s, py::object f, py::object left, py::object right) {
    return derived(
        s, streams::segment_by_anchor_node(s.tap(), to_predicate(f, "segmentByAnchor predicate"),
                                           to_long(left, "segmentByAnchor left delta"),
                                           to_long(right, "segmentByAnchor right delta")));
}

// The shared body of Stream.poll and StreamIterator.next, which differ just in where the interval
// comes from.
py::object polled(Stream &s, long long interval_ms) {
    // Declared outside the block so that the engine value outlives the LongCall. The conversion
    // has to wait until the block has closed, since making a Python object requires the GIL.
    Value out;
    {
        LongCall call;
        out = s.poll(interval_ms);
    }
    return from_value(out);
}

// The blocking iterator of a per-observation stream.
struct StreamIterator {
    // Shared ownership keeps the stream alive while Python holds just the iterator. There is no
    // position here: `next` polls the stream itself, so two iterators of one stream, or an
    // iterator and direct polls, take elements from each other.
    Stream::Ptr stream;
};

void bind_stream(py::module_ &m) {
    // Classes bound with Object as their base need Object registered before this runs, because
    // pybind11 refuses a class whose base it does not know yet.
    EngineClass<streams::Optional, Object, std::shared_ptr<streams::Optional>>(m, "Optional",
                                                                               "Optional")
        .method({"isPresent", "Whether a value is present."}, &streams::Optional::present)
        .method({"get", "The value present."},
                [](const streams::Optional &o) { return from_value(o.get()); });

    // `emit` turns the Python element into an engine Value before the emitter sees it, so a
    // conversion error surfaces in the Python code that called emit.
    EngineClass<Emitter, Object, std::shared_ptr<Emitter>>(m, "StreamEmitter", "StreamEmitter")
        .method({"emit", "Sends `element` down the stream.", {"element"}},
                [](Emitter &e, py::object element) { e.emit(to_value(element)); })
        .method({"end", "Ends the stream."}, &Emitter::end);

    // `next` uses the default interval and has no way to change it; a caller who needs another
    // interval uses Stream.poll with an argument.
    EngineClass<StreamIterator, std::shared_ptr<StreamIterator>>(m, "StreamIterator", "Iterator")
        .method({"next", "The next element, waiting for it."},
                [](StreamIterator &it) { return polled(*it.stream, Stream::kDefaultIntervalMs); });

    using Ptr = Stream::Ptr;
    // Python holds streams through the shared pointer, so it is the deleter set up in `exposed`
    // that runs when the last Python reference goes. A new method that returns a stream has to
    // pass it through `exposed` as well, directly or by way of `derived` or `join`; otherwise the
    // stream would be destroyed with the GIL held.
    EngineClass<Stream, Object, Ptr> cls(m, "Stream", "Stream");
    cls.method({"run", "Runs the stream to its end."},
               [](Stream &s) {
                   // Covers the whole run, during which the engine may call back into Python
                   // functions given to map, filter or a sink.
                   LongCall call;
                   s.run();
               })
        .method(
            {"poll",
             "The next element, waiting at most `intervalMs` milliseconds between checks.",
             {"intervalMs"}},
            [](Stream &s) { return polled(s, Stream::kDefaultIntervalMs); },
            [](Stream &s, py::object ms) { return polled(s, to_long(ms, "Stream.poll interval")); })
        .method({"peek", "The element that `poll` would give next, left in place."},
                [](Stream &s) {
                    // No inner block is needed as in `polled`: the result is a C++ value, and
                    // pybind11 converts it after the lambda has returned and `call` has been
                    // destroyed.
                    LongCall call;
                    return s.peek();
                })
        .method({"iterator", "A blocking iterator over the elements."},
                [](const Ptr &s) { return std::make_shared<StreamIterator>(StreamIterator{s}); })
        .method({"addSink", "This stream, each element also sent to `sink`.", {"sink"}},
                [](const Stream &s, py::object sink) {
                    // The sink node is told whether the stream is keyed and which time reference
                    // it has, since a tap alone is what most other nodes are given. The derived
                    // stream passes the elements on, so further methods can be chained after
                    // addSink.
                    return derived(s,
                                   streams::sink_node(s.tap(), to_sink(sink, "Stream.addSink sink"),
                                                      s.keyed(), s.trs()));
                })
        .method(
            {"toObservationStream", "The stream of the observations of a stream of one series."},
            [](const Stream &s) {
                // toObservationStream and toSarrowin make the same call to observations(); the
                // kind check is what separates them, so each name accepts exactly the streams that
                // the other refuses.
                require_keyed(s, false, "toObservationStream");
                return exposed(s.observations());
            })
        .method({"toSarrowin", "The keyed stream of observations of a keyed stream."},
                [](const Stream &s) {
                    require_keyed(s, true, "toSarrowin");
                    return exposed(s.observations());
                })
        .method({"map", "The stream of `function` applied to each element.", {"function"}},
                [](const Stream &s, py::object f) {
                    return derived(
                        s, streams::map_node(s.tap(), to_unary_map(f, "Stream.map function")));
                })
        .method({"mapWithKey",
                 "The keyed stream of `function` applied to each key and element.",
                 {"function"}},
                [](const Stream &s, py::object f) {
                    // The kind is checked before the function is converted, so a stream of one
                    // series is reported first even when the function is wrong too. The role is
                    // binary_map because the function takes two arguments, the key and the
                    // element.
                    require_keyed(s, true, "mapWithKey");
                    return derived(s, streams::map_with_key_node(
                                          s.tap(), to_function(f, {"binary_map"},
                                                               "Stream.mapWithKey function")));
                })
        .method({"filter", "The stream of the elements `predicate` keeps.", {"predicate"}},
                [](const Stream &s, py::object f) {
                    return derived(s, streams::filter_node(
                                          s.tap(), to_predicate(f, "Stream.filter predicate")));
                })
        .method({"flatMap",
                 "The stream of the elements `function` makes of each element, in order.",
                 {"function"}},
                [](const Stream &s, py::object f) {
                    return derived(s, streams::flat_map_node(
                                          s.tap(), to_flat_function(f, "Stream.flatMap function")));
                })
        .method({"fillna",
                 "The stream with each missing value filled by `interpolator`.",
                 {"interpolator", "nullValue"}},
                [](const Stream &s, py::object i, py::object marker) {
                    // `nullValue` says what counts as missing and is converted once here, so the
                    // node compares engine values and not Python objects.
                    return derived(s, streams::fillna_node(
                                          s.tap(), interpolator_of(i, "Stream.fillna interpolator"),
                                          to_value(marker)));
                })
        .method({"resample",
                 "The stream resampled every `period` ticks, gaps filled by `interpolator`.",
                 {"period", "interpolator"}},
                [](const Stream &s, py::object period, py::object i) {
                    // The interpolator is required here: interpolator_of is called directly,
                    // without the None case that interpolator_or_null adds for joins.
                    return derived(s, streams::resample_node(
                                          s.tap(), to_long(period, "Stream.resample period"),
                                          interpolator_of(i, "Stream.resample interpolator")));
                })
        .method({"segment",
                 "The stream of segments of `window` observations, `step` apart.",
                 {"window", "step"}},
                [](const Stream &s, py::object window, py::object step) {
                    return derived(s,
                                   streams::segment_node(s.tap(), to_long(window, "segment window"),
                                                         to_long(step, "segment step")));
                })
        .method({"segmentByTime",
                 "The stream of segments `window` ticks long, `step` ticks apart.",
                 {"window", "step"}},
                &segment_by_time)
        .method({"segmentSeriesByTime",
                 "The stream of segments `window` ticks long, `step` ticks apart.",
                 {"window", "step"}},
                &segment_by_time)
        .method({"segmentByAnchor",
                 "The stream of segments around each observation `predicate` keeps.",
                 {"predicate", "leftDelta", "rightDelta"}},
                &segment_by_anchor)
        .method({"segmentSeriesByAnchor",
                 "The stream of segments around each observation `predicate` keeps.",
                 {"predicate", "leftDelta", "rightDelta"}},
                &segment_by_anchor)
        .method({"innerJoin",
                 "The stream of `joinFunction` over the ticks both streams hold.",
                 {"rightStream", "joinFunction"}},
                [](const Stream &s, py::object r, py::object f) {
                    // No side is filled, because a tick that one stream lacks is left out.
                    return join(s, r, f, py::none(), py::none(), JoinKind::Inner, "innerJoin");
                })
        .method({"leftJoin",
                 "The stream of `joinFunction` over this stream's ticks, the right filled by "
                 "`rightInterpolator`.",
                 {"rightStream", "joinFunction", "rightInterpolator"}},
                [](const Stream &s, py::object r, py::object f, py::object i) {
                    // The third Python argument fills the right side, so it goes into the second
                    // fill slot and the left slot stays None.
                    return join(s, r, f, py::none(), i, JoinKind::Left, "leftJoin");
                })
        .method({"rightJoin",
                 "The stream of `joinFunction` over the right stream's ticks, this one filled by "
                 "`leftInterpolator`.",
                 {"rightStream", "joinFunction", "leftInterpolator"}},
                [](const Stream &s, py::object r, py::object f, py::object i) {
                    // Mirror image of leftJoin: the same third position now holds the left
                    // interpolator, so `i` and None change places. Both are plain objects, and a
                    // swap would compile without complaint.
                    return join(s, r, f, i, py::none(), JoinKind::Right, "rightJoin");
                })
        .method({"leftOuterJoin",
                 "The stream of `joinFunction` over the ticks only this stream holds.",
                 {"rightStream", "joinFunction", "rightInterpolator"}},
                [](const Stream &s, py::object r, py::object f, py::object i) {
                    return join(s, r, f, py::none(), i, JoinKind::LeftOuter, "leftOuterJoin");
                })
        .method({"rightOuterJoin",
                 "The stream of `joinFunction` over the ticks only the right stream holds.",
                 {"rightStream", "joinFunction", "leftInterpolator"}},
                [](const Stream &s, py::object r, py::object f, py::object i) {
                    return join(s, r, f, i, py::none(), JoinKind::RightOuter, "rightOuterJoin");
                })
        .method(
            {"fullJoin",
             "The stream of `joinFunction` over the ticks either stream holds, each side filled.",
             {"rightStream", "joinFunction", "leftInterpolator", "rightInterpolator"}},
            [](const Stream &s, py::object r, py::object f, py::object li, py::object ri) {
                // The one kind that takes both interpolators, in the order left, then right, the
                // same as the slots of `join`.
                return join(s, r, f, li, ri, JoinKind::Full, "fullJoin");
            })
        .method({"intervalJoin",
                 "The stream joining each observation to the right ones within the deltas that "
                 "`predicate` keeps.",
                 {"rightStream", "predicate", "leftDelta", "rightDelta"}},
                [](const Stream &s, py::object r, py::object f, py::object ld, py::object rd) {
                    // Does not go through `join`: it takes a predicate and two deltas in place of
                    // a join function and fills, and its result keeps the time reference of this
                    // stream, where `join` gives none.
                    const Stream &right =
                        bound_arg<Stream>(r, "intervalJoin right stream must be an engine stream");
                    if (right.keyed() != s.keyed())
                        fail(ErrorKind::IllegalArgument,
                             "intervalJoin: both streams must be keyed, or neither");
                    return derived(
                        s, streams::interval_join_node(s.tap(), right.tap(),
                                                       to_predicate(f, "intervalJoin predicate"),
                                                       to_long(ld, "intervalJoin left delta"),
                                                       to_long(rd, "intervalJoin right delta")));
                })
        .method({"withTRS", "This stream read in another time reference.", {"trs"}},
                [](const Stream &s, py::object trs) {
                    // Resolved once and used twice, in the node that converts the ticks and as the
                    // reference of the new stream, so that the two cannot disagree. It may be null
                    // when None is passed.
                    auto to = trs_or_null(trs, "Stream.withTRS trs");
                    return exposed(s.derived(streams::retime_node(s.tap(), s.trs(), to), to));
                })
        .method({"partition",
                 "The keyed stream split into `numPartitions` streams, polled every "
                 "`pollingIntervalMs`.",
                 {"numPartitions", "pollingIntervalMs"}},
                [](const Stream &s, py::object n, py::object ms) {
                    require_keyed(s, true, "partition");
                    // The partitioned stream is given no time reference, even when `s` has one.
                    return exposed(s.derived(
                        streams::partition_node(s.tap(), to_long(n, "partition count"),
                                                to_long(ms, "partition polling interval")),
                        nullptr));
                })
        .method({"getTRS", "The time reference of the stream, or None."},
                [](const Stream &s) -> py::object {
                    // The cast drops const because the class is handed to Python through a
                    // non-const pointer. Python then shares the stream's own reference object;
                    // nothing is copied.
                    if (!s.trs()) return py::none();
                    return py::cast(std::const_pointer_cast<TRS>(s.trs()));
                });
}

// For streams that start at a source: there is no parent to take the kind or the time reference
// from, so both are passed in. `what` names the argument in error texts.
Stream::Ptr opened(Node::Ptr node, bool keyed, py::handle trs, const char *what) {
    return exposed(std::make_shared<Stream>(std::move(node), keyed, trs_or_null(trs, what)));
}

Stream::Ptr keyed_reader(py::object reader, py::object trs) {
    const std::string role = role_of(reader);
    // A push keyed reader gets a push source; a reader of any other role is tried as a pull
    // reader, with true marking its elements as keyed.
    Node::Ptr source =
        role == "push_keyed_reader"
            ? streams::push_source(to_push_reader(reader, "Fluvenna.reader reader"))
            : streams::pull_source(to_pull_reader(reader, "Fluvenna.reader reader"), true);
    // Runs after the conversion, so an error from to_pull_reader comes first. A pull reader of one
    // series can pass that conversion but has no keys to give, hence the separate refusal.
    if (role == "pull_reader")
        fail(ErrorKind::IllegalArgument,
             "Fluvenna.reader: a keyed stream needs a keyed reader, got one of role pull_reader");
    return opened(std::move(source), true, trs, "Fluvenna.reader trs");
}

Stream::Ptr single_reader(py::object reader, py::object trs) {
    // The role is checked before the conversion, so keyed and push readers are refused here with
    // the type name of what was passed.
    if (role_of(reader) != "pull_reader")
        fail(ErrorKind::IllegalArgument,
             "Rivolet.reader: expected a pull reader adapter of role pull_reader, got ",
             type_name(reader));
    // The false given to the source and the false given to `opened` describe the same fact and
    // have to change together.
    return opened(streams::pull_source(to_pull_reader(reader, "Rivolet.reader reader"), false),
                  false, trs, "Rivolet.reader trs");
}

// The result is keyed, so toSarrowin, mapWithKey and partition accept it and toObservationStream
// refuses it.
Stream::Ptr text_file(py::object path, py::object parser, py::object trs) {
    return opened(streams::text_file_source(to_text(path, "Fluvenna.textFile path"),
                                            to_line_parser(parser, "Fluvenna.textFile parser")),
                  true, trs, "Fluvenna.textFile trs");
}

// java.lang.Runtime, as far as partitioning asks it: the number of processors.
void bind_runtime(py::module_ &m) {
    struct Runtime {};
    // The object holds no state, and getRuntime makes a new one on each call, so two results are
    // not the same Python object. hardware_concurrency() may return 0 when the count is unknown;
    // max turns that 0 into 1 and leaves a count such as 8 as it is.
    EngineClass<Runtime, std::shared_ptr<Runtime>>(m, "Runtime", "Runtime")
        .static_method({"getRuntime", "The runtime of the process."},
                       [] { return std::make_shared<Runtime>(); })
        .method({"availableProcessors", "The number of hardware threads, at least 1."},
                [](const Runtime &) { return std::max(1u, std::thread::hardware_concurrency()); })
        .registered_as_java("java.lang.Runtime");
}

void bind_factories(py::module_ &m) {
    // An empty type gives pybind11 something distinct to hang the static methods on. The shorter
    // overloads pass None as the time reference and then take the same path as the full ones.
    struct Keyed {};
    EngineClass<Keyed>(m, "FluvennaFactory", "Fluvenna")
        .static_method(
            {"reader", "A keyed stream read through a keyed reader.", {"reader", "trs"}},
            [](py::object r) { return keyed_reader(r, py::none()); }, &keyed_reader)
        .static_method(
            {"textFile",
             "A keyed stream of the lines of a text file, each read by `parser`.",
             {"path", "parser", "trs"}},
            [](py::object p, py::object f) { return text_file(p, f, py::none()); }, &text_file)
        .registered_as("streaming.timeseries.Fluvenna");
    struct Single {};
    EngineClass<Single>(m, "RivoletFactory", "Rivolet")
        .static_method(
            {"reader", "A stream of one series read through a pull reader.", {"reader", "trs"}},
            [](py::object r) { return single_reader(r, py::none()); }, &single_reader)
        .registered_as("streaming.timeseries.Rivolet");
}

}  // namespace

Stream::Ptr stream_of(const collections::Series::Ptr &series) {
    // Declared outside the block so that the collected observations outlive the LongCall. The
    // series is collected in full before the stream exists, so the cost falls on this call and not
    // on the first poll.
    collections::ObservationCollection::Ptr c;
    {
        LongCall call;
        c = series->collect();
    }
    // Casting to a Python object requires the GIL, so it waits until the LongCall has ended. The
    // cast is there because `opened` takes a Python handle; a null reference casts to None, which
    // stands for no time reference.
    return opened(streams::collection_source(c), false,
                  py::cast(std::const_pointer_cast<TRS>(series->trs())), "TimeSeries.toStream");
}

Stream::Ptr stream_of(const collections::MultiSeries::Ptr &multi) {
    Node::Ptr source;
    {
        LongCall call;
        source = streams::multiseries_source(multi);
    }
    // Built without `opened`, as there is no Python time reference to convert: the keyed stream
    // starts with none.
    return exposed(std::make_shared<Stream>(std::move(source), true, nullptr));
}

// To be called once per module, since pybind11 raises an error when a C++ type is registered a
// second time.
void bind_streams(py::module_ &m) {
    bind_stream(m);
    bind_factories(m);
    bind_runtime(m);
}

}  // namespace tse::gateway

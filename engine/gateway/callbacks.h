// engine/gateway/callbacks.h
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "tse/core/callbacks.h"

namespace tse::gateway {

// Python adapters reach the engine through these. An adapter is an object whose class carries
// `__engine_role__`; each builder accepts the roles listed beside it and refuses any other
// object with an EngineError naming `what`. The engine callbacks built here hold a counted
// reference to the adapter, may be called from any engine thread, take the GIL only around
// the call, and let the adapter's own exception through unchanged, so that the caller of
// the engine operation sees it as raised (a function run by Function::call_each_noting notes
// instead the errors other than KeyboardInterrupt, SystemExit and MemoryError). A binding whose
// engine work may call them from worker threads must release the GIL first (LongCall), or the
// workers wait for it forever.

// The role of an adapter, or "" for any other object.
std::string role_of(pybind11::handle value);

// A function of one of the `roles` the engine slot takes: unary_map and ts_function are called
// with 1 argument, binary_map with 2, interpolator with 3.
std::shared_ptr<Function> to_function(pybind11::handle adapter,
                                      std::initializer_list<const char *> roles,
                                      const std::string &what);
// A map of one value: an engine Expression, or a unary_map adapter, which the engine evaluates
// itself when the adapter carries one as `__engine_expression__`.
std::shared_ptr<Function> to_unary_map(pybind11::handle adapter, const std::string &what);
// filter: the Python truth of the call's result; an engine filter (Expressions) is taken as it
// is, and an adapter carrying an `__engine_expression__` is evaluated by the engine.
std::shared_ptr<Predicate> to_predicate(pybind11::handle adapter, const std::string &what);
// line_parser: called with each line, gives (key, Observation) or None.
std::shared_ptr<LineParser> to_line_parser(pybind11::handle adapter, const std::string &what);
// flat_map: the call gives an iterable, or None for no values.
std::shared_ptr<FlatFunction> to_flat_function(pybind11::handle adapter, const std::string &what);
// series_reader: `read()` once, an iterable.
std::shared_ptr<Reader> to_reader(pybind11::handle adapter, const std::string &what);
// pull_reader, pull_keyed_reader: `poll()` gives a list or None; `parse(element)`.
std::shared_ptr<PullReader> to_pull_reader(pybind11::handle adapter, const std::string &what);
// push_keyed_reader: `start(emitter)` once, the emitter as the bound engine object.
std::shared_ptr<PushReader> to_push_reader(pybind11::handle adapter, const std::string &what);
// sink, multi_sink: `dump(batch)`.
std::shared_ptr<Sink> to_sink(pybind11::handle adapter, const std::string &what);

}  // namespace tse::gateway

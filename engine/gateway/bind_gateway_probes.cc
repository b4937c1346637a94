// engine/gateway/bind_gateway_probes.cc
// Entries through which the Python tests drive the gateway's value conversions and role
// adapters on engine threads; no client calls them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "callbacks.h"
#include "convert.h"
#include "long_call.h"
#include "probes.h"
#include "registry.h"
#include "tse/core/workers.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// Takes the items by value and moves them into a const list, so a caller that passes
// std::move(out) copies no elements.
std::shared_ptr<JavaList> java_list_of(List items) {
    return std::make_shared<JavaList>(std::make_shared<const List>(std::move(items)));
}

}  // namespace

// Each probe follows the same steps: Python arguments are turned into engine adapters under the
// GIL, the work runs inside a block without it, and the result is wrapped for Python after the
// block. Adapters that call back into Python are thus tried from a thread that does not hold the
// GIL.
void bind_gateway_probes(py::module_ &probes) {
    probes.def(
        "round_trip",
        [](py::object value) {
            Value v = to_value(value);
            {
                GilReleased release;  // engine code reads values without the GIL
                // The value is put into a list and read out again, so nesting is covered as well.
                // The assignment copies the front element before the temporary list is destroyed.
                v = Value(List{v}).as_list().front();
            }
            // Placed after the block because building a Python object needs the GIL.
            return from_value(v);
        },
        "The value converted to the engine and back.");
    probes.def(
        "apply",
        [](py::object adapter, const JavaList &items, py::object threads) {
            auto f = to_function(adapter, {"unary_map"}, "apply function");
            const unsigned n = to_thread_count(threads, "apply threads");
            // Sharing the list keeps it alive for the worker threads without copying the items.
            const std::shared_ptr<const List> input = items.shared();
            List out;
            {
                LongCall call;
                // The function takes a list of arguments, so each item is wrapped in a list of
                // one. Results are placed by index, not by finishing time: for items a, b, c the
                // output is f(a), f(b), f(c) even when f(c) is ready first.
                out = Workers(n).map<Value>(input->size(),
                                            [&](std::size_t i) { return (*f)(List{(*input)[i]}); });
            }
            return java_list_of(std::move(out));
        },
        "The function applied to each item on `threads` engine threads, in item order.");
    probes.def(
        "select",
        [](py::object adapter, const JavaList &items) {
            auto keep = to_predicate(adapter, "select predicate");
            const std::shared_ptr<const List> input = items.shared();
            List out;
            {
                LongCall call;
                // Unlike `apply`, this runs on the calling thread alone, one item after the other,
                // so the kept items stay in input order.
                for (const Value &v : *input)
                    if ((*keep)(v)) out.push_back(v);
            }
            return java_list_of(std::move(out));
        },
        "The items the predicate keeps.");
    probes.def(
        "flat_apply",
        [](py::object adapter, const JavaList &items) {
            auto f = to_flat_function(adapter, "flat_apply function");
            const std::shared_ptr<const List> input = items.shared();
            List out;
            {
                LongCall call;
                for (const Value &v : *input) {
                    // An item may give no values or several. Parts [1, 2], [] and [3] make the
                    // output [1, 2, 3].
                    List part = (*f)(v);
                    out.insert(out.end(), part.begin(), part.end());
                }
            }
            return java_list_of(std::move(out));
        },
        "The values the function gives for each item, in order.");
    probes.def(
        "drain",
        [](py::object source) {
            auto reader = to_pull_reader(source, "drain source");
            List out;
            {
                LongCall call;
                // Only an empty optional ends the loop. An empty batch adds nothing, and polling
                // goes on.
                while (std::optional<List> batch = reader->poll()) {
                    for (const Value &element : *batch) out.push_back(reader->parse(element));
                }
            }
            return java_list_of(std::move(out));
        },
        "Every element the source gives until it ends, parsed.");
    probes.def(
        "pipe",
        [](py::object source, py::object destination) {
            auto reader = to_reader(source, "pipe source");
            // Both adapters are made before anything is read, so a destination that is refused
            // leaves the source unread.
            auto sink = to_sink(destination, "pipe sink");
            LongCall call;
            // The whole read becomes a single Value, so the sink's dump is called once, even when
            // the source gave no items.
            sink->dump(Value(reader->read()));
        },
        "Reads the source once and dumps what it gave to the sink as one list.");
    probes.def(
        "registry_of",
        [](const std::vector<std::string> &names) {
            // A separate Registry, so the names added here do not end up in the one the bindings
            // fill. Each name maps to None, as only the layout of the resulting dict is of
            // interest.
            Registry fresh;
            for (const std::string &name : names) fresh.add_engine(name, py::none());
            return fresh.as_dict();
        },
        "A new registry holding `names` under the engine root.");
}

}  // namespace tse::gateway

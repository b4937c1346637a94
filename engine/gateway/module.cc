// engine/gateway/module.cc
#include <pybind11/pybind11.h>

#include "bindings.h"
#include "convert.h"
#include "errors.h"
#include "gil.h"
#include "python_observation.h"
#include "registry.h"
#include "tse/core/thread_locals.h"
#include "values.h"

namespace py = pybind11;

// Builds the `_engine` module when Python imports it. Thread locals, the exit guard and the error
// translator are set up before any binder runs, then each binder adds its part to the same module
// object. The registry roots and the two look-up functions come last.
PYBIND11_MODULE(_engine, m) {
    m.doc() = "Gateway to the time-series engine: its classes under Java-style dotted names.";
    tse::claim_thread_locals();  // the importing thread's; LongCall claims any other caller's
    tse::gateway::guard_interpreter_exit();
    tse::gateway::register_error_translator();
    tse::gateway::bind_values(m);
    tse::gateway::bind_forecasting(m);
    // Creates the ObservationFields type that the observation helpers test objects against; their
    // type pointer is null until this has run.
    tse::gateway::bind_python_observation(m);
    tse::gateway::bind_collections(m);
    tse::gateway::bind_series(m);
    tse::gateway::bind_transforms(m);
    tse::gateway::bind_multiseries(m);
    tse::gateway::bind_streams(m);
    tse::gateway::bind_curation(m);
    tse::gateway::bind_java_io(m);
    tse::gateway::bind_matrix_profile(m);
    tse::gateway::bind_kshape(m);
    tse::gateway::bind_mining(m);
    m.attr("CANONICAL_ROOT") = tse::gateway::Registry::kCanonicalRoot;
    m.attr("ALIAS_ROOT") = tse::gateway::Registry::kAliasRoot;
    // The registry is read when Python calls the function, not at import.
    m.def(
        "registry", [] { return tse::gateway::registry().as_dict(); },
        "A new dict from dotted engine name to bound class.");
    m.def(
        "binding_sites", [] { return tse::gateway::registry().sites(); },
        "A new dict from bound class or method (\"TimeSeries.map\") to the file and line that "
        "bind it.");
}

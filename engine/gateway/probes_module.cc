// engine/gateway/probes_module.cc
// The test-only module beside _engine: entries through which the tests drive the gateway.
// It is never installed; no client imports it.
#include <pybind11/pybind11.h>

#include "errors.h"
#include "gil.h"
#include "probes.h"

PYBIND11_MODULE(_engine_probes, m) {
    m.doc() = "Entries through which the tests drive the gateway; no client calls them.";
    // The bound types the entries take and give are registered by the engine module.
    pybind11::module_::import("tessan_ts_libs.deps.chronel._engine");
    // Its threads that release the GIL follow the engine's rules at interpreter exit.
    tse::gateway::guard_interpreter_exit();
    tse::gateway::register_error_translator();
    tse::gateway::bind_gateway_probes(m);
    tse::gateway::bind_connector_probes(m);
    tse::gateway::bind_memory_probes(m);
}

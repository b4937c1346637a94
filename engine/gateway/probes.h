// engine/gateway/probes.h
#pragma once

#include <pybind11/pybind11.h>

namespace tse::gateway {

// One binder per test-only file bind_<x>_probes.cc; probes_module.cc calls each.
void bind_gateway_probes(pybind11::module_ &m);
void bind_connector_probes(pybind11::module_ &m);  // the Kafka mock cluster
void bind_memory_probes(pybind11::module_ &m);     // allocation failures on demand

}  // namespace tse::gateway

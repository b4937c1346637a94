// engine/gateway/bindings.h
#pragma once

#include <pybind11/pybind11.h>

namespace tse::gateway {

// One binder per engine area; module.cc calls them in order.
void bind_values(pybind11::module_ &m);
void bind_forecasting(pybind11::module_ &m);
void bind_collections(pybind11::module_ &m);
void bind_series(pybind11::module_ &m);
void bind_transforms(pybind11::module_ &m);
void bind_multiseries(pybind11::module_ &m);
void bind_streams(pybind11::module_ &m);
void bind_curation(pybind11::module_ &m);
void bind_java_io(pybind11::module_ &m);
void bind_matrix_profile(pybind11::module_ &m);
void bind_kshape(pybind11::module_ &m);
void bind_probes(pybind11::module_ &m);
// Test-only: the Kafka mock cluster, registered on the probes' module.
void bind_connector_probes(pybind11::module_ &m);
void bind_mining(pybind11::module_ &m);

}  // namespace tse::gateway

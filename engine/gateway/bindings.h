// engine/gateway/bindings.h
// Each bind_<area> is in bind_<area>.cc, except bind_values (values.cc) and bind_java_io
// (java_io.cc).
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
void bind_mining(pybind11::module_ &m);

}  // namespace tse::gateway

// engine/gateway/mined_parts.h
#pragma once

#include <pybind11/pybind11.h>

namespace tse::gateway {

// Adds `mined_parts` and `mined_statistics` to the module: what the Python views of mined
// patterns hold, for a whole list of patterns in one call.
void define_mined_parts(pybind11::module_ &m);

}  // namespace tse::gateway

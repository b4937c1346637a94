// engine/gateway/errors.h
#pragma once

#include <pybind11/pybind11.h>

namespace tse::gateway {

// Installs the one translator that turns engine and standard C++ exceptions into EngineError.
void register_error_translator();

}  // namespace tse::gateway

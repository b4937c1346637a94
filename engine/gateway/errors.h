// engine/gateway/errors.h
#pragma once

#include <pybind11/pybind11.h>

#include <exception>

namespace tse::gateway {

// Installs the one translator that turns engine and standard C++ exceptions into EngineError.
void register_error_translator();

// Readies the calling thread to report a failure whatever memory is left then: its thread-local
// storage claimed, and the error types looked up. With the GIL held.
void prepare_to_report();

// Sets the Python error that the translator makes of `pending`, for code the interpreter calls
// directly, where no pybind11 function catches.
void set_python_error(std::exception_ptr pending);

}  // namespace tse::gateway

// kernels/src/python_signals.h
// How a kernel that released the GIL answers Ctrl-C: it takes the GIL back for a moment and
// lets a pending signal handler's exception (KeyboardInterrupt) abort the computation; once
// the interpreter exits, the computation stops.
#pragma once

#include <pybind11/pybind11.h>

#include "gil.h"

namespace tse_kernels {

inline void poll_python_signals() {
    tse::gateway::GilHeld acquire;
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
}

}  // namespace tse_kernels

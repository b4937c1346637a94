// engine/gateway/long_call.h
#pragma once

#include <pybind11/pybind11.h>

#include "errors.h"
#include "gil.h"
#include "tse/core/cancel.h"

namespace tse::gateway {

// Lets a pending KeyboardInterrupt (or any signal handler's exception) abort engine work.
class PythonSignals final : public CancellationHook {
  public:
    void poll() override {
        GilHeld gil;
        if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
    }
};

// For the lifetime of the object: the GIL is released and the engine polls for signals.
// Construct it after the arguments are converted.
class LongCall {
  public:
    LongCall() : scope_(&signals_) {}

  private:
    // First, while the GIL is still held: the work may leave too little memory to report its
    // failure otherwise.
    struct Ready {
        Ready() { prepare_to_report(); }
    } ready_;
    PythonSignals signals_;
    GilReleased release_;
    CancellationScope scope_;
};

}  // namespace tse::gateway

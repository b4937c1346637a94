// engine/gateway/long_call.h
#pragma once

#include <pybind11/pybind11.h>

#include "gil.h"
#include "tse/core/cancel.h"
#include "tse/core/thread_locals.h"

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
    LongCall() : scope_(&signals_) { claim_thread_locals(); }

  private:
    PythonSignals signals_;
    GilReleased release_;
    CancellationScope scope_;
};

}  // namespace tse::gateway

// engine/src/connectors/wait_bound.h
#pragma once

#include <chrono>

#include "tse/core/cancel.h"

namespace tse::connectors {

// How long a source may wait on its server without any progress before it gives up.
constexpr std::chrono::milliseconds kWaitBound{10000};
// The longest single blocking wait, so that cancellation is checked at least this often.
constexpr int kWaitSliceMs = 200;

// A deadline that moves whenever the server answers; each check also lets the caller cancel.
class WaitBound {
  public:
    WaitBound() { progress(); }
    void progress() { deadline_ = std::chrono::steady_clock::now() + kWaitBound; }
    // True once the bound has passed; checks cancellation first.
    bool expired() const {
        check_cancelled();
        return std::chrono::steady_clock::now() >= deadline_;
    }

  private:
    std::chrono::steady_clock::time_point deadline_;
};

}  // namespace tse::connectors

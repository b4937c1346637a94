// engine/src/core/cancel.cc
#include "tse/core/cancel.h"

#include <chrono>

namespace tse {

namespace {

using Clock = std::chrono::steady_clock;

thread_local CancellationHook *current_hook = nullptr;
thread_local Clock::time_point last_poll{};

}  // namespace

CancellationScope::CancellationScope(CancellationHook *hook) : previous_(current_hook) {
    current_hook = hook;
    last_poll = Clock::now();
}

CancellationScope::~CancellationScope() { current_hook = previous_; }

void check_cancelled() {
    if (current_hook == nullptr) return;
    Clock::time_point now = Clock::now();
    if (now - last_poll < std::chrono::milliseconds(100)) return;
    last_poll = now;
    current_hook->poll();
}

}  // namespace tse

// engine/src/core/cancel.cc
#include "tse/core/cancel.h"

namespace tse {

namespace {

thread_local CancellationScope *innermost = nullptr;

}  // namespace

CancellationScope::CancellationScope(CancellationHook *hook, std::chrono::milliseconds interval)
    : hook_(hook),
      interval_(interval),
      last_poll_(std::chrono::steady_clock::now()),
      outer_(innermost) {
    innermost = this;
}

CancellationScope::~CancellationScope() { innermost = outer_; }

CancellationScope *CancellationScope::current() { return innermost; }

void CancellationScope::check() {
    if (hook_ == nullptr) return;
    if (interval_.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_poll_ < interval_) return;
        last_poll_ = now;
    }
    hook_->poll();
}

void check_cancelled() {
    if (innermost != nullptr) innermost->check();
}

}  // namespace tse

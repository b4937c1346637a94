// engine/src/core/cancel.cc
#include "tse/core/cancel.h"

#include "tse/core/thread_slot.h"

namespace tse {

namespace {

// Keeps nested scopes as a chain through one slot: construction remembers the scope found there
// and installs the new one, and destruction puts the remembered one back, so scopes must end in
// the reverse order of their creation. check_cancelled reaches just the innermost scope, which
// calls its hook.
ThreadSlot<CancellationScope *> &innermost() {
    static ThreadSlot<CancellationScope *> slot;
    return slot;
}

}  // namespace

CancellationScope::CancellationScope(CancellationHook *hook, std::chrono::milliseconds interval)
    : hook_(hook),
      interval_(interval),
      last_poll_(std::chrono::steady_clock::now()),
      outer_(innermost().get()) {
    innermost().set(this);
}

CancellationScope::~CancellationScope() { innermost().set(outer_); }

CancellationScope *CancellationScope::current() { return innermost().get(); }

void CancellationScope::check() {
    if (hook_ == nullptr) return;
    // An interval of zero or less polls on every check. Otherwise the first poll waits a full
    // interval too, as last_poll_ starts at construction.
    if (interval_.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_poll_ < interval_) return;
        last_poll_ = now;
    }
    hook_->poll();
}

void check_cancelled() {
    if (CancellationScope *scope = innermost().get()) scope->check();
}

}  // namespace tse

// engine/include/tse/core/cancel.h
#pragma once

#include <chrono>

namespace tse {

// Asked by long engine loops whether the caller wants the operation stopped; `poll` throws
// (any exception type) to abort. The gateway implements it with the interpreter's signals.
class CancellationHook {
  public:
    virtual ~CancellationHook() = default;
    virtual void poll() = 0;
};

// Installs a hook for the calling thread while the scope lives (scopes nest). The hook is
// polled at most once per `interval`; an interval of zero polls it at every check, which
// makes the number of polls a property of the work alone (tests count them).
class CancellationScope {
  public:
    static constexpr std::chrono::milliseconds kDefaultInterval{100};

    explicit CancellationScope(CancellationHook *hook,
                               std::chrono::milliseconds interval = kDefaultInterval);
    ~CancellationScope();
    CancellationScope(const CancellationScope &) = delete;
    CancellationScope &operator=(const CancellationScope &) = delete;

    // The scope installed on the calling thread, or null.
    static CancellationScope *current();
    // Polls this scope's hook if its interval has passed since the last poll.
    void check();

  private:
    CancellationHook *hook_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_poll_;
    CancellationScope *outer_;
};

// Cheap enough to call every iteration: checks the calling thread's innermost scope.
void check_cancelled();

}  // namespace tse

// engine/include/tse/core/cancel.h
#pragma once

namespace tse {

// Asked by long engine loops whether the caller wants the operation stopped; `poll` throws
// (any exception type) to abort. The gateway implements it with the interpreter's signals.
class CancellationHook {
  public:
    virtual ~CancellationHook() = default;
    virtual void poll() = 0;
};

// Installs a hook for the calling thread while the scope lives (scopes nest).
class CancellationScope {
  public:
    explicit CancellationScope(CancellationHook *hook);
    ~CancellationScope();
    CancellationScope(const CancellationScope &) = delete;
    CancellationScope &operator=(const CancellationScope &) = delete;

  private:
    CancellationHook *previous_;
};

// Cheap enough to call every iteration: polls the thread's hook at most every 100 ms.
void check_cancelled();

}  // namespace tse

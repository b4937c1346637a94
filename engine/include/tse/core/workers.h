// engine/include/tse/core/workers.h
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace tse {

// A half-open range of task indices.
struct IndexRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// [0, count) cut into `parts` contiguous ranges (at least one) whose sizes differ by at most
// one, the longer ones first. The cut depends only on its arguments, never on the threads
// that will run the ranges, so a result combined range by range is the same for any number
// of threads.
std::vector<IndexRange> split_evenly(std::size_t count, std::size_t parts);

// The worker threads of one engine call. The engine keeps no global pool: `for_each` starts
// its helper threads and joins them before it returns.
//
// Cancellation: the calling thread takes tasks too and, while it waits for the helpers, keeps
// checking its own cancellation scope, so the caller's hook is polled whatever share of the
// tasks the helpers take: once before the first task, and once after the last. When the hook
// throws, or a task throws, the remaining tasks are abandoned at their next
// `check_cancelled` (each helper runs under a scope that sees the stop), every helper is
// joined, and the exception is rethrown on the caller: the hook's own exception first,
// otherwise the error of the lowest-indexed task that failed.
class Workers {
  public:
    // `threads` counts the calling thread; 0 means one per hardware thread.
    explicit Workers(unsigned threads = 0);

    unsigned threads() const { return threads_; }

    // Runs task(i) once for each i in [0, count). Tasks must not depend on one another or on
    // the thread that runs them; write results to a slot per index.
    void for_each(std::size_t count, const std::function<void(std::size_t)> &task) const;

    // task(i) for each i, in index order.
    template <class T, class Task>
    std::vector<T> map(std::size_t count, Task task) const {
        std::vector<T> out(count);
        for_each(count, [&](std::size_t i) { out[i] = task(i); });
        return out;
    }

  private:
    unsigned threads_;
};

}  // namespace tse

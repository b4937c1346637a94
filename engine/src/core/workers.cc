// engine/src/core/workers.cc
#include "tse/core/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "tse/core/cancel.h"
#include "tse/core/thread_exit.h"
#include "tse/core/thread_locals.h"

namespace tse {

std::vector<IndexRange> split_evenly(std::size_t count, std::size_t parts) {
    parts = std::max<std::size_t>(parts, 1);
    const std::size_t base = count / parts, longer = count % parts;
    std::vector<IndexRange> out(parts);
    std::size_t at = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        out[k] = {at, at + base + (k < longer ? 1 : 0)};
        at = out[k].end;
    }
    return out;
}

Workers::Workers(unsigned threads)
    : threads_(threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

namespace {

// Thrown into a task that is abandoned; never leaves `for_each`.
struct Abandoned {};

// The state one `for_each` shares between the caller and its helpers.
struct Run {
    std::size_t count;
    const std::function<void(std::size_t)> &task;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::exception_ptr> errors;
    std::exception_ptr interruption;  // from the caller's own hook

    std::mutex mutex;
    std::condition_variable finished_one;
    std::size_t finished = 0;

    Run(std::size_t n, const std::function<void(std::size_t)> &t) : count(n), task(t), errors(n) {}

    TSE_CATCHES_THREAD_EXIT void take_tasks() {
        for (std::size_t i = next++; i < count && !stop; i = next++) {
            try {
                task(i);
            } catch (const Abandoned &) {
                return;
            } catch (const ThreadExit &) {
                throw;
            } catch (...) {
                if (interruption) return;  // the caller's hook threw inside its own task
                errors[i] = std::current_exception();
                stop = true;
            }
        }
    }
};

// A helper's scope: gives up once the run is stopped.
class HelperHook final : public CancellationHook {
  public:
    explicit HelperHook(const Run &run) : run_(run) {}
    void poll() override {
        if (run_.stop) throw Abandoned{};
    }

  private:
    const Run &run_;
};

// The caller's scope during the run: gives up once the run is stopped, and otherwise passes
// the check on to the caller's own scope, recording what its hook throws.
class CallerHook final : public CancellationHook {
  public:
    CallerHook(Run &run, CancellationScope *outer) : run_(run), outer_(outer) {}
    TSE_CATCHES_THREAD_EXIT void poll() override {
        if (run_.stop) throw Abandoned{};
        if (outer_ == nullptr) return;
        try {
            outer_->check();
        } catch (const ThreadExit &) {
            throw;
        } catch (...) {
            run_.interruption = std::current_exception();
            run_.stop = true;
            throw;
        }
    }

  private:
    Run &run_;
    CancellationScope *outer_;
};

}  // namespace

TSE_CATCHES_THREAD_EXIT void Workers::for_each(std::size_t count,
                                               const std::function<void(std::size_t)> &task) const {
    if (count == 0) return;
    claim_thread_locals();
    Run run(count, task);
    CallerHook caller_hook(run, CancellationScope::current());
    std::vector<std::thread> helpers;
    auto join_helpers = [&] {
        run.stop = run.stop || run.interruption;
        for (auto &h : helpers) h.join();
        helpers.clear();
    };
    try {
        CancellationScope caller_scope(&caller_hook, std::chrono::milliseconds(0));
        check_cancelled();
        const std::size_t wanted = std::min<std::size_t>(count, threads_);
        for (std::size_t t = 1; t < wanted; ++t) {
            try {
                helpers.emplace_back([&run] {
                    claim_thread_locals();
                    {
                        HelperHook hook(run);
                        CancellationScope scope(&hook, std::chrono::milliseconds(0));
                        run.take_tasks();
                    }
                    std::lock_guard<std::mutex> lock(run.mutex);
                    ++run.finished;
                    run.finished_one.notify_one();
                });
            } catch (const std::system_error &) {
                break;  // no more threads to be had: the ones running share the rest
            }
        }
        run.take_tasks();
        std::unique_lock<std::mutex> lock(run.mutex);
        while (run.finished < helpers.size()) {
            lock.unlock();
            check_cancelled();
            lock.lock();
            if (run.finished == helpers.size()) break;
            run.finished_one.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        join_helpers();
        check_cancelled();
    } catch (const Abandoned &) {
        // A task failed or the hook threw: both are rethrown below.
    } catch (const ThreadExit &) {
        run.stop = true;
        join_helpers();
        throw;
    } catch (...) {
        if (!run.interruption) run.interruption = std::current_exception();
    }
    join_helpers();
    if (run.interruption) std::rethrow_exception(run.interruption);
    for (const auto &error : run.errors) {
        if (error) std::rethrow_exception(error);
    }
}

}  // namespace tse

// engine/include/tse/core/start_thread.h
#pragma once

#include <system_error>
#include <thread>
#include <utility>

#include "tse/core/error.h"
#include "tse/core/thread_locals.h"

namespace tse {

// A new thread that claims its thread-locals, then runs `work`. A thread the system cannot give
// (no room for its stack, or no thread left) is an OutOfMemory error: std::thread's own
// std::system_error would reach the caller as a broken engine.
template <class Work>
std::thread start_thread(Work work) {
    try {
        return std::thread([work = std::move(work)]() mutable {
            claim_thread_locals();
            work();
        });
    } catch (const std::system_error &e) {
        fail(ErrorKind::OutOfMemory, "could not start a thread: ", e.what());
    }
}

}  // namespace tse

// engine/include/tse/core/thread_exit.h
#pragma once

#include <cxxabi.h>

namespace tse {

// What unwinds a thread that its runtime ends (pthread_exit; an interpreter at exit ending a
// thread that asks for its lock). A `catch (...)` that does not rethrow it aborts the process,
// so handlers that keep an error for later let this one through first.
using ThreadExit = abi::__forced_unwind;

// Such an unwind carries no object, so a handler of ThreadExit binds its reference to none;
// functions holding one leave out UBSan's null check, which would stop the process there.
#define TSE_CATCHES_THREAD_EXIT __attribute__((no_sanitize("null")))

}  // namespace tse

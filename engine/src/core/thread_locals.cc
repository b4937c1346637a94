// engine/src/core/thread_locals.cc
#include "tse/core/thread_locals.h"

#include <cxxabi.h>

namespace tse {

namespace {

thread_local char engine_block;

}  // namespace

void claim_thread_locals() {
    // Reaching a thread-local of a library gives the thread that library's whole block; the
    // runtime's holds the exception being thrown. Volatile, so that neither reach is dropped.
    abi::__cxa_eh_globals *volatile runtime = abi::__cxa_get_globals();
    char *volatile engine = &engine_block;
    static_cast<void>(runtime);
    static_cast<void>(engine);
}

}  // namespace tse

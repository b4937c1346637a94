// engine/src/core/thread_locals.cc
#include "tse/core/thread_locals.h"

#include <cxxabi.h>

namespace tse {

void claim_thread_locals() {
    // Reaching one of the runtime's thread-locals (here the exception being thrown) gives the
    // thread the runtime's whole block. Volatile, so that the reach is not dropped.
    abi::__cxa_eh_globals *volatile runtime = abi::__cxa_get_globals();
    static_cast<void>(runtime);
}

}  // namespace tse

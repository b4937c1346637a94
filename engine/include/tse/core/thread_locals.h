// engine/include/tse/core/thread_locals.h
#pragma once

namespace tse {

// Gives the calling thread the C++ runtime's thread-local storage now, while memory is at hand.
// The runtime is a library the interpreter loads at run time; unless the package pinned its
// storage into every thread's static block at import, a thread gets it at its first use, and the
// loader ends the process when that allocation fails: a thread whose first exception is an
// allocation failure would abort instead of reporting it. Cheap once done; every thread that
// runs engine code calls it before its work. The engine itself keeps no thread-locals
// (see thread_slot.h).
void claim_thread_locals();

}  // namespace tse

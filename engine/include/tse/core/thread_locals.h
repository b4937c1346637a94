// engine/include/tse/core/thread_locals.h
#pragma once

namespace tse {

// Gives the calling thread its thread-local storage of the engine and of the C++ runtime now,
// while memory is at hand. Both are libraries the interpreter loads at run time, whose storage
// a thread gets at its first use, and the loader ends the process when that allocation fails:
// a thread whose first exception is an allocation failure would abort instead of reporting it.
// Cheap once done; every thread that runs engine code calls it before its work.
void claim_thread_locals();

}  // namespace tse

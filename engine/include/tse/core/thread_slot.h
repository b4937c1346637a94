// engine/include/tse/core/thread_slot.h
#pragma once

#include <pthread.h>

#include <cstdint>
#include <new>
#include <type_traits>

namespace tse {

// A small value each thread holds for itself, T{} until the thread sets it. Kept under a
// POSIX key rather than in a thread_local: the engine is a library loaded at run time, whose
// thread-locals the loader allocates at a thread's first use and ends the process when it
// cannot. A key's value sits in the thread's descriptor, made with the thread, or in a block
// whose allocation can fail with an answer (std::bad_alloc here).
template <class T>
class ThreadSlot {
    static_assert((std::is_pointer_v<T> || std::is_integral_v<T>)&&sizeof(T) <= sizeof(void *),
                  "a slot holds a pointer or an integer");

  public:
    // The key is never deleted: threads may still read it while the process exits.
    ThreadSlot() {
        if (pthread_key_create(&key_, nullptr) != 0) throw std::bad_alloc();
    }
    ThreadSlot(const ThreadSlot &) = delete;
    ThreadSlot &operator=(const ThreadSlot &) = delete;

    T get() const {
        void *held = pthread_getspecific(key_);
        if constexpr (std::is_pointer_v<T>)
            return static_cast<T>(held);
        else
            return static_cast<T>(reinterpret_cast<std::uintptr_t>(held));
    }

    // Setting T{}, or anything once the thread holds a value other than T{}, never fails:
    // only a first value may need the block.
    void set(T value) {
        void *held;
        if constexpr (std::is_pointer_v<T>)
            held = const_cast<void *>(static_cast<const void *>(value));
        else
            held = reinterpret_cast<void *>(static_cast<std::uintptr_t>(value));
        if (pthread_setspecific(key_, held) != 0) throw std::bad_alloc();
    }

  private:
    pthread_key_t key_;
};

}  // namespace tse

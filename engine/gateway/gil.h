// engine/gateway/gil.h
// Taking the GIL from C++ threads while the interpreter exits. Once it finalises, CPython
// ends any other thread that asks for the GIL by an unwind through the C++ frames above it,
// which then release Python objects without the GIL (and abort the process if any of them
// asks again or swallows the unwind). So, when the interpreter starts exiting (at its atexit
// stage, before it finalises), engine work stops taking the GIL: it fails instead with
// InterpreterExiting, the callbacks already running are waited for, and a Python thread
// coming back from engine work sleeps until the process ends, holding nothing of the engine.
// Header-only: the kernels module uses it too, each module with its own state.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

namespace tse::gateway {

struct InterpreterExiting : std::exception {
    const char *what() const noexcept override { return "the Python interpreter is exiting"; }
};

namespace gil_detail {

struct State {
    unsigned long main_thread = 0;  // the one that finalises the interpreter
    std::atomic<bool> exiting{false};
    // Threads in engine work that takes or holds the GIL, or on their way back to Python.
    std::atomic<int> inside{0};
};

// Never destroyed: sleeping threads read it until the process ends.
inline State &state() {
    static State *s = new State;
    return *s;
}

// Lets the callbacks under way finish, and the threads on their way back to Python get there
// (for a few seconds at most), with the GIL released.
inline void wait_for_callbacks() {
    PyThreadState *main = PyEval_SaveThread();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (state().inside.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    PyEval_RestoreThread(main);
}

}  // namespace gil_detail

inline bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

// Whether the interpreter is exiting and this thread may not take the GIL any more.
inline bool gil_out_of_reach() {
    const gil_detail::State &s = gil_detail::state();
    return (s.exiting.load() || interpreter_finalizing()) &&
           PyThread_get_thread_ident() != s.main_thread;
}

// Once per module, with the GIL held: notes the main thread and stops engine work from taking
// the GIL when the interpreter starts exiting.
inline void guard_interpreter_exit() {
    namespace py = pybind11;
    gil_detail::state().main_thread =
        py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    py::module_::import("atexit").attr("register")(py::cpp_function([] {
        gil_detail::state().exiting = true;
        gil_detail::wait_for_callbacks();
    }));
}

// Takes the GIL for its lifetime; throws InterpreterExiting instead once the interpreter exits.
class GilHeld {
    struct Inside {
        Inside() {
            ++gil_detail::state().inside;
            if (gil_out_of_reach()) {
                --gil_detail::state().inside;
                throw InterpreterExiting();
            }
        }
        ~Inside() { --gil_detail::state().inside; }
        Inside(const Inside &) = delete;
        Inside &operator=(const Inside &) = delete;
    } inside_;
    pybind11::gil_scoped_acquire gil_;
};

// Releases the GIL for its lifetime. Once the interpreter exits, the thread does not come back
// into Python: it sleeps until the process ends.
class GilReleased {
  public:
    GilReleased() : state_(PyEval_SaveThread()) {}
    ~GilReleased() {
        // Counted before the check, so that an exit starting meanwhile waits for this thread to
        // be back in Python rather than end it in the wait for the GIL.
        ++gil_detail::state().inside;
        if (gil_out_of_reach()) {
            --gil_detail::state().inside;
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        }
        PyEval_RestoreThread(state_);
        --gil_detail::state().inside;
    }
    GilReleased(const GilReleased &) = delete;
    GilReleased &operator=(const GilReleased &) = delete;

  private:
    PyThreadState *state_;
};

}  // namespace tse::gateway

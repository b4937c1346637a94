// engine/gateway/python_object.cc
#include "python_object.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

#include "gil.h"
#include "tse/core/thread_slot.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// The lowest address of this thread's stack at which a call into Python may still start, or 1
// when the stack cannot be told (no address is below it).
std::uintptr_t stack_limit() {
    std::uintptr_t limit = 1;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return limit;
    void *low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
        limit = reinterpret_cast<std::uintptr_t>(low) +
                std::min<std::size_t>(std::size_t{1} << 20, size / 4);
    pthread_attr_destroy(&attributes);
    return limit;
}

// Python counts its own levels of a held object, but not the engine levels between two held
// objects, up to the nesting limit each: a chain of both could overflow the stack well inside
// Python's recursion limit. So a call into Python is refused, as Python refuses one too deep,
// once the stack left could not hold another stretch of engine levels.
void check_stack_room() {
    static ThreadSlot<std::uintptr_t> limit_of_thread;
    std::uintptr_t limit = limit_of_thread.get();
    if (limit == 0) limit_of_thread.set(limit = stack_limit());
    const char here = 0;
    if (reinterpret_cast<std::uintptr_t>(&here) < limit) {
        PyErr_SetString(PyExc_RecursionError,
                        "maximum recursion depth exceeded in the engine's values");
        throw py::error_already_set();
    }
}

}  // namespace

PythonObject::PythonObject(py::handle object) : object_(object.inc_ref().ptr()) {}

PythonObject::~PythonObject() {
    if (!Py_IsInitialized() || interpreter_finalizing()) return;
    try {
        GilHeld gil;
        Py_DECREF(object_);
    } catch (const InterpreterExiting &) {
        // Left to the end of the process.
    }
}

py::object PythonObject::object() const { return py::reinterpret_borrow<py::object>(object_); }

bool PythonObject::equals(const OpaqueValue &other) const {
    auto *theirs = dynamic_cast<const PythonObject *>(&other);
    if (theirs == nullptr) return false;
    GilHeld gil;
    check_stack_room();
    const int equal = PyObject_RichCompareBool(object_, theirs->object_, Py_EQ);
    if (equal < 0) throw py::error_already_set();
    return equal == 1;
}

std::size_t PythonObject::hash() const {
    // A type that declares itself unhashable (a list, a dict) has equality still: all of its
    // values share one hash, which keeps hashing consistent with `equals`.
    constexpr std::size_t kUnhashable = 0x756e68617368ULL;
    GilHeld gil;
    if (Py_TYPE(object_)->tp_hash == PyObject_HashNotImplemented) return kUnhashable;
    check_stack_room();
    const Py_hash_t h = PyObject_Hash(object_);
    if (h == -1 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<std::size_t>(h);
}

std::string PythonObject::repr() const {
    GilHeld gil;
    check_stack_room();
    PyObject *text = PyObject_Repr(object_);
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(text).cast<std::string>();
}

}  // namespace tse::gateway

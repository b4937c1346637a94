// engine/gateway/python_object.cc
#include "python_object.h"

#include "gil.h"

namespace py = pybind11;

namespace tse::gateway {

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
    const Py_hash_t h = PyObject_Hash(object_);
    if (h == -1 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<std::size_t>(h);
}

std::string PythonObject::repr() const {
    GilHeld gil;
    PyObject *text = PyObject_Repr(object_);
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(text).cast<std::string>();
}

}  // namespace tse::gateway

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
    if (equal < 0) PyErr_Clear();
    return equal == 1;
}

std::size_t PythonObject::hash() const {
    GilHeld gil;
    const Py_hash_t h = PyObject_Hash(object_);
    if (h == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return 0x756e68617368ULL;
    }
    return static_cast<std::size_t>(h);
}

std::string PythonObject::repr() const {
    GilHeld gil;
    PyObject *text = PyObject_Repr(object_);
    if (text == nullptr) {
        PyErr_Clear();
        return "<object>";
    }
    py::object owned = py::reinterpret_steal<py::object>(text);
    return owned.cast<std::string>();
}

}  // namespace tse::gateway

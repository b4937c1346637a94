// engine/gateway/wrapper_memory.cc
#include "wrapper_memory.h"

#include <cstring>
#include <exception>

#include "errors.h"
#include "tse/core/error.h"

namespace tse::gateway::detail {

namespace {

PyObject *allocate_wrapper(PyTypeObject *type, Py_ssize_t items) {
    if (PyObject *self = PyType_GenericAlloc(type, items)) return self;
    PyErr_Clear();
    const char *dot = std::strrchr(type->tp_name, '.');
    fail(ErrorKind::OutOfMemory, "out of memory while building a ", dot ? dot + 1 : type->tp_name,
         " for Python");
}

// pybind11's maker, with the allocation checked: a Python subclass has the interpreter's own
// allocation, which answers null with MemoryError set. The interpreter calls it directly: no
// C++ error may leave it.
PyObject *new_wrapper(PyTypeObject *type, PyObject *, PyObject *) {
    try {
        PyObject *self = type->tp_alloc(type, 0);
        if (self == nullptr) return nullptr;
        reinterpret_cast<pybind11::detail::instance *>(self)->allocate_layout();
        return self;
    } catch (...) {
        set_python_error(std::current_exception());
        return nullptr;
    }
}

// A `__new__` of the type's own, as the interpreter gives every type whose instances it makes
// itself: the one the class would inherit refuses a type whose maker differs from its own.
void own_new_method(PyTypeObject *type) {
    // object.__new__ is the interpreter's method over a type's maker, bound to `object`.
    const pybind11::object inherited = pybind11::reinterpret_borrow<pybind11::object>(
                                           reinterpret_cast<PyObject *>(&PyBaseObject_Type))
                                           .attr("__new__");
    PyMethodDef *maker = reinterpret_cast<PyCFunctionObject *>(inherited.ptr())->m_ml;
    const auto method = pybind11::reinterpret_steal<pybind11::object>(
        PyCFunction_NewEx(maker, reinterpret_cast<PyObject *>(type), nullptr));
    if (!method || PyDict_SetItemString(type->tp_dict, "__new__", method.ptr()) < 0)
        throw pybind11::error_already_set();
}

}  // namespace

void check_wrapper_allocation(pybind11::handle cls) {
    auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
    type->tp_alloc = allocate_wrapper;
    type->tp_new = new_wrapper;
    own_new_method(type);
    PyType_Modified(type);
}

}  // namespace tse::gateway::detail

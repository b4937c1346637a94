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

// The interpreter calls it directly: no C++ error may leave it.
PyObject *new_wrapper(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
    try {
        return pybind11::detail::pybind11_object_new(type, args, kwargs);
    } catch (...) {
        set_python_error(std::current_exception());
        return nullptr;
    }
}

}  // namespace

void check_wrapper_allocation(pybind11::handle cls) {
    auto *type = reinterpret_cast<PyTypeObject *>(cls.ptr());
    type->tp_alloc = allocate_wrapper;
    type->tp_new = new_wrapper;
    PyType_Modified(type);
}

}  // namespace tse::gateway::detail

// engine/gateway/number_iterator.cc
#include "number_iterator.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// Walks an array of doubles or long longs for Python, making one float or int per step.
// number_iterator picks the Python type for the number, and make gives a new instance the array's
// bounds and a counted reference to its owner, which release gives back. The array is not copied,
// so its storage must neither move nor change size while an iterator is in use, which holding the
// owner does not ensure by itself.
template <class Number>
struct NumberIterator {
    PyObject base;  // the object header, first
    PyObject *owner;
    const Number *next;
    const Number *end;
};

PyObject *python_number(double d) { return PyFloat_FromDouble(d); }
PyObject *python_number(long long n) { return PyLong_FromLongLong(n); }

template <class Number>
NumberIterator<Number> *as_iterator(PyObject *self) {
    return reinterpret_cast<NumberIterator<Number> *>(self);
}

template <class Number>
PyObject *next_number(PyObject *self) {
    auto *it = as_iterator<Number>(self);
    if (it->next == it->end) return nullptr;  // the end, with no error set
    return python_number(*it->next++);
}

template <class Number>
PyObject *length_hint(PyObject *self, PyObject *) {
    auto *it = as_iterator<Number>(self);
    // What is left rather than the full length: 3 after two of five numbers, which list() uses to
    // size its storage.
    return PyLong_FromSsize_t(it->end - it->next);
}

template <class Number>
void release(PyObject *self) {
    // Read before tp_free, since the object's memory cannot be touched afterwards.
    PyTypeObject *type = Py_TYPE(self);
    // The owner is null in an instance made from Python, whose memory starts zeroed.
    Py_XDECREF(as_iterator<Number>(self)->owner);
    type->tp_free(self);
    Py_DECREF(type);  // each instance of a heap type holds its type
}

// Made once; instances made from Python (the type is reachable through one) start at their end.
template <class Number>
PyTypeObject *iterator_type(const char *name) {
    // Static because the type keeps pointing at this table for as long as it lives.
    static PyMethodDef methods[] = {
        {"__length_hint__", length_hint<Number>, METH_NOARGS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };
    static PyType_Slot slots[] = {
        {Py_tp_iter, reinterpret_cast<void *>(PyObject_SelfIter)},
        {Py_tp_iternext, reinterpret_cast<void *>(next_number<Number>)},
        {Py_tp_dealloc, reinterpret_cast<void *>(release<Number>)},
        {Py_tp_methods, methods},
        {0, nullptr},
    };
    static PyType_Spec spec = {name, sizeof(NumberIterator<Number>), 0, Py_TPFLAGS_DEFAULT, slots};
    static PyObject *type = nullptr;
    // A failed creation leaves the pointer null, so the next call tries again.
    if (type == nullptr && (type = PyType_FromSpec(&spec)) == nullptr)
        throw py::error_already_set();
    return reinterpret_cast<PyTypeObject *>(type);
}

// PyObject_New sets only the object header, so each remaining field must be filled before the
// object is handed out. An empty array gives equal bounds, and the first step ends the iteration.
template <class Number>
py::object make(PyTypeObject *type, py::handle owner, const Number *numbers, std::size_t size) {
    auto *it = PyObject_New(NumberIterator<Number>, type);
    if (it == nullptr) throw py::error_already_set();
    it->owner = owner.inc_ref().ptr();
    it->next = numbers;
    it->end = numbers + size;
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject *>(it));
}

}  // namespace

py::object number_iterator(py::handle owner, const double *numbers, std::size_t size) {
    return make(iterator_type<double>("tessan_ts_libs.deps.chronel._engine.DoubleIterator"), owner,
                numbers, size);
}

py::object number_iterator(py::handle owner, const long long *numbers, std::size_t size) {
    return make(iterator_type<long long>("tessan_ts_libs.deps.chronel._engine.LongIterator"), owner,
                numbers, size);
}

}  // namespace tse::gateway

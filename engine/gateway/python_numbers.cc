// engine/gateway/python_numbers.cc
#include "python_numbers.h"

#include <cmath>

namespace py = pybind11;

namespace tse::gateway {

namespace {

PyObject *python_number(double d) { return PyFloat_FromDouble(d); }
PyObject *python_number(long long n) { return PyLong_FromLongLong(n); }

// Whether one object can stand for both numbers: the same value, zeros of the same sign, and
// never NaN (a NaN object is equal only to itself, which sharing would change).
bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }
bool same(long long a, long long b) { return a == b; }

// The object last made and its number, so that an equal neighbour can share it.
template <class Number>
struct Last {
    PyObject *object;  // owned; null before the first number
    Number number;

    // A new reference to the object of `n`; null with the error set when none could be made.
    PyObject *of(Number n) {
        if (object == nullptr || !same(n, number)) {
            PyObject *made = python_number(n);
            if (made == nullptr) return nullptr;
            Py_XSETREF(object, made);
            number = n;
        }
        return Py_NewRef(object);
    }
};

template <class Number>
py::list list_of(const Number *numbers, std::size_t size) {
    py::list out(size);
    Last<Number> last{nullptr, Number()};
    for (std::size_t i = 0; i < size; ++i) {
        PyObject *item = last.of(numbers[i]);
        if (item == nullptr) {
            Py_XDECREF(last.object);
            throw py::error_already_set();
        }
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item);
    }
    Py_XDECREF(last.object);
    return out;
}

template <class Number>
struct NumberIterator {
    PyObject base;  // the object header, first
    PyObject *owner;
    const Number *next;
    const Number *end;
    Last<Number> last;
};

template <class Number>
NumberIterator<Number> *as_iterator(PyObject *self) {
    return reinterpret_cast<NumberIterator<Number> *>(self);
}

template <class Number>
PyObject *next_number(PyObject *self) {
    auto *it = as_iterator<Number>(self);
    if (it->next == it->end) return nullptr;  // the end, with no error set
    return it->last.of(*it->next++);
}

template <class Number>
PyObject *length_hint(PyObject *self, PyObject *) {
    auto *it = as_iterator<Number>(self);
    return PyLong_FromSsize_t(it->end - it->next);
}

template <class Number>
void release(PyObject *self) {
    PyTypeObject *type = Py_TYPE(self);
    Py_XDECREF(as_iterator<Number>(self)->owner);
    Py_XDECREF(as_iterator<Number>(self)->last.object);
    type->tp_free(self);
    Py_DECREF(type);  // each instance of a heap type holds its type
}

// Made once; instances made from Python (the type is reachable through one) start at their end.
template <class Number>
PyTypeObject *iterator_type(const char *name) {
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
    if (type == nullptr && (type = PyType_FromSpec(&spec)) == nullptr)
        throw py::error_already_set();
    return reinterpret_cast<PyTypeObject *>(type);
}

template <class Number>
py::object iterator_of(PyTypeObject *type, py::handle owner, const Number *numbers,
                       std::size_t size) {
    auto *it = PyObject_New(NumberIterator<Number>, type);
    if (it == nullptr) throw py::error_already_set();
    it->owner = owner.inc_ref().ptr();
    it->next = numbers;
    it->end = numbers + size;
    it->last = {nullptr, Number()};
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject *>(it));
}

}  // namespace

py::list python_numbers(const double *numbers, std::size_t size) { return list_of(numbers, size); }

py::list python_numbers(const long long *numbers, std::size_t size) {
    return list_of(numbers, size);
}

py::object number_iterator(py::handle owner, const double *numbers, std::size_t size) {
    return iterator_of(iterator_type<double>("tessan_ts_libs.deps.chronel._engine.DoubleIterator"),
                       owner, numbers, size);
}

py::object number_iterator(py::handle owner, const long long *numbers, std::size_t size) {
    return iterator_of(iterator_type<long long>("tessan_ts_libs.deps.chronel._engine.LongIterator"),
                       owner, numbers, size);
}

}  // namespace tse::gateway

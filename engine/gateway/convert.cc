// engine/gateway/convert.cc
#include "convert.h"

#include <pybind11/stl.h>

#include <cmath>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

bool from_numpy(py::handle value);

// A Python bool, int or float, or a numpy number.
bool is_number(py::handle value) {
    return PyBool_Check(value.ptr()) || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
           (from_numpy(value) && PyNumber_Check(value.ptr()));
}

bool from_numpy(py::handle value) {
    py::handle module = py::type::handle_of(value).attr("__module__");
    return py::isinstance<py::str>(module) && module.cast<std::string>() == "numpy";
}

}  // namespace

std::string type_name(py::handle value) {
    return py::type::handle_of(value).attr("__name__").cast<std::string>();
}

long long to_long(py::handle value, const std::string &what) {
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True ? 1 : 0;
    if (PyLong_Check(value.ptr()) || (from_numpy(value) && PyIndex_Check(value.ptr()))) {
        int overflow = 0;
        py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
        if (!index) throw py::error_already_set();
        long long out = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
        if (overflow != 0) {
            fail(ErrorKind::IllegalArgument, what, "=", py::str(value).cast<std::string>(),
                 " lies outside the 64-bit integer range");
        }
        return out;
    }
    if (PyFloat_Check(value.ptr()) || (from_numpy(value) && PyNumber_Check(value.ptr()))) {
        double d = PyFloat_AsDouble(value.ptr());
        if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
        fail(ErrorKind::IllegalArgument, what, "=", format_double(d), " must be an integer");
    }
    fail(ErrorKind::IllegalArgument, what, " must be an integer, got ", type_name(value));
}

double to_double(py::handle value, const std::string &what) {
    if (is_number(value)) {
        double d = PyFloat_AsDouble(value.ptr());
        if (d == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            fail(ErrorKind::IllegalArgument, what, "=", py::str(value).cast<std::string>(),
                 " does not fit a double");
        }
        return d;
    }
    fail(ErrorKind::IllegalArgument, what, " must be a number, got ", type_name(value));
}

std::string to_text(py::handle value, const std::string &what) {
    if (!PyUnicode_Check(value.ptr()))
        fail(ErrorKind::IllegalArgument, what, " must be a text, got ", type_name(value));
    return value.cast<std::string>();
}

Json to_setting(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    if (PyUnicode_Check(value.ptr())) return value.cast<std::string>();
    if (PyLong_Check(value.ptr()) || (from_numpy(value) && PyIndex_Check(value.ptr()))) {
        return to_long(value, what);
    }
    if (PyFloat_Check(value.ptr()) || (from_numpy(value) && PyNumber_Check(value.ptr()))) {
        double d = to_double(value, what);
        if (!std::isfinite(d))
            fail(ErrorKind::IllegalArgument, what, "=", format_double(d), " must be finite");
        return d;
    }
    fail(ErrorKind::IllegalArgument, what, " must be None, a boolean, a number or a text, got ",
         type_name(value));
}

void no_overload(const std::string &method, const py::args &args, const py::kwargs &kwargs) {
    std::string types;
    for (py::handle a : args) types += (types.empty() ? "" : ", ") + type_name(a);
    for (auto item : kwargs) {
        types += (types.empty() ? "" : ", ") + py::str(item.first).cast<std::string>() + "=" +
                 type_name(item.second);
    }
    fail(ErrorKind::IllegalArgument, "no overload of ", method, " accepts (", types, ")");
}

namespace {

// An element index: an integer (not a bool) within range. Lists count negative indices from
// the end as Python does; arrays, as Java's, do not.
size_t element_index(py::handle index, size_t size, bool from_end) {
    if (!PyIndex_Check(index.ptr()) || PyBool_Check(index.ptr())) {
        throw py::type_error("indices must be integers, got " + type_name(index));
    }
    Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (from_end && i < 0) i += static_cast<Py_ssize_t>(size);
    if (i < 0 || static_cast<size_t>(i) >= size) throw py::index_error("index out of range");
    return static_cast<size_t>(i);
}

// An element of a converted list or map: a numpy bool, integer or floating scalar becomes
// the Python value it stands for in the engine; anything else is carried as it is.
py::object element(py::handle value) {
    if (!from_numpy(value)) return py::reinterpret_borrow<py::object>(value);
    py::module_ numpy = py::module_::import("numpy");  // already loaded: `value` is numpy's
    if (py::isinstance(value, numpy.attr("bool_"))) return py::bool_(PyObject_IsTrue(value.ptr()));
    if (py::isinstance(value, numpy.attr("integer"))) return py::int_(to_long(value, "element"));
    if (py::isinstance(value, numpy.attr("floating"))) {
        return py::float_(to_double(value, "element"));
    }
    return py::reinterpret_borrow<py::object>(value);
}

}  // namespace

void bind_values(py::module_ &m) {
    py::class_<DoubleArray, std::shared_ptr<DoubleArray>>(m, "DoubleArray")
        .def(py::init([](py::object n) {
            long long size = to_long(n, "DoubleArray size");
            if (size < 0)
                fail(ErrorKind::IllegalArgument, "DoubleArray size ", size, " must be >= 0");
            return std::make_shared<DoubleArray>(
                std::vector<double>(static_cast<size_t>(size), 0.0));
        }))
        .def("__len__", [](const DoubleArray &a) { return a.values().size(); })
        .def("__getitem__",
             [](const DoubleArray &a, py::object index) {
                 return a.values()[element_index(index, a.values().size(), false)];
             })
        .def("__setitem__",
             [](DoubleArray &a, py::object index, py::object value) {
                 size_t i = element_index(index, a.values().size(), false);
                 if (!is_number(value))
                     throw py::type_error("a double array element must be a number, got " +
                                          type_name(value));
                 double d = PyFloat_AsDouble(value.ptr());
                 if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
                 a.values()[i] = d;
             })
        .def(
            "__iter__",
            [](const DoubleArray &a) {
                return py::make_iterator(a.values().begin(), a.values().end());
            },
            py::keep_alive<0, 1>())
        .def("__repr__", [](const DoubleArray &a) {
            std::string out = "DoubleArray[";
            for (size_t i = 0; i < a.values().size(); ++i)
                out += (i ? ", " : "") + format_double(a.values()[i]);
            return out + "]";
        });

    py::class_<JavaList, std::shared_ptr<JavaList>>(m, "JavaList")
        .def("__len__", [](const JavaList &l) { return l.items().size(); })
        .def("size", [](const JavaList &l) { return l.items().size(); })
        .def("__getitem__",
             [](const JavaList &l, py::object index) -> py::object {
                 if (PySlice_Check(index.ptr())) return l.items()[index];
                 return l.items()[element_index(index, l.items().size(), true)];
             })
        .def("get",
             [](const JavaList &l, py::object index) -> py::object {
                 long long i = to_long(index, "JavaList.get index");
                 if (i < 0 || static_cast<size_t>(i) >= l.items().size()) {
                     fail(ErrorKind::NoSuchElement, "JavaList.get: index ", i,
                          " out of range for size ", l.items().size());
                 }
                 return l.items()[static_cast<size_t>(i)];
             })
        .def("__iter__", [](const JavaList &l) { return py::iter(l.items()); })
        .def("__contains__", [](const JavaList &l, py::object v) { return l.items().contains(v); })
        .def("__eq__",
             [](const JavaList &l, py::object other) {
                 if (py::isinstance<JavaList>(other))
                     return l.items().equal(other.cast<const JavaList &>().items());
                 return py::isinstance<py::list>(other) && l.items().equal(other);
             })
        .def("__repr__", [](const JavaList &l) { return py::repr(l.items()).cast<std::string>(); });

    py::class_<JavaMap, std::shared_ptr<JavaMap>>(m, "JavaMap")
        .def("__len__", [](const JavaMap &d) { return d.items().size(); })
        .def("size", [](const JavaMap &d) { return d.items().size(); })
        .def("__getitem__",
             [](const JavaMap &d, py::object key) -> py::object { return d.items()[key]; })
        .def(
            "get",
            [](const JavaMap &d, py::object key, py::object fallback) -> py::object {
                return d.items().contains(key) ? py::object(d.items()[key]) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .def("containsKey",
             [](const JavaMap &d, py::object key) { return d.items().contains(key); })
        .def("__contains__",
             [](const JavaMap &d, py::object key) { return d.items().contains(key); })
        .def("keys", [](const JavaMap &d) { return d.items().attr("keys")(); })
        .def("values", [](const JavaMap &d) { return d.items().attr("values")(); })
        .def("items", [](const JavaMap &d) { return d.items().attr("items")(); })
        .def("__iter__", [](const JavaMap &d) { return py::iter(d.items()); })
        .def("__eq__",
             [](const JavaMap &d, py::object other) {
                 if (py::isinstance<JavaMap>(other))
                     return d.items().equal(other.cast<const JavaMap &>().items());
                 return py::isinstance<py::dict>(other) && d.items().equal(other);
             })
        .def("__repr__", [](const JavaMap &d) { return py::repr(d.items()).cast<std::string>(); });

    m.def(
        "java_list",
        [](py::iterable items) {
            py::list out;
            for (py::handle item : items) out.append(element(item));
            return std::make_shared<JavaList>(out);
        },
        "A JavaList holding the elements of `items`, in order.");
    m.def(
        "java_map",
        [](py::dict items) {
            py::dict out;
            for (auto item : items) out[element(item.first)] = element(item.second);
            return std::make_shared<JavaMap>(out);
        },
        "A JavaMap holding the entries of `items`, in order.");
}

}  // namespace tse::gateway

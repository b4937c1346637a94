// engine/gateway/convert.cc
#include "convert.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>

#include "python_object.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "values.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// Turns Python arguments into engine values, settings and record keys, and engine values back into
// Python objects. The parameter readers test the Python type, convert, and on a mismatch throw an
// engine error carrying the caller's `what`; to_value refuses no type, but wraps what it does not
// recognise in a PythonObject, which from_value unwraps again. The order of the type tests matters
// because Python types overlap: bool is a subclass of int, and numpy's float64 of float. The
// calling thread must hold the GIL, since Python objects are read and created throughout.
bool from_numpy(py::handle value) {
    py::handle module = py::type::handle_of(value).attr("__module__");
    return py::isinstance<py::str>(module) && module.cast<std::string>() == "numpy";
}

}  // namespace

// The numpy test comes last, so that plain Python numbers never pay for its attribute lookup on
// the type.
bool is_number(py::handle value) {
    return PyBool_Check(value.ptr()) || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr()) ||
           (from_numpy(value) && PyNumber_Check(value.ptr()));
}

std::string type_name(py::handle value) {
    return py::type::handle_of(value).attr("__name__").cast<std::string>();
}

std::optional<long long> int_in_range(PyObject *value) {
    if (!PyLong_Check(value)) return std::nullopt;
    int overflow = 0;
    const long long out = PyLong_AsLongLongAndOverflow(value, &overflow);
    // An overflow sets this flag and no Python error: 2**63 ends here, while 2**63 - 1 passes.
    if (overflow != 0) return std::nullopt;
    // -1 is both a valid result and the error mark, so only a pending Python error tells them
    // apart. It is cleared because the caller gets an empty optional and would not expect an error
    // left behind.
    if (out == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return out;
}

long long to_long(py::handle value, const std::string &what) {
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True ? 1 : 0;
    if (PyLong_Check(value.ptr()) || (from_numpy(value) && PyIndex_Check(value.ptr()))) {
        int overflow = 0;
        // Gives a true Python int for a numpy integer too, which the overflow-reporting conversion
        // below needs.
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
        // 3.0 gives 3 and 3.5 is refused, as are NaN and the infinities. The bound stays under
        // 2**63 (about 9.223e18) because casting a double beyond the range of long long is
        // undefined; integral floats from 9.2e18 up are therefore refused as well.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
        fail(ErrorKind::IllegalArgument, what, "=", format_double(d), " must be an integer");
    }
    fail(ErrorKind::IllegalArgument, what, " must be an integer, got ", type_name(value));
}

// Since to_long does the reading, True counts as 1 and 4.0 as 4.
unsigned to_thread_count(py::handle value, const std::string &what) {
    constexpr long long kMostThreads = 1024;
    if (value.is_none()) return 0;
    const long long n = to_long(value, what);
    // Checked while still signed: cast to unsigned first, -1 would become a huge count.
    if (n < 0 || n > kMostThreads)
        fail(ErrorKind::IllegalArgument, what, "=", n, " must be in [0, ", kMostThreads,
             "] (0: one per hardware thread)");
    return static_cast<unsigned>(n);
}

// NaN and the infinities pass, so a caller that needs a finite number must check for itself, as
// to_setting does. An int above 2**53 may be rounded: 2**53 + 1 gives 9007199254740992.
double to_double(py::handle value, const std::string &what) {
    if (is_number(value)) {
        double d = PyFloat_AsDouble(value.ptr());
        if (d == -1.0 && PyErr_Occurred()) {
            // An int such as 10**400 raises OverflowError here. It is cleared before str() runs,
            // because Python code must not be called with an error pending.
            PyErr_Clear();
            fail(ErrorKind::IllegalArgument, what, "=", py::str(value).cast<std::string>(),
                 " does not fit a double");
        }
        return d;
    }
    fail(ErrorKind::IllegalArgument, what, " must be a number, got ", type_name(value));
}

namespace {

// A Python str as UTF-8; one that holds a lone surrogate has none, and is refused by name.
std::string utf8_of(py::handle text, const char *what) {
    Py_ssize_t size = 0;
    const char *bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (bytes == nullptr) {
        PyErr_Clear();
        fail(ErrorKind::IllegalArgument, what, " is a text that cannot be written as UTF-8");
    }
    // The bytes belong to the str object, so they are copied out; the explicit size keeps any zero
    // characters inside the text.
    return std::string(bytes, static_cast<std::size_t>(size));
}

}  // namespace

std::string to_text(py::handle value, const std::string &what) {
    if (!PyUnicode_Check(value.ptr()))
        fail(ErrorKind::IllegalArgument, what, " must be a text, got ", type_name(value));
    return utf8_of(value, what.c_str());
}

// The number test comes first because Python would give a truth to any object: without it the text
// "no" would count as true. 2 gives true, 0.0 false.
bool to_truth(py::handle value, const std::string &what) {
    if (!is_number(value))
        fail(ErrorKind::IllegalArgument, what, " must be a truth value, got ", type_name(value));
    return py::bool_(py::reinterpret_borrow<py::object>(value));
}

void refuse(py::handle value, const std::string &refusal) {
    fail(ErrorKind::IllegalArgument, refusal, ", got ", type_name(value));
}

Json to_setting(py::handle value, const std::string &what) {
    if (value.is_none()) return nullptr;
    // Tested before the integers, or True would be stored as the number 1.
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    if (PyUnicode_Check(value.ptr())) return utf8_of(value, what.c_str());
    if (PyLong_Check(value.ptr()) || (from_numpy(value) && PyIndex_Check(value.ptr()))) {
        return to_long(value, what);
    }
    if (PyFloat_Check(value.ptr()) || (from_numpy(value) && PyNumber_Check(value.ptr()))) {
        double d = to_double(value, what);
        // JSON has no form for NaN or the infinities.
        if (!std::isfinite(d))
            fail(ErrorKind::IllegalArgument, what, "=", format_double(d), " must be finite");
        return d;
    }
    fail(ErrorKind::IllegalArgument, what, " must be None, a boolean, a number or a text, got ",
         type_name(value));
}

namespace {

// Raises TypeError, as Python does for a function of one signature, when keyword `name` fits
// no overload: none takes it, or each that does has it among the `given` positional ones.
void check_keyword(const Overloads &overloads, const std::string &name, std::size_t given) {
    bool taken = false, free = false;
    for (const auto &arguments : overloads.arguments) {
        const auto at = std::find(arguments.begin(), arguments.end(), name);
        if (at == arguments.end()) continue;
        taken = true;
        // For an overload taking (key, fun) and one positional argument, `fun` at index 1 is still
        // free, while `key` at index 0 is already filled. One overload with the name free is
        // enough to pass.
        free = free || static_cast<std::size_t>(at - arguments.begin()) >= given;
    }
    if (!taken)
        throw py::type_error(overloads.python_name + "() got an unexpected keyword argument '" +
                             name + "'");
    if (!free)
        throw py::type_error(overloads.python_name + "() got multiple values for argument '" +
                             name + "'");
}

}  // namespace

void no_overload(const Overloads &overloads, const py::args &args, const py::kwargs &kwargs) {
    // Keywords are checked before the types are described, so a bad keyword gives TypeError even
    // when the argument types fit no overload either.
    for (auto item : kwargs)
        check_keyword(overloads, py::str(item.first).cast<std::string>(), args.size());
    // Arguments (3, fun="x") are described as "int, fun=str".
    std::string types;
    for (py::handle a : args) types += (types.empty() ? "" : ", ") + type_name(a);
    for (auto item : kwargs) {
        types += (types.empty() ? "" : ", ") + py::str(item.first).cast<std::string>() + "=" +
                 type_name(item.second);
    }
    fail(ErrorKind::IllegalArgument, "no overload of ", overloads.java_name, " accepts (", types,
         ")");
}

// Object must be bound before the first call, since the lookup throws for an unregistered type; a
// static whose initialiser throws is tried again at the next call. Instances of subclasses pass
// too.
bool is_engine_object(py::handle value) {
    // Looked up once: the lookup by C++ type costs more than the check itself.
    static PyTypeObject *const object_type =
        reinterpret_cast<PyTypeObject *>(py::detail::get_type_handle(typeid(Object), true).ptr());
    return PyObject_TypeCheck(value.ptr(), object_type) != 0;
}

Value to_value(py::handle value) {
    PyObject *p = value.ptr();
    if (value.is_none()) return Value();
    if (PyBool_Check(p)) return Value(p == Py_True);
    if (PyLong_Check(p)) {
        if (auto n = int_in_range(p)) return Value(*n);
        // Only an int outside the 64-bit range gets this far, and to_long raises the error that
        // shows its value.
        return Value(to_long(value, "value"));
    }
    if (PyFloat_Check(p)) return Value(PyFloat_AS_DOUBLE(p));
    if (PyUnicode_Check(p)) return Value(utf8_of(value, "value"));
    // Engine objects first: observations and collections are the common case.
    if (is_engine_object(value)) return Value(value.cast<std::shared_ptr<Object>>());
    if (const auto *list = bound<JavaList>(value)) return Value(list->shared());
    if (const auto *map = bound<JavaMap>(value)) return Value(map->shared());
    // Numpy scalars become plain engine values; a numpy array matches none of the three tests and
    // travels as an opaque reference.
    if (from_numpy(value)) {
        py::module_ numpy = py::module_::import("numpy");  // loaded: `value` is numpy's
        if (py::isinstance(value, numpy.attr("bool_"))) return Value(PyObject_IsTrue(p) == 1);
        if (py::isinstance(value, numpy.attr("integer"))) return Value(to_long(value, "value"));
        if (py::isinstance(value, numpy.attr("floating"))) return Value(to_double(value, "value"));
    }
    // The cast to the OpaqueValue base gives Value the pointer type of its opaque kind. The
    // wrapper leads back to the same Python object, so identity survives a round trip through
    // from_value.
    return Value(std::static_pointer_cast<OpaqueValue>(std::make_shared<PythonObject>(value)));
}

// An int of 2**63 at index 0 reads "java_list: element 0: value=9223372036854775808 lies outside
// the 64-bit integer range". The error kind is kept, and Python exceptions pass through without
// the prefix.
Value element_value(py::handle item, std::size_t i) {
    try {
        return to_value(item);
    } catch (const EngineException &e) {
        // Only the error path pays for naming the element.
        fail(e.kind(), "java_list: element ", i, ": ", e.message());
    }
}

py::object checked(PyObject *made) {
    if (made == nullptr) throw py::error_already_set();
    // Takes over the reference, so `made` must be a new one; a borrowed reference would be
    // released once too often.
    return py::reinterpret_steal<py::object>(made);
}

// pybind11's makers of ints, floats and texts raise a plain error when memory runs out; these
// raise the interpreter's own (MemoryError), as a list's elements must.
py::object from_value(const Value &value) {
    switch (value.kind()) {
        case ValueKind::Null:
            return py::none();
        case ValueKind::Bool:
            return py::bool_(value.as_bool());
        case ValueKind::Long:
            return checked(PyLong_FromLongLong(value.as_long()));
        case ValueKind::Double:
            return checked(PyFloat_FromDouble(value.as_double()));
        case ValueKind::Str: {
            const std::string &text = value.as_str();
            return checked(
                PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
        }
        case ValueKind::List:
            // The wrapper is new at each call but the list behind it is shared, so two views of
            // one value are distinct Python objects over the same data.
            return py::cast(std::make_shared<JavaList>(value.list_ptr()));
        case ValueKind::Record:
            return py::cast(std::make_shared<JavaMap>(value.record_ptr()));
        case ValueKind::Handle:
            return py::cast(value.as_handle());
        case ValueKind::Opaque: {
            // Only a PythonObject can be handed back to Python; any other kind of opaque value
            // fails the check below.
            auto *python = dynamic_cast<const PythonObject *>(value.as_opaque().get());
            TSE_CHECK(python != nullptr, "an opaque engine value has no Python form");
            return python->object();
        }
    }
    fail(ErrorKind::IllegalState, "an engine value of unknown kind");
}

py::list python_list(const Value *values, std::size_t count) {
    auto out = py::reinterpret_steal<py::list>(
        checked(PyList_New(static_cast<Py_ssize_t>(count))).release());
    // PyList_SET_ITEM steals the reference, hence the release(). If a conversion throws midway,
    // `out` frees the list with its remaining slots still null, which CPython allows.
    for (std::size_t i = 0; i < count; ++i)
        PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i),
                        from_value(values[i]).release().ptr());
    return out;
}

Record::Key to_record_key(py::handle key) {
    if (PyUnicode_Check(key.ptr())) return utf8_of(key, "map key");
    // Without the bool test True would pass as an int and share the key 1. Floats are refused even
    // when integral, unlike in to_long.
    if (!PyBool_Check(key.ptr()) &&
        (PyLong_Check(key.ptr()) || (from_numpy(key) && PyIndex_Check(key.ptr())))) {
        return to_long(key, "map key");
    }
    fail(ErrorKind::IllegalArgument, "map keys must be texts or integers, got ", type_name(key));
}

}  // namespace tse::gateway

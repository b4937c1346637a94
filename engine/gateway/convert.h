// engine/gateway/convert.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tse/core/json_io.h"
#include "tse/core/value.h"

namespace tse::gateway {

// "int", "float", "NoneType", "Vosterin", ...: the Python type name used in messages.
std::string type_name(pybind11::handle value);

// A Python bool, int or float, or a numpy number.
bool is_number(pybind11::handle value);

// The value of a Python int (or bool) inside the 64-bit range; nothing for anything else.
std::optional<long long> int_in_range(PyObject *value);
// A long parameter: int, bool, numpy integer, or a float with an integral value.
long long to_long(pybind11::handle value, const std::string &what);
// A double parameter: int, float, bool or a numpy scalar.
double to_double(pybind11::handle value, const std::string &what);
// A text parameter.
std::string to_text(pybind11::handle value, const std::string &what);
// A truth parameter: a bool, or a number taken by its truth.
bool to_truth(pybind11::handle value, const std::string &what);
// An algorithm setting: None, bool, int, finite float or text.
Json to_setting(pybind11::handle value, const std::string &what);
// A thread count: None or 0 is one thread per hardware thread, 1 to 1024 that many threads;
// anything else is refused naming `what`.
unsigned to_thread_count(pybind11::handle value, const std::string &what);

// Raises EngineError "<refusal>, got <type of value>".
[[noreturn]] void refuse(pybind11::handle value, const std::string &refusal);

// The bound engine object `value` is, when it is a T; null otherwise (None included).
template <class T>
T *bound(pybind11::handle value) {
    return pybind11::isinstance<T>(value) ? value.cast<T *>() : nullptr;
}

// A parameter of a bound engine type. Anything else is refused with `refusal`, which says
// what was wanted ("TimeSeries.list values must be a JavaList"): ", got <type>" ends it.
template <class T>
T &bound_arg(pybind11::handle value, const std::string &refusal) {
    if (T *held = bound<T>(value)) return *held;
    refuse(value, refusal);
}

// The same, as the shared handle the engine keeps.
template <class T>
std::shared_ptr<T> shared_arg(pybind11::handle value, const std::string &refusal) {
    bound_arg<T>(value, refusal);
    return value.cast<std::shared_ptr<T>>();
}

// The overloads of one bound method, as its catch-all sees them: the names the engine and
// Python give it ("Maravell.toString", "ObservationCollection.toString") and the argument
// names each overload takes by keyword.
struct Overloads {
    std::string java_name;
    std::string python_name;
    std::vector<std::vector<std::string>> arguments;
};

// The catch-all overload, registered after a method's real overloads. A keyword that no
// overload takes, or one naming an argument already given by position wherever it is taken,
// raises TypeError in Python's own words ("TimeSeries.map() got an unexpected keyword
// argument 'fun'"); any other call raises EngineError naming the method and the argument
// types it received.
[[noreturn]] void no_overload(const Overloads &overloads, const pybind11::args &args,
                              const pybind11::kwargs &kwargs);

// An engine value from a Python one, by the gateway's rules: None, bool, int (and numpy
// integers, inside the 64-bit range), float (and numpy floating), str, a JavaList or JavaMap
// (their engine value, shared), a bound engine object (its handle); anything else, Python
// lists and dicts included, travels as an opaque reference to the object itself.
Value to_value(pybind11::handle value);
// Element `i` of a list converted into an engine list, by to_value; a refusal names the
// element, whichever route converts the list.
Value element_value(pybind11::handle item, std::size_t i);
// An instance of a bound engine class (an Object).
bool is_engine_object(pybind11::handle value);
// The Python view of an engine value: JavaList for lists, JavaMap for records, the bound
// object for handles and the very object for opaques.
pybind11::object from_value(const Value &value);
// A new Python list of the `from_value` of each of the `count` values from `values` on.
pybind11::list python_list(const Value *values, std::size_t count);
// `made`, a new reference the interpreter answered, or its error (MemoryError, ...) raised.
pybind11::object checked(PyObject *made);
// A record key: a text or an integer (not a bool).
Record::Key to_record_key(pybind11::handle key);

}  // namespace tse::gateway

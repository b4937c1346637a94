// engine/gateway/convert.h
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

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
// An algorithm setting: None, bool, int, finite float or text.
Json to_setting(pybind11::handle value, const std::string &what);
// A thread count: None or 0 is one thread per hardware thread, 1 to 1024 that many threads;
// anything else is refused naming `what`.
unsigned to_thread_count(pybind11::handle value, const std::string &what);

// The catch-all overload, registered after a method's real overloads: it raises
// EngineError naming the method and the argument types it received.
[[noreturn]] void no_overload(const std::string &method, const pybind11::args &args,
                              const pybind11::kwargs &kwargs);

// An engine value from a Python one, by the gateway's rules: None, bool, int (and numpy
// integers, inside the 64-bit range), float (and numpy floating), str, a JavaList or JavaMap
// (their engine value, shared), a bound engine object (its handle); anything else, Python
// lists and dicts included, travels as an opaque reference to the object itself.
Value to_value(pybind11::handle value);
// An instance of a bound engine class (an Object).
bool is_engine_object(pybind11::handle value);
// The Python view of an engine value: JavaList for lists, JavaMap for records, the bound
// object for handles and the very object for opaques.
pybind11::object from_value(const Value &value);
// A record key: a text or an integer (not a bool).
Record::Key to_record_key(pybind11::handle key);

}  // namespace tse::gateway

// engine/gateway/convert.h
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::gateway {

// "int", "float", "NoneType", "Vosterin", ...: the Python type name used in messages.
std::string type_name(pybind11::handle value);

// A long parameter: int, bool, numpy integer, or a float with an integral value.
long long to_long(pybind11::handle value, const std::string &what);
// A double parameter: int, float, bool or a numpy scalar.
double to_double(pybind11::handle value, const std::string &what);
// A text parameter.
std::string to_text(pybind11::handle value, const std::string &what);
// An algorithm setting: None, bool, int, finite float or text.
Json to_setting(pybind11::handle value, const std::string &what);

// The catch-all overload, registered after a method's real overloads: it raises
// EngineError naming the method and the argument types it received.
[[noreturn]] void no_overload(const std::string &method, const pybind11::args &args,
                              const pybind11::kwargs &kwargs);

template <class Class>
void add_catch_all(Class &cls, const std::string &owner, const char *method,
                   bool is_static = false) {
    std::string name = owner + "." + method;
    auto raise = [name](const pybind11::args &args, const pybind11::kwargs &kwargs) {
        no_overload(name, args, kwargs);
    };
    if (is_static) {
        cls.def_static(method, raise);
    } else {
        cls.def(method,
                [name](pybind11::handle, const pybind11::args &args,
                       const pybind11::kwargs &kwargs) { no_overload(name, args, kwargs); });
    }
}

// The engine's native array of doubles (`new_array(double, n)`), set element by element.
class DoubleArray {
  public:
    explicit DoubleArray(std::vector<double> values) : values_(std::move(values)) {}
    std::vector<double> &values() { return values_; }
    const std::vector<double> &values() const { return values_; }

  private:
    std::vector<double> values_;
};

// An immutable engine list as Python sees it (sequence protocol plus Java's size/get).
class JavaList {
  public:
    explicit JavaList(pybind11::list items) : items_(std::move(items)) {}
    const pybind11::list &items() const { return items_; }

  private:
    pybind11::list items_;
};

// An engine record as Python sees it (mapping protocol plus Java's size/get).
class JavaMap {
  public:
    explicit JavaMap(pybind11::dict items) : items_(std::move(items)) {}
    const pybind11::dict &items() const { return items_; }

  private:
    pybind11::dict items_;
};

void bind_values(pybind11::module_ &m);

}  // namespace tse::gateway

// engine/gateway/binding.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>

#include "convert.h"
#include "registry.h"

namespace tse::gateway {

// A bound engine class whose Java-style methods are each named once: `method` binds the given
// overloads and then the catch-all that raises EngineError naming `<java name>.<method>` and
// the argument types received, so no method can be left without it.
template <class Type, class... Options>
class EngineClass {
  public:
    // `java_name` is the class name the catch-all errors show.
    EngineClass(pybind11::module_ &m, const char *python_name, std::string java_name)
        : cls_(m, python_name), java_name_(std::move(java_name)) {}

    // Factories returning std::shared_ptr<Type>, then the catch-all `<init>`.
    template <class... Factories>
    EngineClass &constructor(Factories &&...factories) {
        (cls_.def(pybind11::init(std::forward<Factories>(factories))), ...);
        const std::string name = java_name_ + ".<init>";
        cls_.def(pybind11::init([name](const pybind11::args &args, const pybind11::kwargs &kwargs)
                                    -> std::shared_ptr<Type> { no_overload(name, args, kwargs); }));
        return *this;
    }

    template <class... Overloads>
    EngineClass &method(const char *name, Overloads &&...overloads) {
        (cls_.def(name, std::forward<Overloads>(overloads)), ...);
        const std::string full = java_name_ + "." + name;
        cls_.def(name, [full](pybind11::handle, const pybind11::args &args,
                              const pybind11::kwargs &kwargs) { no_overload(full, args, kwargs); });
        return *this;
    }

    template <class... Overloads>
    EngineClass &static_method(const char *name, Overloads &&...overloads) {
        (cls_.def_static(name, std::forward<Overloads>(overloads)), ...);
        const std::string full = java_name_ + "." + name;
        cls_.def_static(name, [full](const pybind11::args &args, const pybind11::kwargs &kwargs) {
            no_overload(full, args, kwargs);
        });
        return *this;
    }

    // Python protocol methods (__repr__, __len__, ...): no catch-all.
    template <class F>
    EngineClass &special(const char *name, F &&f) {
        cls_.def(name, std::forward<F>(f));
        return *this;
    }

    // Registers the class under the engine root ("forecasting.models.Vosterin").
    EngineClass &registered_as(const std::string &name) {
        registry().add_engine(name, cls_);
        return *this;
    }

    pybind11::class_<Type, Options...> &cls() { return cls_; }

  private:
    pybind11::class_<Type, Options...> cls_;
    std::string java_name_;
};

}  // namespace tse::gateway

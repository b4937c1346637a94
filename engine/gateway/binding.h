// engine/gateway/binding.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>

#include "convert.h"
#include "registry.h"

namespace tse::gateway {

// A method's Python name and the line that binds it, taken where the name is written: an
// editor's "go to definition" on a stub entry, and help(), lead to that line.
struct MethodName {
    // Implicit: every binding writes the name as a bare string.
    MethodName(const char *name, Site site = Site::here()) : text(name), where(site) {}
    const char *text;
    Site where;
};

// A bound engine class whose Java-style methods are each named once: `method` binds the given
// overloads and then the catch-all that raises EngineError naming `<java name>.<method>` and
// the argument types received, so no method can be left without it. The class and each of
// its methods record the file and line that bind them (Registry::sites).
template <class Type, class... Options>
class EngineClass {
  public:
    // `java_name` is the class name the catch-all errors show.
    EngineClass(pybind11::module_ &m, const char *python_name, std::string java_name,
                Site site = Site::here())
        : cls_(m, python_name, doc_of(site).c_str()),
          python_name_(python_name),
          java_name_(std::move(java_name)),
          site_(site) {
        registry().add_site(python_name_, site);
    }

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
    EngineClass &method(MethodName name, Overloads &&...overloads) {
        (cls_.def(name.text, std::forward<Overloads>(overloads)), ...);
        const std::string full = java_name_ + "." + name.text;
        cls_.def(
            name.text,
            [full](pybind11::handle, const pybind11::args &args, const pybind11::kwargs &kwargs) {
                no_overload(full, args, kwargs);
            },
            noted(name).c_str());
        return *this;
    }

    template <class... Overloads>
    EngineClass &static_method(MethodName name, Overloads &&...overloads) {
        (cls_.def_static(name.text, std::forward<Overloads>(overloads)), ...);
        const std::string full = java_name_ + "." + name.text;
        cls_.def_static(
            name.text,
            [full](const pybind11::args &args, const pybind11::kwargs &kwargs) {
                no_overload(full, args, kwargs);
            },
            noted(name).c_str());
        return *this;
    }

    // Python protocol methods (__repr__, __len__, a mapping's get, ...): no catch-all.
    template <class F, class... Extra>
    EngineClass &special(MethodName name, F &&f, const Extra &...extra) {
        cls_.def(name.text, std::forward<F>(f), extra..., noted(name).c_str());
        return *this;
    }

    // `equals`, `__eq__` and `__hash__` from the type's own equality and hash: another object
    // of the type compares by `equal`, anything else is unequal.
    template <class Equal, class Hash>
    EngineClass &equality(Equal equal, Hash hash, Site site = Site::here()) {
        auto same = [equal](const Type &self, pybind11::handle other) {
            const Type *that = bound<Type>(other);
            return that != nullptr && (self.*equal)(*that);
        };
        method({"equals", site}, same);
        special({"__eq__", site}, same);
        return special({"__hash__", site}, hash);
    }

    // The class's docstring: `text`, then where it is bound.
    EngineClass &described(const std::string &text) {
        cls_.attr("__doc__") = text + " " + doc_of(site_);
        return *this;
    }

    // A class attribute ("Undefined", "NaN").
    EngineClass &constant(const char *name, pybind11::object value) {
        cls_.attr(name) = std::move(value);
        return *this;
    }

    // Registers the class under the engine root ("forecasting.models.Vosterin").
    EngineClass &registered_as(const std::string &name) {
        registry().add_engine(name, cls_);
        return *this;
    }

    // Registers the class under a Java platform name ("java.time.Duration").
    EngineClass &registered_as_java(const std::string &full_name) {
        registry().add(full_name, cls_);
        return *this;
    }

  private:
    static std::string doc_of(const Site &site) { return "Bound at " + site.text() + "."; }

    std::string noted(const MethodName &name) {
        registry().add_site(python_name_ + "." + name.text, name.where);
        return doc_of(name.where);
    }

    pybind11::class_<Type, Options...> cls_;
    std::string python_name_;
    std::string java_name_;
    Site site_;
};

}  // namespace tse::gateway

// engine/gateway/registry.h
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <string>

namespace tse::gateway {

// Java-style dotted names of the bound classes; the context builds its _jvm view from them.
class Registry {
  public:
    // The engine's package root, and its alias spelling. Written here only: the module
    // exports both, and the Python view reads them from it.
    static constexpr const char *kCanonicalRoot = "com.qelmar.dovrane.time_series";
    static constexpr const char *kAliasRoot = "com.qelmar.dovrane.tidelane";

    // Adds `name` under the engine root ("forecasting.models.Vosterin"), in both spellings.
    void add_engine(const std::string &name, pybind11::object bound);
    // Adds a fully dotted name outside the engine root ("java.time.Duration").
    void add(const std::string &name, pybind11::object bound);
    pybind11::dict as_dict() const;

  private:
    // Every name is added once: a second binding under a taken name is an error.
    void insert(const std::string &name, pybind11::object bound);

    std::map<std::string, pybind11::object> entries_;
};

Registry &registry();

}  // namespace tse::gateway

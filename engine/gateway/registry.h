// engine/gateway/registry.h
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <string>

namespace tse::gateway {

// Java-style dotted names of the bound classes; the context builds its _jvm view from them.
class Registry {
  public:
    static constexpr const char *kCanonicalRoot = "com.qelmar.dovrane.time_series";
    static constexpr const char *kAliasRoot = "com.qelmar.dovrane.tidelane";

    // Adds `name` (canonical spelling) and, under the engine root, its alias spelling.
    void add(const std::string &name, pybind11::object bound);
    pybind11::dict as_dict() const;

  private:
    std::map<std::string, pybind11::object> entries_;
};

Registry &registry();

}  // namespace tse::gateway

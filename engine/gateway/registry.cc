// engine/gateway/registry.cc
#include "registry.h"

#include <string_view>

namespace py = pybind11;

namespace tse::gateway {

void Registry::add(const std::string &name, py::object bound) {
    entries_[name] = bound;
    const std::string_view canonical(kCanonicalRoot);
    if (name.compare(0, canonical.size(), canonical) == 0) {
        entries_[std::string(kAliasRoot) + name.substr(canonical.size())] = bound;
    }
}

py::dict Registry::as_dict() const {
    py::dict out;
    for (const auto &[name, bound] : entries_) out[py::str(name)] = bound;
    return out;
}

Registry &registry() {
    // Filled once while the module initialises; read only afterwards. Leaked on purpose:
    // it holds Python objects that must not be released after the interpreter finalises.
    static Registry *instance = new Registry();
    return *instance;
}

}  // namespace tse::gateway

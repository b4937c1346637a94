// engine/gateway/registry.cc
#include "registry.h"

#include "tse/core/error.h"

namespace py = pybind11;

namespace tse::gateway {

// Holds two tables, the dotted names of bound classes and the place where each binding is made,
// and hands both to Python as new dicts. Names reach the first table through insert, which fails
// on one already taken; sites are added with a plain emplace, so there the first entry for a name
// stays. All callers share the one instance that registry() returns.
void Registry::insert(const std::string &name, py::object bound) {
    if (!entries_.emplace(name, bound).second)
        fail(ErrorKind::IllegalState, "the engine name ", name, " is registered twice");
}

void Registry::add_engine(const std::string &name, py::object bound) {
    insert(std::string(kCanonicalRoot) + "." + name, bound);
    insert(std::string(kAliasRoot) + "." + name, bound);
}

void Registry::add(const std::string &name, py::object bound) {
    const std::string canonical(kCanonicalRoot), alias(kAliasRoot);
    // The dot is part of the comparison, so a name is refused when it is a root or lies below one,
    // while a longer package name that merely begins with the same letters passes.
    for (const std::string &root : {canonical, alias}) {
        if (name == root || name.compare(0, root.size() + 1, root + ".") == 0)
            fail(ErrorKind::IllegalState, "the engine name ", name, " must be added by add_engine");
    }
    insert(name, bound);
}

py::dict Registry::as_dict() const {
    py::dict out;
    for (const auto &[name, bound] : entries_) out[py::str(name)] = bound;
    return out;
}

void Registry::add_site(const std::string &name, const Site &site) {
    sites_.emplace(name, site.text());
}

py::dict Registry::sites() const {
    py::dict out;
    for (const auto &[name, site] : sites_) out[py::str(name)] = site;
    return out;
}

Registry &registry() {
    // Filled once while the module initialises; read only afterwards. Leaked on purpose:
    // it holds Python objects that must not be released after the interpreter finalises.
    static Registry *instance = new Registry();
    return *instance;
}

}  // namespace tse::gateway

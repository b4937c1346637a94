// engine/gateway/registry.h
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <string>

namespace tse::gateway {

// The file and line of a binding, taken from the caller by default arguments. The build maps
// the checkout's path away, so files read "engine/gateway/bind_series.cc".
struct Site {
    static Site here(const char *file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {file, line};
    }
    std::string text() const { return std::string(file) + ":" + std::to_string(line); }
    // "<doc>\n\nBound at <file>:<line>.", or only where it is bound without a doc: the
    // generated type stubs repeat it, so that an editor leads from a Python call to the line.
    std::string described(const char *doc) const {
        const std::string where = "Bound at " + text() + ".";
        return doc ? std::string(doc) + "\n\n" + where : where;
    }

    const char *file;
    int line;
};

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

    // Where each bound class ("TimeSeries") and method ("TimeSeries.map") is bound.
    void add_site(const std::string &name, const Site &site);
    pybind11::dict sites() const;

  private:
    // Every name is added once: a second binding under a taken name is an error.
    void insert(const std::string &name, pybind11::object bound);

    std::map<std::string, pybind11::object> entries_;
    std::map<std::string, std::string> sites_;
};

Registry &registry();

}  // namespace tse::gateway

// engine/gateway/python_object.h
#pragma once

#include <pybind11/pybind11.h>

#include "tse/core/value.h"

namespace tse::gateway {

// A Python object carried through the engine as an opaque value. It holds a counted reference
// and takes the GIL whenever it touches the object, so engine threads may copy, compare and
// drop it freely.
class PythonObject final : public OpaqueValue {
  public:
    // With the GIL held.
    explicit PythonObject(pybind11::handle object);
    // Takes the GIL; skips the release once the interpreter exits.
    ~PythonObject() override;
    PythonObject(const PythonObject &) = delete;
    PythonObject &operator=(const PythonObject &) = delete;

    // With the GIL held.
    pybind11::object object() const;

    // Python ==, under the GIL; a comparison that raises is "not equal".
    bool equals(const OpaqueValue &other) const override;
    // Python hash, under the GIL; an unhashable object answers one fixed number.
    std::size_t hash() const override;
    // Python repr, under the GIL; a repr that raises gives "<object>".
    std::string repr() const override;

  private:
    PyObject *object_;
};

}  // namespace tse::gateway

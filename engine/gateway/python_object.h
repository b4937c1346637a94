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

    // Python's ==, hash and repr, under the GIL. What they raise (RecursionError,
    // KeyboardInterrupt, anything) is thrown as py::error_already_set, for the caller to get
    // unchanged. An object of an unhashable type answers one fixed hash.
    bool equals(const OpaqueValue &other) const override;
    std::size_t hash() const override;
    std::string repr() const override;

  private:
    PyObject *object_;
};

}  // namespace tse::gateway

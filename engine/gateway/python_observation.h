// engine/gateway/python_observation.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <utility>

#include "tse/collections/collection.h"

namespace tse::gateway {

// The storage of the Python `Observation` class, its base: the context, tick, value and
// cached engine form sit in C fields, so that making one costs one allocation and the
// gateway reads them without attribute look-ups.
struct ObservationFields {
    PyObject_HEAD PyObject *tsc;
    PyObject *tick;
    PyObject *value;
    PyObject *engine;  // the engine observation once made, or None
};

// Replaces one of the fields of `fields` with `value`, as an assignment from Python would.
void set_field(ObservationFields &fields, PyObject *&field, PyObject *value);

// The fields of `item`, an instance of the storage class or of a subclass; else nullptr.
ObservationFields *observation_fields(PyObject *item);

// Whether instances of `type` keep their fields as ObservationFields.
bool observation_fields_type(PyTypeObject *type);

// Sets `tick` to the tick of `fields` when it is an int in the 64-bit range.
bool plain_tick(const ObservationFields &fields, long long &tick);

// The tick and value of `fields` when its tick is an int and its value plain (None, a bool, an
// int, a float or a text); nothing for any other, whose engine form is for its class to make.
std::optional<std::pair<long long, Value>> plain_parts(const ObservationFields &fields);

// The bound Python object of an engine observation.
pybind11::object bound_observation(std::shared_ptr<collections::Observation> observation);

// Adds the storage class to the module as `ObservationFields`.
void bind_python_observation(pybind11::module_ &m);

}  // namespace tse::gateway

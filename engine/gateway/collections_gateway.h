// engine/gateway/collections_gateway.h
// Implemented in bind_collections.cc, and bind_series.cc (interpolator_of).
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

#include "tse/collections/collection.h"
#include "tse/collections/interpolator.h"
#include "tse/core/time.h"

namespace tse::gateway {

// Helpers shared by the bindings of collections, series and multi-series.

// The observation at `i`, or None.
pybind11::object observation_or_none(const collections::ObservationCollection &c,
                                     std::optional<std::size_t> i);
// A TRS argument; None gives null, anything else but a TRS is refused naming `what`.
std::shared_ptr<const TRS> trs_or_null(pybind11::handle value, const std::string &what);
// An engine interpolator, or a Python one behind an adapter of role interpolator.
std::shared_ptr<collections::Interpolator> interpolator_of(pybind11::handle value,
                                                           const std::string &what);
// (ticks as an int64 array, values as a float64 array for a double column, else a JavaList).
pybind11::tuple column_arrays(const collections::ObservationCollection &c);

}  // namespace tse::gateway

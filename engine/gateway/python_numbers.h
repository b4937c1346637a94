// engine/gateway/python_numbers.h
// Python objects for unboxed engine numbers, made without pybind11's per-call dispatch.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>

namespace tse::gateway {

// A new Python list of the numbers, as floats or ints. Equal neighbours share one object: runs
// of one number (a curve capped at 1, a constant stretch) are common, and objects cost most.
pybind11::list python_numbers(const double *numbers, std::size_t size);
pybind11::list python_numbers(const long long *numbers, std::size_t size);

// An iterator giving the same objects one by one; `owner` holds the numbers and is kept alive
// while the iterator lives. A plain CPython iterator: a bound class would spend many times the
// cost of the number on each call's dispatch.
pybind11::object number_iterator(pybind11::handle owner, const double *numbers, std::size_t size);
pybind11::object number_iterator(pybind11::handle owner, const long long *numbers,
                                 std::size_t size);

}  // namespace tse::gateway

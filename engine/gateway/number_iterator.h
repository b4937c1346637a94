// engine/gateway/number_iterator.h
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>

namespace tse::gateway {

// An iterator giving each of `size` numbers at `numbers` as a Python float or int; `owner` holds
// the numbers and is kept alive while the iterator lives. A plain CPython iterator: a bound
// class would spend many times the cost of the number on each call's dispatch.
pybind11::object number_iterator(pybind11::handle owner, const double *numbers, std::size_t size);
pybind11::object number_iterator(pybind11::handle owner, const long long *numbers,
                                 std::size_t size);

}  // namespace tse::gateway

// engine/gateway/ml_gateway.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "tse/core/value.h"
#include "values.h"

namespace tse::gateway {

// Helpers shared by the matrix-profile and clustering bindings.

// An engine list of numbers as doubles (null as NaN); anything else is refused naming `what`.
std::vector<double> doubles_of(pybind11::handle list, const std::string &what);
// An engine list of integral numbers as longs (integral doubles up to 9e15).
std::vector<long long> longs_of(pybind11::handle list, const std::string &what);

template <class T>
std::shared_ptr<JavaList> java_list_of(const std::vector<T> &items) {
    List out;
    out.reserve(items.size());
    for (const T &item : items) out.emplace_back(item);
    return std::make_shared<JavaList>(std::make_shared<const List>(std::move(out)));
}

}  // namespace tse::gateway

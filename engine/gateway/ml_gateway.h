// engine/gateway/ml_gateway.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "convert.h"
#include "tse/core/value.h"
#include "values.h"

namespace tse::gateway {

// Helpers shared by the matrix-profile and clustering bindings.

// An engine list of numbers as doubles (null as NaN); anything else is refused naming `what`.
std::vector<double> doubles_of(pybind11::handle list, const std::string &what);
// An engine list of integral numbers as longs (integral doubles up to 9e15).
std::vector<long long> longs_of(pybind11::handle list, const std::string &what);
// `use(longs)` with the longs of the list: its own array when it holds longs unboxed (the list
// outlives the call), else those of longs_of.
template <class Use>
auto with_longs(pybind11::handle list, const std::string &what, Use use) {
    if (const auto *held = bound<JavaList>(list))
        if (const auto *numbers = held->longs()) return use(*numbers);
    return use(longs_of(list, what));
}

template <class T>
std::shared_ptr<JavaList> java_list_of(const std::vector<T> &items) {
    List out;
    out.reserve(items.size());
    for (const T &item : items) out.emplace_back(item);
    return std::make_shared<JavaList>(std::make_shared<const List>(std::move(out)));
}

}  // namespace tse::gateway

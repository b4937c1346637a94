// engine/gateway/values.h
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "tse/core/value.h"

namespace tse::gateway {

// The engine's native array of doubles (`new_array(double, n)`), set element by element.
class DoubleArray final : public Object {
  public:
    explicit DoubleArray(std::vector<double> values) : values_(std::move(values)) {}
    std::vector<double> &values() { return values_; }
    const std::vector<double> &values() const { return values_; }

  private:
    std::vector<double> values_;
};

// An engine list as Python sees it (sequence protocol plus Java's size/get). Its elements are
// engine values, converted to Python as they are read. A list of numbers all of one kind (longs
// or doubles) is kept unboxed, and boxed into engine values once, when they are first asked for:
// such lists are most of the traffic, and most are read only as numbers.
class JavaList {
  public:
    explicit JavaList(std::shared_ptr<const List> items) : boxed_(std::move(items)) {}
    explicit JavaList(std::vector<double> numbers) : numbers_(std::move(numbers)) {}
    explicit JavaList(std::vector<long long> numbers) : numbers_(std::move(numbers)) {}

    std::size_t size() const;
    const List &items() const { return *shared(); }
    const std::shared_ptr<const List> &shared() const;
    // The unboxed numbers of a list kept so; null otherwise.
    const std::vector<double> *doubles() const {
        return std::get_if<std::vector<double>>(&numbers_);
    }
    const std::vector<long long> *longs() const {
        return std::get_if<std::vector<long long>>(&numbers_);
    }

  private:
    std::variant<std::monostate, std::vector<double>, std::vector<long long>> numbers_;
    mutable std::once_flag boxing_;
    mutable std::shared_ptr<const List> boxed_;
};

// An engine record as Python sees it (mapping protocol plus Java's size/get/containsKey).
class JavaMap {
  public:
    explicit JavaMap(std::shared_ptr<const Record> record) : record_(std::move(record)) {}
    const Record &record() const { return *record_; }
    const std::shared_ptr<const Record> &shared() const { return record_; }

  private:
    std::shared_ptr<const Record> record_;
};

}  // namespace tse::gateway

// engine/gateway/values.h
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <utility>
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
// engine values, converted to Python as they are read.
class JavaList {
  public:
    explicit JavaList(std::shared_ptr<const List> items) : items_(std::move(items)) {}
    const List &items() const { return *items_; }
    const std::shared_ptr<const List> &shared() const { return items_; }

  private:
    std::shared_ptr<const List> items_;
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

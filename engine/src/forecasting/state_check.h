// engine/src/forecasting/state_check.h
// Checks of the fields of a model text as it is loaded: a refusal is a Format error naming
// the state, the field and the value it holds.
#pragma once

#include <cmath>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse::forecasting::detail {

// A bound for counters and steps that no model reaches (2^62 updates): a text may not bring
// one close enough to overflow.
constexpr long long kMaxCounter = 1LL << 62;

// Refuses `value` of `field` unless `ok`, saying the rule it breaks.
template <class T>
void check_field(bool ok, std::string_view what, std::string_view field, T value,
                 std::string_view rule) {
    if (ok) return;
    if constexpr (std::is_same_v<T, bool>) {
        fail(ErrorKind::Format, what, ": ", field, "=", value ? "true" : "false", " ", rule);
    } else if constexpr (std::is_floating_point_v<T>) {
        fail(ErrorKind::Format, what, ": ", field, "=", format_double(value), " ", rule);
    } else {
        fail(ErrorKind::Format, what, ": ", field, "=", value, " ", rule);
    }
}

// Refuses a field whose values are not all finite.
inline void check_finite(const std::vector<double> &values, std::string_view what,
                         std::string_view field) {
    for (double v : values) check_field(std::isfinite(v), what, field, v, "must be finite");
}

// Refuses a list field whose length is not `size`.
inline void check_size(std::size_t actual, std::size_t size, std::string_view what,
                       std::string_view field) {
    if (actual != size) {
        fail(ErrorKind::Format, what, ": ", field, " holds ", actual, " values where ", size,
             " belong");
    }
}

}  // namespace tse::forecasting::detail

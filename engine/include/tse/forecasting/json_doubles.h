// engine/include/tse/forecasting/json_doubles.h
// Doubles in model texts: finite values as JSON numbers (written shortest round-trip, so
// they read back bit-identical), non-finite ones as the texts "nan", "inf", "-inf".
#pragma once

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse::forecasting {

inline nlohmann::json doubles_to_json(double x) {
    if (std::isfinite(x)) return x;
    return format_double(x);
}

inline nlohmann::json doubles_to_json(const std::vector<double> &xs) {
    nlohmann::json out = nlohmann::json::array();
    for (double x : xs) out.push_back(doubles_to_json(x));
    return out;
}

inline double double_from_json(const nlohmann::json &j) {
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return parse_double(j.get<std::string>());
    fail(ErrorKind::Format, "model text: expected a number, got ", j.dump());
}

inline std::vector<double> doubles_from_json(const nlohmann::json &j) {
    if (!j.is_array()) fail(ErrorKind::Format, "model text: expected a list, got ", j.dump());
    std::vector<double> out;
    out.reserve(j.size());
    for (const auto &x : j) out.push_back(double_from_json(x));
    return out;
}

}  // namespace tse::forecasting

// engine/include/tse/forecasting/config.h
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tse/core/json_io.h"

namespace tse::forecasting {

// Readers of algorithm settings. `owner` names the factory in messages, e.g. "hws".
// Counts accept integers, booleans and integral doubles; anything else throws IllegalArgument
// naming the setting and the value. A missing or null setting gives the default.
long long config_count(const Json &config, std::string_view key, long long fallback,
                       std::string_view owner);
std::optional<long long> config_optional_count(const Json &config, std::string_view key,
                                               std::string_view owner);
bool config_flag(const Json &config, std::string_view key, bool fallback, std::string_view owner);
double config_number(const Json &config, std::string_view key, double fallback,
                     std::string_view owner);
std::string config_text(const Json &config, std::string_view key, const std::string &fallback,
                        std::string_view owner);

// Refuses any key outside `accepted`, listing the accepted ones.
void config_check_keys(const Json &config, const std::vector<std::string> &accepted,
                       std::string_view owner);

}  // namespace tse::forecasting

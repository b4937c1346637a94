// engine/src/forecasting/describe_text.h
// Short number texts for the one-line model descriptions.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tse::forecasting::detail {

inline std::string short_number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

inline std::string short_list(const std::vector<double> &xs) {
    std::string out = "[";
    for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? "," : "") + short_number(xs[i]);
    return out + "]";
}

}  // namespace tse::forecasting::detail

// engine/src/collections/json_written_doubles.cc
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tse/collections/dataframe_json.h"

namespace tse::collections {

namespace {

constexpr unsigned long long kScale = 1000000000000000ULL;  // 15 decimals

// A text read as the JSON reader reads numbers; nothing when it overflows or is subnormal.
std::optional<double> read_back(const char *text) {
    const double d = std::strtod(text, nullptr);
    if (!std::isfinite(d) || (d != 0.0 && std::fabs(d) < std::numeric_limits<double>::min()))
        return std::nullopt;
    return d;
}

std::optional<double> written(double v) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::quiet_NaN();
    const bool negative = v < 0;  // -0.0 is written "0.0"
    const double a = negative ? -v : v;
    char text[64];
    if (a > 1e16 - 1 || (a != 0.0 && a < 1e-15)) {
        std::snprintf(text, sizeof text, "%.15g", v);
        return read_back(text);
    }
    // The fixed form: whole part, then the fraction scaled and rounded as the writer does it.
    unsigned long long whole = static_cast<unsigned long long>(a);
    const double scaled = (a - static_cast<double>(whole)) * static_cast<double>(kScale);
    unsigned long long fraction = static_cast<unsigned long long>(scaled);
    const double rest = scaled - static_cast<double>(fraction);
    if (rest > 0.5 || (rest == 0.5 && (fraction == 0 || fraction % 2 == 1))) {  // the writer's ties
        if (++fraction >= kScale) {
            fraction = 0;
            ++whole;
        }
    }
    double out;
    const unsigned __int128 digits = static_cast<unsigned __int128>(whole) * kScale + fraction;
    if (digits <= (static_cast<unsigned __int128>(1) << 53)) {
        // Both operands exact, so the division rounds as reading the decimal text does.
        out = static_cast<double>(static_cast<unsigned long long>(digits)) /
              static_cast<double>(kScale);
    } else {
        std::snprintf(text, sizeof text, "%llu.%015llu", whole, fraction);
        const auto read = read_back(text);
        if (!read) return std::nullopt;
        out = *read;
    }
    return negative ? -out : out;
}

}  // namespace

std::optional<std::vector<double>> json_written_doubles(const char *first, std::size_t n,
                                                        std::ptrdiff_t stride) {
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v;
        std::memcpy(&v, first + static_cast<std::ptrdiff_t>(i) * stride, sizeof v);
        const auto w = written(v);
        if (!w) return std::nullopt;
        out[i] = *w;
    }
    return out;
}

}  // namespace tse::collections

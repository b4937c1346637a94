// engine/include/tse/core/tick_offset.h
#pragma once

namespace tse {

// to - from as a double: subtracted exactly, then rounded once. Turning the ticks into doubles
// first loses whole ticks beyond 2^53 (doubles near epoch nanoseconds are 256 apart).
inline double tick_offset(long long to, long long from) {
    // The difference needs 65 bits: its magnitude fits an unsigned long.
    const auto a = static_cast<unsigned long long>(to);
    const auto b = static_cast<unsigned long long>(from);
    return to >= from ? static_cast<double>(a - b) : -static_cast<double>(b - a);
}

}  // namespace tse

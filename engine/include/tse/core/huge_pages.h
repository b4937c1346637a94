// engine/include/tse/core/huge_pages.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse {

// Asks the system to back a large array that is about to be written with huge pages, as numpy
// does for its arrays: filling it then takes one page fault per 2 MiB instead of one per 4 KiB,
// and those faults are most of the cost of filling a fresh array of millions of values. A hint
// only: no effect on arrays under 4 MiB or where the system has no such pages.
void prefer_huge_pages(void *data, std::size_t bytes);

// n value-initialised values in storage that prefers huge pages.
template <class T>
std::vector<T> large_vector(std::size_t n) {
    std::vector<T> out;
    out.reserve(n);
    prefer_huge_pages(out.data(), n * sizeof(T));
    out.resize(n);
    return out;
}

}  // namespace tse

// engine/include/tse/curation/number_windows.h
#pragma once

#include <cstddef>

#include "tse/collections/collection.h"
#include "tse/curation/curation.h"

namespace tse::curation {

// Appends the values [lo, hi) of `column` to `windows` as one more window, as numpy would read
// the window's JSON array back: longs alone as integers, longs and doubles together as
// doubles, lists of numbers as rows, an empty window as doubles. Answers false, leaving
// `windows` unusable, when a value is no number or row of numbers, the rows differ in length,
// or the window's type or row length differs from the windows before it.
bool add_window(NumberWindows &windows, const collections::ValueColumn &column, std::size_t lo,
                std::size_t hi);

}  // namespace tse::curation

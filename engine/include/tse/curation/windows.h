// engine/include/tse/curation/windows.h
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/curation/curation.h"

namespace tse::curation {

// An anchor point: the tick its segment is cut around, and whether the anchor held there.
struct Anchor {
    long long tick;
    bool positive;
};

// The anchor points of one key whose segments lie inside the data's span, in tick order.
// Training: every label observation, positive where the anchor holds. Prediction: the label
// observations where it holds, or with no anchor every distinct data tick.
std::vector<Anchor> anchor_points(const collections::ObservationCollection &data,
                                  const collections::ObservationCollection &labels,
                                  Predicate *anchor, long long left, long long right, Form form);

// Keeps, in tick order, each segment that does not meet one kept before it.
std::vector<Anchor> without_overlaps(const std::vector<Anchor> &anchors, long long left,
                                     long long right);

// The absolute offsets [start, end] of `range` inside a segment of left + right + 1 ticks;
// refuses ranges outside it, reversed, or with only one end, naming `what`.
std::pair<long long, long long> offsets(const Range &range, long long left, long long right,
                                        const char *what);

// Indices [first, last) of the observations with ticks in [from, to].
std::pair<std::size_t, std::size_t> tick_span(const collections::ObservationCollection &c,
                                              long long from, long long to);

}  // namespace tse::curation

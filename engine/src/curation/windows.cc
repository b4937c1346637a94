// engine/src/curation/windows.cc
#include "tse/curation/windows.h"

#include <algorithm>
#include <limits>

#include "tse/core/cancel.h"
#include "tse/core/error.h"

namespace tse::curation {

using collections::ObservationCollection;
using collections::ValueColumn;

namespace {

using Wide = __int128;

// Both ends are inclusive: with left 3, right 2 and data from 0 to 10, t may run from 3 to 8. The
// 128-bit sums cannot overflow near the limits of long long.
bool fits(long long t, long long left, long long right, long long first, long long last) {
    return Wide(t) - left >= first && Wide(t) + right <= last;
}

}  // namespace

// Prediction without an anchor takes the distinct data ticks, all marked positive. Otherwise the
// anchor is tested on the label values: Training keeps each fitting label point with the outcome
// in its positive flag, and another form keeps only the points where the anchor holds.
std::vector<Anchor> anchor_points(const ObservationCollection &data,
                                  const ObservationCollection &labels, Predicate *anchor,
                                  long long left, long long right, Form form) {
    std::vector<Anchor> out;
    if (data.is_empty()) return out;
    const long long first = data.ticks().front(), last = data.ticks().back();
    if (form == Form::Prediction && !anchor) {
        const auto &ticks = data.ticks();
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            // Equal ticks lie next to each other in tick order, so a look at the previous one is
            // enough to give one anchor per tick.
            if (i > 0 && ticks[i] == ticks[i - 1]) continue;
            if (fits(ticks[i], left, right, first, last)) out.push_back({ticks[i], true});
        }
        return out;
    }
    TSE_CHECK(anchor, "curation: no anchor for the training windows");
    // The label points whose segments fit form one run of ticks. The anchor is asked about a
    // batch of them at a time, so that a foreign one is entered once per batch.
    const Wide from = Wide(first) + left, to = Wide(last) - right;
    // The data is shorter than one segment, as with ticks 0 to 4, left 3 and right 2, where from
    // is 3 and to is 2. Past this test, and with deltas that are not negative, both bounds lie
    // between first and last, so the casts below lose nothing.
    if (from > to) return out;
    const auto [lo, hi] =
        tick_span(labels, static_cast<long long>(from), static_cast<long long>(to));
    constexpr std::size_t kBatch = 4096;
    const ValueColumn &column = labels.values();
    std::vector<Value> values;
    std::vector<char> holds;
    // Training keeps the whole span, so its size is known; for another form it depends on the
    // anchor.
    out.reserve(form == Form::Training ? hi - lo : 0);
    for (std::size_t begin = lo; begin < hi; begin += kBatch) {
        check_cancelled();
        const std::size_t end = std::min(hi, begin + kBatch);
        // The results are read by position within the batch, so those of the previous batch must
        // be gone.
        holds.clear();
        if (column.is_double()) {
            anchor->test_doubles(column.doubles().data() + begin, end - begin, holds);
        } else {
            values.clear();
            for (std::size_t i = begin; i < end; ++i) values.push_back(column.at(i));
            anchor->test_each(values, holds);
        }
        const long long *ticks = labels.ticks().begin();
        for (std::size_t i = begin; i < end; ++i)
            if (form == Form::Training || holds[i - begin])
                out.push_back({ticks[i], holds[i - begin] != 0});
    }
    return out;
}

// Goes through the anchors greedily, which needs them in ascending tick order. A segment must
// start strictly after the last kept one ends: with left 2 and right 3, keeping 10 ends at 13, so
// 15 is dropped and 16 is kept. A dropped anchor does not move kept_end.
std::vector<Anchor> without_overlaps(const std::vector<Anchor> &anchors, long long left,
                                     long long right) {
    std::vector<Anchor> out;
    Wide kept_end = 0;
    for (const Anchor &a : anchors) {
        // Until something is kept, kept_end is only a placeholder, hence the test for an empty
        // result.
        if (!out.empty() && Wide(a.tick) - left <= kept_end) continue;
        out.push_back(a);
        kept_end = Wide(a.tick) + right;
    }
    return out;
}

// Turns an optional range into offsets counted from the start of the segment, not from the anchor.
// With left 3 and right 2, no range gives (0, 5), and the anchor itself sits at offset 3.
std::pair<long long, long long> offsets(const Range &range, long long left, long long right,
                                        const char *what) {
    const long long width = left + right;  // callers check that it fits
    if (!range.start && !range.end) return {0, width};
    if (!range.start || !range.end)
        fail(ErrorKind::IllegalArgument, "curation: ", what,
             " needs both ends, or neither for the whole segment");
    const long long s = *range.start, e = *range.end;
    if (s < 0 || s > e || e > width)
        fail(ErrorKind::IllegalArgument, "curation: ", what, " (", s, ", ", e,
             ") must satisfy 0 <= start <= end <= left_delta + right_delta = ", width);
    return {s, e};
}

// Gives the half-open index range of the ticks from from to to, both included; the ticks must be
// sorted. For ticks 1, 3, 3, 7 and the span 3 to 3 it is (1, 3).
std::pair<std::size_t, std::size_t> tick_span(const ObservationCollection &c, long long from,
                                              long long to) {
    const auto &ticks = c.ticks();
    const auto lo = std::lower_bound(ticks.begin(), ticks.end(), from);
    // Searching on from lo keeps hi from falling below it, so a reversed span comes out empty.
    const auto hi = std::upper_bound(lo, ticks.end(), to);
    return {static_cast<std::size_t>(lo - ticks.begin()),
            static_cast<std::size_t>(hi - ticks.begin())};
}

}  // namespace tse::curation

// engine/src/curation/windows.cc
#include "tse/curation/windows.h"

#include <algorithm>
#include <limits>

#include "tse/core/cancel.h"
#include "tse/core/error.h"

namespace tse::curation {

using collections::ObservationCollection;

namespace {

using Wide = __int128;

bool fits(long long t, long long left, long long right, long long first, long long last) {
    return Wide(t) - left >= first && Wide(t) + right <= last;
}

}  // namespace

std::vector<Anchor> anchor_points(const ObservationCollection &data,
                                  const ObservationCollection &labels, Predicate *anchor,
                                  long long left, long long right, Form form) {
    std::vector<Anchor> out;
    if (data.is_empty()) return out;
    const long long first = data.ticks().front(), last = data.ticks().back();
    if (form == Form::Prediction && !anchor) {
        const auto &ticks = data.ticks();
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            if (i > 0 && ticks[i] == ticks[i - 1]) continue;
            if (fits(ticks[i], left, right, first, last)) out.push_back({ticks[i], true});
        }
        return out;
    }
    TSE_CHECK(anchor, "curation: no anchor for the training windows");
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if ((i & 1023) == 0) check_cancelled();
        const long long t = labels.tick(i);
        if (!fits(t, left, right, first, last)) continue;
        const bool holds = (*anchor)(labels.value(i));
        if (form == Form::Training || holds) out.push_back({t, holds});
    }
    return out;
}

std::vector<Anchor> without_overlaps(const std::vector<Anchor> &anchors, long long left,
                                     long long right) {
    std::vector<Anchor> out;
    Wide kept_end = 0;
    for (const Anchor &a : anchors) {
        if (!out.empty() && Wide(a.tick) - left <= kept_end) continue;
        out.push_back(a);
        kept_end = Wide(a.tick) + right;
    }
    return out;
}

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

std::pair<std::size_t, std::size_t> tick_span(const ObservationCollection &c, long long from,
                                              long long to) {
    const auto &ticks = c.ticks();
    const auto lo = std::lower_bound(ticks.begin(), ticks.end(), from);
    const auto hi = std::upper_bound(lo, ticks.end(), to);
    return {static_cast<std::size_t>(lo - ticks.begin()),
            static_cast<std::size_t>(hi - ticks.begin())};
}

}  // namespace tse::curation

// engine/src/collections/statistics.cc
#include "tse/collections/statistics.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "tse/core/value_text.h"

namespace tse::collections {

namespace {

// Summarises a collection by its most frequent value, its number of distinct values, its first and
// last observations and the gaps between neighbouring ticks. Values are counted in a hash map,
// with a double column keyed by bit patterns and other columns by the values themselves. The
// result is an object that can be rendered as text, and the reducer returns that object as a
// value. An empty collection leaves early with a count of zero and no observations.
struct Tally {
    std::size_t count = 0;
    std::size_t first_seen = 0;
};

// The index of the most frequent key (ties to the first seen) and its count.
template <class Key, class Hash, class KeyOf>
std::pair<std::size_t, std::size_t> tally(std::size_t n, KeyOf key_of, long long &unique) {
    std::unordered_map<Key, Tally, Hash> counts;
    counts.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Only the first occurrence inserts a tally, so first_seen keeps the earliest index and
        // repeats just raise the count.
        auto [it, fresh] = counts.try_emplace(key_of(i), Tally{0, i});
        ++it->second.count;
    }
    unique = static_cast<long long>(counts.size());
    // Map order is unspecified, so ties are settled by first_seen to give a stable answer. For b,
    // a, a, b both counts are 2, and b wins with index 0.
    Tally best{0, 0};
    for (const auto &entry : counts) {
        const Tally &t = entry.second;
        if (t.count > best.count || (t.count == best.count && t.first_seen < best.first_seen))
            best = t;
    }
    return {best.first_seen, best.count};
}

// Doubles keyed by their bits, with every NaN one key and -0.0 the same as 0.0.
std::uint64_t double_key(double d) {
    if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN();
    // -0.0 compares equal to 0.0, so this assignment clears its sign bit before the bits are read.
    if (d == 0.0) d = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

}  // namespace

std::shared_ptr<Statistics> Statistics::describe(const ObservationCollection &c) {
    auto s = std::make_shared<Statistics>();
    const std::size_t n = c.size();
    s->count = static_cast<long long>(n);
    // The mean stays NaN for fewer than two observations, as there is no gap to average.
    s->mean_inter_arrival = std::numeric_limits<double>::quiet_NaN();
    if (n == 0) return s;
    std::pair<std::size_t, std::size_t> best;
    if (c.values().is_double()) {
        const DoubleSpan d = c.values().doubles();
        best = tally<std::uint64_t, std::hash<std::uint64_t>>(
            n, [&](std::size_t i) { return double_key(d[i]); }, s->unique);
    } else {
        best = tally<Value, ValueHash>(
            n, [&](std::size_t i) { return c.value(i); }, s->unique);
    }
    // The value is fetched by index, so the top is shown as it first occurred and not in its
    // normalised key form.
    s->top = c.value(best.first);
    s->frequency = static_cast<long long>(best.second);
    s->first = c.observation(0);
    s->last = c.observation(n - 1);
    s->wrap(*s->first);
    s->wrap(*s->last);
    s->hold(s->top, "describe");
    if (n >= 2) {
        // Gaps are taken without overflow: sorted ticks differ by at most 2^64 - 1.
        std::uint64_t lo = std::numeric_limits<std::uint64_t>::max(), hi = 0;
        for (std::size_t i = 1; i < n; ++i) {
            // Unsigned subtraction wraps to the true distance for ticks in ascending order: -5 and
            // 7 give 12, and even the lowest and highest long long work.
            const std::uint64_t gap =
                static_cast<std::uint64_t>(c.tick(i)) - static_cast<std::uint64_t>(c.tick(i - 1));
            lo = std::min(lo, gap);
            hi = std::max(hi, gap);
        }
        s->min_inter_arrival = lo;
        s->max_inter_arrival = hi;
        const std::uint64_t span =
            static_cast<std::uint64_t>(c.tick(n - 1)) - static_cast<std::uint64_t>(c.tick(0));
        // The gaps add up to last minus first, so no running sum is needed. Ticks 0, 10 and 40
        // give 40 / 2 = 20.
        s->mean_inter_arrival = static_cast<double>(span) / static_cast<double>(n - 1);
    }
    return s;
}

std::string Statistics::text() const {
    const auto observation = [](const std::shared_ptr<Observation> &o) {
        // An empty collection has no first or last observation, and the text then says None.
        return o ? o->text() : std::string("None");
    };
    return "top: " + value_text(top) + "\nunique: " + std::to_string(unique) +
           "\nfrequency: " + std::to_string(frequency) + "\nfirst: " + observation(first) +
           "\nlast: " + observation(last) + "\ncount: " + std::to_string(count) +
           "\nmin inter-arrival-time: " + gap_text(min_inter_arrival) +
           "\nmax inter-arrival-time: " + gap_text(max_inter_arrival) +
           "\nmean inter-arrival-time: " + value_text(Value(mean_inter_arrival));
}

std::string gap_text(const std::optional<std::uint64_t> &gap) {
    // A real gap is unsigned, so -1 cannot be mistaken for one.
    return gap ? std::to_string(*gap) : std::string("-1");
}

Value DescribeReducer::reduce(const ObservationCollection &c) const {
    return Value(std::static_pointer_cast<Object>(Statistics::describe(c)));
}

}  // namespace tse::collections

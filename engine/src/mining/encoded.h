// engine/src/mining/encoded.h
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tse/mining/miners.h"

namespace tse::mining {

using Ids = std::vector<int>;

// The sequences read once, their items numbered in a fixed order (by text, then kind, then
// first appearance) so results do not depend on hashing: for every observation, in one flat
// run over all sequences, the sorted distinct ids of its items (list rule) and its tick.
class EncodedSequences {
  public:
    // Reads ranges of sequences on `threads` threads (0: one per hardware thread); the numbers
    // do not depend on their count.
    EncodedSequences(const Sequences &sequences, unsigned threads);
    // The sequences read one observation at a time by a `SequencesEncoder`.
    explicit EncodedSequences(std::vector<EncodedPart> &parts);

    std::size_t sequences() const { return first_.size() - 1; }
    std::size_t items() const { return items_.size(); }
    // Observations [first(s), first(s + 1)) belong to sequence s.
    std::size_t first(std::size_t s) const { return first_[s]; }
    const int *ids_begin(std::size_t o) const { return ids_.data() + row_[o]; }
    const int *ids_end(std::size_t o) const { return ids_.data() + row_[o + 1]; }
    long long tick(std::size_t o) const { return ticks_[o]; }
    // The same rows for tight loops: observation o's ids are ids()[rows()[o] .. rows()[o + 1]).
    const std::size_t *rows() const { return row_.data(); }
    const int *ids() const { return ids_.data(); }
    ItemSet values(const Ids &ids) const;

  private:
    void join(std::vector<EncodedPart> &parts);

    std::vector<Value> items_;
    std::vector<std::size_t> first_, row_;
    std::vector<int> ids_;
    std::vector<long long> ticks_;
};

// Whether `matched` of `n` sequences reach the share `min_support`.
inline bool frequent(long long matched, std::size_t n, double min_support) {
    return n > 0 && static_cast<double>(matched) / static_cast<double>(n) >= min_support;
}

// The span in ticks of a match from `first_tick` to `last_tick`: subtracted exactly, then
// rounded, as ticks past 2^53 are not all doubles and a span of two longs may pass 2^63.
inline double duration(long long first_tick, long long last_tick) {
    return static_cast<double>(static_cast<__int128>(last_tick) - first_tick);
}

// Which found patterns an answer keeps: every one for a frequent miner; for a discriminatory
// one, those whose lift over the counted sequences reaches `min_lift` (NaN never does). The
// growth applies it as it finds patterns, so that only kept ones are recorded and bounded.
struct Keeping {
    bool by_lift = false;
    double min_lift = 0;
    long long left = 0, right = 0;  // the sequences on each side

    bool operator()(long long matched, long long right_matched) const {
        return !by_lift || lift(matched, left, right_matched, right) >= min_lift;
    }
    // Whether a kept pattern's lift is finite, so that a higher minLift can leave it out.
    bool finite_lift(long long right_matched) const {
        return by_lift && coverage(right_matched, right) > 0.0;
    }
};

// A found pattern: in how many sequences it matched (on the mined side, and on the side only
// counted), and its matches' durations on the mined side.
template <class Shape>
struct Found {
    Shape shape;
    long long matched = 0, right = 0;
    DurationStatistics::Ptr durations;
};

// Support descending, then the pattern's text; stable, so equal keys keep their order.
template <class Shape, class Text>
void order_by_support(std::vector<Found<Shape>> &found, Text text) {
    std::vector<std::string> texts;
    texts.reserve(found.size());
    for (const auto &f : found) texts.push_back(text(f.shape));
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (found[a].matched != found[b].matched) return found[a].matched > found[b].matched;
        return texts[a] < texts[b];
    });
    std::vector<Found<Shape>> sorted;
    sorted.reserve(found.size());
    for (std::size_t i : order) sorted.push_back(std::move(found[i]));
    found = std::move(sorted);
}

}  // namespace tse::mining

// engine/src/mining/matchers.cc
#include "tse/mining/matchers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>
#include <utility>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse::mining {

namespace {

using Positions = std::vector<std::size_t>;

double checked_threshold(double threshold, const char *what) {
    if (!(threshold >= 0.0 && threshold <= 1.0))
        fail(ErrorKind::IllegalArgument, what, ": threshold ", format_double(threshold),
             " must lie in [0, 1]");
    return threshold;
}

// The observation's value, read once per comparison.
struct Observations {
    const ObservationCollection &c;
    ItemsOf how;
    bool holds_all(const ItemSet &items, std::size_t i) const {
        return mining::holds_all(items, c.value(i), how);
    }
};

std::optional<Positions> contiguous(const std::vector<ItemSet> &p, const Observations &obs) {
    const std::size_t n = obs.c.size(), r = p.size();
    for (std::size_t s = 0; s + r <= n; ++s) {
        check_cancelled();
        std::size_t j = 0;
        while (j < r && obs.holds_all(p[j], s + j)) ++j;
        if (j == r) {
            Positions at(r);
            for (j = 0; j < r; ++j) at[j] = s + j;
            return at;
        }
    }
    return std::nullopt;
}

std::optional<Positions> best_window(const std::vector<ItemSet> &p, const Observations &obs,
                                     double threshold) {
    const std::size_t n = obs.c.size(), r = p.size();
    std::optional<Positions> best;
    for (std::size_t s = 0; s + r <= n; ++s) {
        check_cancelled();
        Positions at;
        for (std::size_t j = 0; j < r; ++j)
            if (obs.holds_all(p[j], s + j)) at.push_back(s + j);
        const bool accepted = static_cast<double>(at.size()) >= (1.0 - threshold) * r;
        if (accepted && (!best || at.size() > best->size())) best = std::move(at);
        if (best && best->size() == r) break;
    }
    return best;
}

// Where the observations hold one item set of a pattern, found by a forward scan that goes no
// further than asked: each observation is read at most once per item set, so every greedy
// embedding of a pattern costs a few look-ups instead of a scan.
class Holders {
  public:
    Holders(const ItemSet &items, const Observations &obs, bool partial)
        : items_(items), obs_(obs), partial_(partial) {}

    std::size_t size() const { return items_.size(); }

    // The first position at or after `from` holding every item, or the collection's size.
    std::size_t first_holding(std::size_t from) {
        auto known = std::lower_bound(full_.begin(), full_.end(), from);
        if (known != full_.end()) return *known;
        const std::size_t n = obs_.c.size();
        while (scanned_ < n) {
            const std::size_t i = scanned_++;
            const Value v = obs_.c.value(i);
            bool all;
            if (partial_) {
                cover_.push_back(covered_items(items_, v, obs_.how));
                all = cover_.back() == items_.size();
            } else {
                all = mining::holds_all(items_, v, obs_.how);
            }
            if (all) {
                full_.push_back(i);
                if (i >= from) return i;
            }
        }
        return n;
    }

    // The first position at or after `from` covering the most items, at least one, and how
    // many it covers; or the collection's size and 0.
    std::pair<std::size_t, std::size_t> best_cover(std::size_t from) {
        const std::size_t n = obs_.c.size();
        if (items_.empty()) return {n, 0};
        const std::size_t full = first_holding(from);
        if (full < n) return {full, items_.size()};
        // Nothing after `from` holds them all, so the scan has reached the end.
        if (best_from_.empty()) {
            best_from_.assign(n + 1, n);
            for (std::size_t i = n; i-- > 0;) {
                const std::size_t later = best_from_[i + 1];
                const std::size_t later_cover = later < n ? cover_[later] : 0;
                best_from_[i] = cover_[i] > 0 && cover_[i] >= later_cover ? i : later;
            }
        }
        const std::size_t best = best_from_[from];
        return {best, best < n ? cover_[best] : 0};
    }

  private:
    const ItemSet &items_;
    const Observations &obs_;
    bool partial_;
    std::size_t scanned_ = 0;
    std::vector<std::size_t> full_;       // positions holding every item, ascending
    std::vector<std::size_t> cover_;      // items covered at each scanned position (partial)
    std::vector<std::size_t> best_from_;  // the first best-covering position from each on
};

// Greedy embedding from `start`: each item set takes the first later observation that holds
// it (PS, MS) or, for PM, the one that covers most of its items (the earliest among equals);
// an item set that nothing holds is left unmatched.
struct Embedding {
    Positions at;
    std::size_t matched_sets = 0, covered = 0;
};

Embedding embed(std::vector<Holders> &sets, std::size_t n, std::size_t start,
                MatcherThreshold kind) {
    Embedding e;
    std::size_t next = start;
    for (Holders &holders : sets) {
        std::size_t best, best_cover;
        if (kind == MatcherThreshold::PM) {
            std::tie(best, best_cover) = holders.best_cover(next);
        } else {
            best = holders.first_holding(next);
            best_cover = holders.size();
        }
        if (best == n) {
            if (kind == MatcherThreshold::MS) return {};  // every item set must match
            continue;
        }
        e.at.push_back(best);
        ++e.matched_sets;
        e.covered += best_cover;
        next = best + 1;
    }
    return e;
}

// Every start up to the first position of the embedding from start s gives that same
// embedding (nothing before it was taken), so one embedding per such class of starts is
// tried, and the search ends when an embedding takes nothing.
std::optional<Positions> gapped(const std::vector<ItemSet> &p, const Observations &obs,
                                double threshold, MatcherThreshold kind) {
    const std::size_t r = p.size(), n = obs.c.size();
    std::size_t items = 0;
    std::vector<Holders> sets;
    sets.reserve(r);
    for (const ItemSet &s : p) {
        items += s.size();
        sets.emplace_back(s, obs, kind == MatcherThreshold::PM);
    }
    std::optional<Positions> best;
    std::size_t best_span = 0;
    for (std::size_t s = 0; s < n;) {
        check_cancelled();
        Embedding e = embed(sets, n, s, kind);
        switch (kind) {
            case MatcherThreshold::PS:
                if (static_cast<double>(e.matched_sets) >= (1.0 - threshold) * r) return e.at;
                break;
            case MatcherThreshold::PM:
                if (static_cast<double>(e.covered) >= (1.0 - threshold) * items) return e.at;
                break;
            case MatcherThreshold::MS: {
                if (e.matched_sets != r) break;
                const std::size_t span = e.at.back() - e.at.front() + 1;
                const bool accepted = static_cast<double>(span - r) <= threshold * span;
                if (accepted && (!best || span < best_span)) {
                    best = e.at;
                    best_span = span;
                }
                break;
            }
        }
        if (e.at.empty()) break;
        s = e.at.front() + 1;
    }
    return best;
}

}  // namespace

const char *threshold_name(MatcherThreshold kind) {
    switch (kind) {
        case MatcherThreshold::PS:
            return "PS";
        case MatcherThreshold::PM:
            return "PM";
        case MatcherThreshold::MS:
            return "MS";
    }
    return "?";
}

SequenceMatcher::Ptr SequenceMatcher::seq() {
    return Ptr(new SequenceMatcher(Kind::Seq, 0.0, MatcherThreshold::PS));
}

SequenceMatcher::Ptr SequenceMatcher::sublist(double threshold) {
    return Ptr(new SequenceMatcher(Kind::Sublist, checked_threshold(threshold, "Orvanthes.sublist"),
                                   MatcherThreshold::PS));
}

SequenceMatcher::Ptr SequenceMatcher::subseq(double threshold, MatcherThreshold kind) {
    return Ptr(
        new SequenceMatcher(Kind::Subseq, checked_threshold(threshold, "Orvanthes.subseq"), kind));
}

std::optional<std::vector<std::size_t>> SequenceMatcher::match(
    const ItemSetSequence &pattern, const ObservationCollection &observations, ItemsOf how) const {
    const auto &p = pattern.itemsets();
    if (p.empty()) return Positions{};
    const Observations obs{observations, how};
    switch (kind_) {
        case Kind::Seq:
            return contiguous(p, obs);
        case Kind::Sublist:
            return best_window(p, obs, threshold_);
        case Kind::Subseq:
            return gapped(p, obs, threshold_, threshold_kind_);
    }
    return std::nullopt;
}

ObservationCollection::Ptr SequenceMatcher::matches(const ItemSetSequence &pattern,
                                                    const ObservationCollection &observations,
                                                    ItemsOf how) const {
    auto at = match(pattern, observations, how);
    return at ? observations_at(observations, *at) : nullptr;
}

std::string SequenceMatcher::text() const {
    switch (kind_) {
        case Kind::Seq:
            return "SequenceMatcher(seq)";
        case Kind::Sublist:
            return "SequenceMatcher(sublist, " + format_double(threshold_) + ")";
        case Kind::Subseq:
            return "SequenceMatcher(subseq, " + format_double(threshold_) + ", " +
                   threshold_name(threshold_kind_) + ")";
    }
    return "SequenceMatcher";
}

ItemSetMatcher::ItemSetMatcher(long long max_duration) : max_duration_(max_duration) {
    if (max_duration < 0)
        fail(ErrorKind::IllegalArgument, "ItemSetMatcher: maxDuration ", max_duration,
             " must not be negative");
}

std::optional<std::vector<std::size_t>> ItemSetMatcher::match(
    const ItemSet &items, const ObservationCollection &observations) const {
    if (items.empty()) return Positions{};
    const std::size_t n = observations.size();
    // next[k]: the first holder of item k at or after the current start; each item's scan
    // only moves forward, so every observation is read at most once per item.
    constexpr std::size_t unknown = static_cast<std::size_t>(-1);
    std::vector<std::size_t> next(items.size(), unknown);
    auto holder_from = [&](std::size_t k, std::size_t s) {
        if (next[k] != unknown && next[k] >= s) return next[k];
        std::size_t i = s;
        while (i < n && !holds_item(observations.value(i), items[k], ItemsOf::Lists)) ++i;
        return next[k] = i;
    };
    for (std::size_t s = 0; s < n;) {
        check_cancelled();
        std::size_t first = n, last = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::size_t at = holder_from(k, s);
            if (at == n) return std::nullopt;  // no later window holds item k
            first = std::min(first, at);
            last = std::max(last, at);
        }
        // A window starting before the first holder of any item matches no sooner than one
        // starting at it, so windows start at observations that hold an item.
        if (first > s) {
            s = first;
            continue;
        }
        const long long end = observations.tick(s) > LLONG_MAX - max_duration_
                                  ? LLONG_MAX
                                  : observations.tick(s) + max_duration_;
        const bool inside = max_duration_ == 0 ? last == s : observations.tick(last) <= end;
        if (inside) {
            Positions at(next);
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            return at;
        }
        ++s;
    }
    return std::nullopt;
}

ObservationCollection::Ptr ItemSetMatcher::matches(
    const ItemSet &items, const ObservationCollection &observations) const {
    auto at = match(items, observations);
    return at ? observations_at(observations, *at) : nullptr;
}

std::string ItemSetMatcher::text() const {
    return "ItemSetMatcher(maxDuration=" + std::to_string(max_duration_) + ")";
}

ObservationCollection::Ptr observations_at(const ObservationCollection &observations,
                                           const std::vector<std::size_t> &positions) {
    std::vector<long long> ticks;
    collections::ValueColumn values;
    ticks.reserve(positions.size());
    values.reserve(positions.size());
    for (std::size_t i : positions) {
        ticks.push_back(observations.tick(i));
        values.push_back(observations.value(i));
    }
    return ObservationCollection::sorted(std::move(ticks), std::move(values), observations.trs());
}

}  // namespace tse::mining

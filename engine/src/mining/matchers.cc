// engine/src/mining/matchers.cc
#include "tse/mining/matchers.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

// Greedy embedding from `start`: each item set takes the first later observation that holds
// it (PS, MS) or, for PM, the one that covers most of its items (the earliest among equals);
// an item set that nothing holds is left unmatched.
struct Embedding {
    Positions at;
    std::size_t matched_sets = 0, covered = 0;
};

Embedding embed(const std::vector<ItemSet> &p, const Observations &obs, std::size_t start,
                MatcherThreshold kind) {
    Embedding e;
    std::size_t next = start;
    for (const ItemSet &items : p) {
        std::size_t best = obs.c.size(), best_cover = 0;
        for (std::size_t i = next; i < obs.c.size(); ++i) {
            const std::size_t cover = covered_items(items, obs.c.value(i), obs.how);
            if (kind == MatcherThreshold::PM ? cover > best_cover : cover == items.size()) {
                best = i;
                best_cover = cover;
                if (cover == items.size()) break;
            }
        }
        if (best == obs.c.size()) {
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

std::optional<Positions> gapped(const std::vector<ItemSet> &p, const Observations &obs,
                                double threshold, MatcherThreshold kind) {
    const std::size_t r = p.size();
    std::size_t items = 0;
    for (const ItemSet &s : p) items += s.size();
    std::optional<Positions> best;
    std::size_t best_span = 0;
    for (std::size_t s = 0; s < obs.c.size(); ++s) {
        check_cancelled();
        Embedding e = embed(p, obs, s, kind);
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
                    best = std::move(e.at);
                    best_span = span;
                }
                break;
            }
        }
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
    for (std::size_t s = 0; s < n; ++s) {
        check_cancelled();
        if (covered_items(items, observations.value(s), ItemsOf::Lists) == 0) continue;
        // A window starting before the first holder of any item matches no sooner than one
        // starting at it, so windows start at observations that hold an item.
        const long long end = observations.tick(s) > LLONG_MAX - max_duration_
                                  ? LLONG_MAX
                                  : observations.tick(s) + max_duration_;
        const std::size_t last = max_duration_ == 0 ? s + 1 : n;
        std::vector<std::size_t> first(items.size(), n);
        std::size_t found = 0;
        for (std::size_t i = s; i < last && observations.tick(i) <= end && found < items.size();
             ++i) {
            for (std::size_t k = 0; k < items.size(); ++k) {
                if (first[k] == n && holds_item(observations.value(i), items[k], ItemsOf::Lists)) {
                    first[k] = i;
                    ++found;
                }
            }
        }
        if (found == items.size()) {
            std::sort(first.begin(), first.end());
            first.erase(std::unique(first.begin(), first.end()), first.end());
            return first;
        }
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

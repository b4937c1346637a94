// engine/src/mining/miners.cc
#include "tse/mining/miners.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/value_text.h"

namespace tse::mining {

namespace {

using Ids = std::vector<int>;

void check_settings(double min_support, long long bound, const char *bound_name, long long lowest) {
    if (!(min_support > 0.0 && min_support <= 1.0))
        fail(ErrorKind::IllegalArgument, "mining: minSupport ", min_support, " must lie in (0, 1]");
    if (bound < lowest)
        fail(ErrorKind::IllegalArgument, "mining: ", bound_name, " ", bound, " must be at least ",
             lowest);
}

void check_sequences(const Sequences &sequences) {
    for (const auto &c : sequences)
        if (!c) fail(ErrorKind::IllegalArgument, "mining: a sequence is null");
}

// The distinct items of the sequences (list rule), numbered in a fixed order: by their text,
// then their kind, then first appearance, so results do not depend on hashing.
class ItemIndex {
  public:
    explicit ItemIndex(const Sequences &sequences) {
        std::vector<Value> seen;
        std::unordered_map<Value, int, ValueHash> first;
        auto note = [&](const Value &v) {
            if (first.emplace(v, static_cast<int>(seen.size())).second) seen.push_back(v);
        };
        for (const auto &c : sequences) {
            for (std::size_t i = 0; i < c->size(); ++i) {
                const Value v = c->value(i);
                if (v.kind() == ValueKind::List) {
                    for (const Value &item : v.as_list()) note(item);
                } else {
                    note(v);
                }
            }
        }
        std::vector<std::pair<std::string, int>> order;
        for (std::size_t k = 0; k < seen.size(); ++k) order.emplace_back(value_text(seen[k]), k);
        std::stable_sort(order.begin(), order.end(), [&](const auto &a, const auto &b) {
            if (a.first != b.first) return a.first < b.first;
            return seen[a.second].kind() < seen[b.second].kind();
        });
        for (const auto &[text, k] : order) {
            id_[seen[k]] = static_cast<int>(items_.size());
            items_.push_back(seen[k]);
        }
    }

    std::size_t size() const { return items_.size(); }
    const Value &item(int id) const { return items_[id]; }
    // The sorted distinct ids of the items of one value.
    Ids ids_of(const Value &v) const {
        Ids out;
        if (v.kind() == ValueKind::List) {
            for (const Value &item : v.as_list()) out.push_back(id_.at(item));
        } else {
            out.push_back(id_.at(v));
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }
    ItemSet values(const Ids &ids) const {
        ItemSet out;
        for (int id : ids) out.push_back(items_[id]);
        return out;
    }

  private:
    std::vector<Value> items_;
    std::unordered_map<Value, int, ValueHash> id_;
};

bool frequent(long long matched, std::size_t n, double min_support) {
    return n > 0 && static_cast<double>(matched) / static_cast<double>(n) >= min_support;
}

double duration(const ObservationCollection &c, std::size_t first, std::size_t last) {
    return static_cast<double>(c.tick(last)) - static_cast<double>(c.tick(first));
}

// Support descending, then the pattern's text.
template <class Found, class Text>
void order(std::vector<Found> &found, Text text) {
    std::stable_sort(found.begin(), found.end(), [&](const Found &a, const Found &b) {
        if (a.tally.matched != b.tally.matched) return a.tally.matched > b.tally.matched;
        return text(a) < text(b);
    });
}

struct FoundItemSet {
    ItemSet items;
    Tally tally;
};

std::vector<FoundItemSet> apriori(const Sequences &sequences, double min_support,
                                  long long max_duration) {
    const ItemIndex index(sequences);
    const ItemSetMatcher matcher(max_duration);
    struct Level {
        Ids ids;
        std::vector<std::size_t> where;  // the sequences it matches in
    };
    std::vector<Level> level;
    {
        std::vector<std::vector<std::size_t>> where(index.size());
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            Ids present;
            for (std::size_t i = 0; i < sequences[s]->size(); ++i) {
                Ids ids = index.ids_of(sequences[s]->value(i));
                present.insert(present.end(), ids.begin(), ids.end());
            }
            std::sort(present.begin(), present.end());
            present.erase(std::unique(present.begin(), present.end()), present.end());
            for (int id : present) where[id].push_back(s);
        }
        for (std::size_t id = 0; id < index.size(); ++id)
            if (frequent(static_cast<long long>(where[id].size()), sequences.size(), min_support))
                level.push_back({{static_cast<int>(id)}, where[id]});
    }
    std::vector<FoundItemSet> found;
    while (!level.empty()) {
        std::map<Ids, std::size_t> known;
        for (std::size_t k = 0; k < level.size(); ++k) known[level[k].ids] = k;
        std::vector<Level> next;
        for (const Level &l : level) {
            // The tally of a level's set: its matches and their durations.
            Tally tally{static_cast<long long>(sequences.size()), 0, {}};
            const ItemSet items = index.values(l.ids);
            for (std::size_t s : l.where) {
                auto at = matcher.match(items, *sequences[s]);
                ++tally.matched;
                tally.durations.push_back(duration(*sequences[s], at->front(), at->back()));
            }
            found.push_back({items, std::move(tally)});
        }
        for (std::size_t a = 0; a < level.size(); ++a) {
            for (std::size_t b = a + 1; b < level.size(); ++b) {
                check_cancelled();
                const Ids &x = level[a].ids, &y = level[b].ids;
                if (!std::equal(x.begin(), x.end() - 1, y.begin())) continue;
                Ids joined = x;
                joined.push_back(y.back());
                if (joined[joined.size() - 2] > joined.back())
                    std::swap(joined[joined.size() - 2], joined.back());
                bool subsets_frequent = true;
                for (std::size_t drop = 0; drop + 2 < joined.size() && subsets_frequent; ++drop) {
                    Ids subset = joined;
                    subset.erase(subset.begin() + static_cast<long>(drop));
                    subsets_frequent = known.count(subset) > 0;
                }
                if (!subsets_frequent) continue;
                std::vector<std::size_t> both;
                std::set_intersection(level[a].where.begin(), level[a].where.end(),
                                      level[b].where.begin(), level[b].where.end(),
                                      std::back_inserter(both));
                if (!frequent(static_cast<long long>(both.size()), sequences.size(), min_support))
                    continue;
                const ItemSet items = index.values(joined);
                std::vector<std::size_t> where;
                for (std::size_t s : both)
                    if (matcher.match(items, *sequences[s])) where.push_back(s);
                if (frequent(static_cast<long long>(where.size()), sequences.size(), min_support))
                    next.push_back({std::move(joined), std::move(where)});
            }
        }
        std::sort(next.begin(), next.end(),
                  [](const Level &a, const Level &b) { return a.ids < b.ids; });
        level = std::move(next);
    }
    order(found, [](const FoundItemSet &f) { return value_text(Value(f.items)); });
    return found;
}

struct FoundSequence {
    ItemSetSequence::Ptr sequence;
    Tally tally;
};

// Prefix growth over pseudo-projections: each supporting sequence keeps where the earliest
// embedding of the prefix starts, where its last item set matched, and where the item set
// before that matched. Leftmost embeddings are optimal for containment, so extending them is
// exact.
class PrefixGrowth {
  public:
    PrefixGrowth(const Sequences &sequences, double min_support, long long max_length)
        : sequences_(sequences),
          index_(sequences),
          min_support_(min_support),
          max_length_(max_length) {
        items_.resize(sequences.size());
        std::vector<long long> support(index_.size(), 0);
        for (std::size_t s = 0; s < sequences.size(); ++s) {
            Ids present;
            for (std::size_t i = 0; i < sequences[s]->size(); ++i) {
                items_[s].push_back(index_.ids_of(sequences[s]->value(i)));
                present.insert(present.end(), items_[s].back().begin(), items_[s].back().end());
            }
            std::sort(present.begin(), present.end());
            present.erase(std::unique(present.begin(), present.end()), present.end());
            for (int id : present) ++support[id];
        }
        for (std::size_t id = 0; id < index_.size(); ++id)
            if (frequent(support[id], sequences.size(), min_support)) frequent_items_.push_back(id);
    }

    std::vector<FoundSequence> run() {
        std::vector<Entry> all;
        for (std::size_t s = 0; s < sequences_.size(); ++s) all.push_back({s, -1, -1, -1});
        std::vector<Ids> pattern;
        grow(pattern, all, 0);
        order(found_, [](const FoundSequence &f) { return f.sequence->text(); });
        return std::move(found_);
    }

  private:
    struct Entry {
        std::size_t sequence;
        long start, before, end;  // positions; -1 before the first item set
    };

    long find(std::size_t s, long from, const Ids &needed) const {
        const auto &rows = items_[s];
        for (long p = std::max(from, 0L); p < static_cast<long>(rows.size()); ++p)
            if (std::includes(rows[p].begin(), rows[p].end(), needed.begin(), needed.end()))
                return p;
        return -1;
    }

    void record(const std::vector<Ids> &pattern, const std::vector<Entry> &entries) {
        std::vector<ItemSet> itemsets;
        for (const Ids &ids : pattern) itemsets.push_back(index_.values(ids));
        Tally tally{
            static_cast<long long>(sequences_.size()), static_cast<long long>(entries.size()), {}};
        for (const Entry &e : entries)
            tally.durations.push_back(duration(*sequences_[e.sequence], e.start, e.end));
        found_.push_back(
            {std::make_shared<ItemSetSequence>(std::move(itemsets)), std::move(tally)});
    }

    void grow(std::vector<Ids> &pattern, const std::vector<Entry> &entries, long long length) {
        if (length > 0) record(pattern, entries);
        if (length >= max_length_) return;
        for (int x : frequent_items_) {
            check_cancelled();
            // Item-set extension: x joins the last item set.
            if (!pattern.empty() && x > pattern.back().back()) {
                Ids joined = pattern.back();
                joined.push_back(x);
                std::vector<Entry> projected;
                for (const Entry &e : entries) {
                    const long p = find(e.sequence, e.before + 1, joined);
                    if (p >= 0)
                        projected.push_back(
                            {e.sequence, pattern.size() == 1 ? p : e.start, e.before, p});
                }
                if (frequent(static_cast<long long>(projected.size()), sequences_.size(),
                             min_support_)) {
                    Ids last = pattern.back();
                    pattern.back() = joined;
                    grow(pattern, projected, length + 1);
                    pattern.back() = last;
                }
            }
            // Sequence extension: {x} follows.
            std::vector<Entry> projected;
            for (const Entry &e : entries) {
                const long p = find(e.sequence, e.end + 1, {x});
                if (p >= 0)
                    projected.push_back({e.sequence, pattern.empty() ? p : e.start, e.end, p});
            }
            if (frequent(static_cast<long long>(projected.size()), sequences_.size(),
                         min_support_)) {
                pattern.push_back({x});
                grow(pattern, projected, length + 1);
                pattern.pop_back();
            }
        }
    }

    const Sequences &sequences_;
    ItemIndex index_;
    double min_support_;
    long long max_length_;
    std::vector<std::vector<Ids>> items_;  // per sequence, per observation
    std::vector<int> frequent_items_;
    std::vector<FoundSequence> found_;
};

template <class Found, class Pattern, class Shape>
std::vector<typename Pattern::Ptr> frequent_patterns(std::vector<Found> found, Shape shape) {
    std::vector<typename Pattern::Ptr> out;
    for (auto &f : found) {
        auto stats = std::make_shared<FrequentStatistics>(
            f.tally.size, f.tally.matched, DurationStatistics::of(f.tally.durations));
        out.push_back(
            std::make_shared<Pattern>(shape(f), stats, static_cast<long long>(out.size())));
    }
    return out;
}

template <class Found, class Pattern, class Shape, class TallyRight>
std::vector<typename Pattern::Ptr> discriminatory_patterns(std::vector<Found> found,
                                                           std::size_t right_size, double min_lift,
                                                           Shape shape, TallyRight tally_right) {
    std::vector<typename Pattern::Ptr> out;
    for (auto &f : found) {
        check_cancelled();
        const Tally right = tally_right(f);
        auto stats = std::make_shared<DiscriminatoryStatistics>(
            f.tally.size, f.tally.matched, static_cast<long long>(right_size), right.matched,
            DurationStatistics::of(f.tally.durations));
        if (!(stats->lift() >= min_lift)) continue;
        out.push_back(
            std::make_shared<Pattern>(shape(f), stats, static_cast<long long>(out.size())));
    }
    return out;
}

}  // namespace

Tally tally_itemset(const ItemSet &items, const Sequences &sequences, long long max_duration) {
    const ItemSetMatcher matcher(max_duration);
    Tally t{static_cast<long long>(sequences.size()), 0, {}};
    for (const auto &c : sequences) {
        check_cancelled();
        if (auto at = matcher.match(items, *c)) {
            ++t.matched;
            if (!at->empty()) t.durations.push_back(duration(*c, at->front(), at->back()));
        }
    }
    return t;
}

Tally tally_sequence(const ItemSetSequence &pattern, const Sequences &sequences) {
    const auto matcher = SequenceMatcher::subseq(0.0, MatcherThreshold::PS);
    Tally t{static_cast<long long>(sequences.size()), 0, {}};
    for (const auto &c : sequences) {
        if (auto at = matcher->match(pattern, *c, ItemsOf::Lists)) {
            ++t.matched;
            if (!at->empty()) t.durations.push_back(duration(*c, at->front(), at->back()));
        }
    }
    return t;
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const Sequences &sequences, double min_support,
                                                 long long max_duration) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(sequences);
    auto patterns = frequent_patterns<FoundItemSet, FrequentItemSet>(
        apriori(sequences, min_support, max_duration), [](FoundItemSet &f) { return f.items; });
    MiningSettings settings{min_support, max_duration, 0, 0};
    return std::make_shared<FrequentItemSetModel>(settings, std::move(patterns));
}

DiscriminatoryItemSetModel::Ptr mine_discriminatory_itemsets(const Sequences &left,
                                                             const Sequences &right,
                                                             double min_support,
                                                             long long max_duration,
                                                             double min_lift) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(left);
    check_sequences(right);
    if (std::isnan(min_lift)) fail(ErrorKind::IllegalArgument, "mining: minLift is NaN");
    auto patterns = discriminatory_patterns<FoundItemSet, DiscriminatoryItemSet>(
        apriori(left, min_support, max_duration), right.size(), min_lift,
        [](FoundItemSet &f) { return f.items; },
        [&](const FoundItemSet &f) { return tally_itemset(f.items, right, max_duration); });
    MiningSettings settings{min_support, max_duration, 0, min_lift};
    return std::make_shared<DiscriminatoryItemSetModel>(settings, std::move(patterns));
}

FrequentSequenceModel::Ptr mine_frequent_sequences(const Sequences &sequences, double min_support,
                                                   long long max_length) {
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(sequences);
    auto patterns = frequent_patterns<FoundSequence, FrequentSubSequence>(
        PrefixGrowth(sequences, min_support, max_length).run(),
        [](FoundSequence &f) { return f.sequence; });
    MiningSettings settings{min_support, 0, max_length, 0};
    return std::make_shared<FrequentSequenceModel>(settings, std::move(patterns));
}

DiscriminatorySequenceModel::Ptr mine_discriminatory_sequences(const Sequences &left,
                                                               const Sequences &right,
                                                               double min_support,
                                                               long long max_length,
                                                               double min_lift) {
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(left);
    check_sequences(right);
    if (std::isnan(min_lift)) fail(ErrorKind::IllegalArgument, "mining: minLift is NaN");
    auto patterns = discriminatory_patterns<FoundSequence, DiscriminatorySubSequence>(
        PrefixGrowth(left, min_support, max_length).run(), right.size(), min_lift,
        [](FoundSequence &f) { return f.sequence; },
        [&](const FoundSequence &f) { return tally_sequence(*f.sequence, right); });
    MiningSettings settings{min_support, 0, max_length, min_lift};
    return std::make_shared<DiscriminatorySequenceModel>(settings, std::move(patterns));
}

}  // namespace tse::mining

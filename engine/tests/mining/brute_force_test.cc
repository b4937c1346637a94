// engine/tests/mining/brute_force_test.cc
// The matchers and miners against plain quadratic references written from the rules, on
// small seeded random inputs, and the miners' answers under different thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "../../src/mining/common_bits.h"
#include "tse/collections/collection.h"
#include "tse/collections/multiseries.h"
#include "tse/core/rng.h"
#include "tse/core/value_text.h"
#include "tse/mining/itemset_series.h"
#include "tse/mining/miners.h"
#include "tse/mining/models.h"

namespace tse::mining {
namespace {

using collections::ValueColumn;
using Positions = std::optional<std::vector<std::size_t>>;

// Four letters give 15 non-empty sets, few enough to try them all. random_collection draws
// one-letter observations with a literal 4, so a shorter alphabet would be indexed past its end
// there.
const std::string kAlphabet = "abcd";

Value letter(char c) { return Value(std::string(1, c)); }

// Keeps order and repeats: "aba" becomes three items.
ItemSet items_of(const std::string &letters) {
    ItemSet out;
    for (char c : letters) out.push_back(letter(c));
    return out;
}

// Draws 0 to `most` letters with replacement, so letters may repeat. With `sorted_distinct` the
// repeats are removed after the draw, so the result can be shorter than the drawn length.
std::string random_letters(Rng &rng, std::size_t most, bool sorted_distinct) {
    std::string out;
    const std::size_t n = rng.next() % (most + 1);
    for (std::size_t i = 0; i < n; ++i) out += kAlphabet[rng.next() % kAlphabet.size()];
    if (sorted_distinct) {
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return out;
}

// Observations of 0-2 letters each (a lone letter is sometimes a plain value, not a list), or
// of exactly one letter each, at ticks that step by 0-3 so that ticks repeat.
ObservationCollection::Ptr random_collection(Rng &rng, std::size_t most, bool one_letter = false) {
    const std::size_t n = rng.next() % (most + 1);
    std::vector<long long> ticks;
    std::vector<Value> values;
    long long t = 0;
    for (std::size_t i = 0; i < n; ++i) {
        t += static_cast<long long>(rng.next() % 4);
        ticks.push_back(t);
        const std::string letters =
            one_letter ? std::string(1, kAlphabet[rng.next() % 4]) : random_letters(rng, 2, false);
        // The extra draw happens just for a single letter, so the number of draws depends on the
        // data. No letters at all gives an empty list, not a missing observation.
        values.push_back(letters.size() == 1 && rng.next() % 2 ? letter(letters[0])
                                                               : Value(items_of(letters)));
    }
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(values)));
}

// One to three sets of 0 to 2 letters each, so a pattern may hold empty sets and a set may hold
// one letter twice.
ItemSetSequence random_pattern(Rng &rng) {
    std::vector<ItemSet> sets;
    const std::size_t r = 1 + rng.next() % 3;
    for (std::size_t j = 0; j < r; ++j) sets.push_back(items_of(random_letters(rng, 2, false)));
    return ItemSetSequence(std::move(sets));
}

// ---- References: every start tried, every observation read, as the rules say.

struct Greedy {
    // Positions of the matched sets, strictly ascending; a set that found no place leaves no
    // entry, so this can be shorter than the pattern.
    std::vector<std::size_t> at;
    std::size_t matched = 0, covered = 0;
    // Set under MS alone, where one unmatched set rules out the whole start.
    bool failed = false;
};

// Places the sets in pattern order, each strictly after the one before, reading from `start` to
// the end of the collection. It makes one choice per set and never goes back on it;
// reference_subseq gets its alternatives by trying other starts.
Greedy greedy_from(const std::vector<ItemSet> &p, const ObservationCollection &c, ItemsOf how,
                   std::size_t start, MatcherThreshold kind) {
    Greedy g;
    std::size_t next = start;
    for (const ItemSet &set : p) {
        std::optional<std::size_t> pos;
        std::size_t got = 0;
        for (std::size_t i = next; i < c.size(); ++i) {
            const std::size_t cover = covered_items(set, c.value(i), how);
            // PM looks for the greatest cover over the whole rest, and the strict comparison keeps
            // the earliest on a tie: covers 0, 1, 2, 2 pick the third observation. The other kinds
            // take the first observation that holds the full set, which the `!pos` below ensures.
            const bool better =
                kind == MatcherThreshold::PM ? cover > got : holds_all(set, c.value(i), how);
            if (better && (kind == MatcherThreshold::PM || !pos)) {
                pos = i;
                got = cover;
            }
        }
        if (!pos) {
            // PS and PM skip a set without a place: `next` stays put, so the following set
            // searches the same range.
            if (kind == MatcherThreshold::MS) g.failed = true;
            continue;
        }
        g.at.push_back(*pos);
        ++g.matched;
        g.covered += got;
        next = *pos + 1;
    }
    return g;
}

// Returns the matched positions, or nullopt for no match. An empty vector is a match at no
// position, which is what an empty pattern gives. PS and PM answer with the first start that meets
// the threshold, while MS compares all starts for the shortest span.
Positions reference_subseq(const ItemSetSequence &pattern, const ObservationCollection &c,
                           ItemsOf how, double theta, MatcherThreshold kind) {
    const auto &p = pattern.itemsets();
    if (p.empty()) return std::vector<std::size_t>{};
    const double r = static_cast<double>(p.size());
    const double items = static_cast<double>(pattern.item_count());
    Positions best;
    for (std::size_t s = 0; s < c.size(); ++s) {
        const Greedy g = greedy_from(p, c, how, s, kind);
        // With three sets, theta 0.3 asks for 2.1 matched sets, so all three, and theta 0.5 asks
        // for 1.5, so two. Theta 1.0 asks for none, so the first start answers even with no
        // positions.
        if (kind == MatcherThreshold::PS && g.matched >= (1.0 - theta) * r) return g.at;
        if (kind == MatcherThreshold::PM && g.covered >= (1.0 - theta) * items) return g.at;
        if (kind == MatcherThreshold::MS && !g.failed) {
            // The pattern is not empty and no set failed, so `at` has a front and a back. Two sets
            // at positions 1 and 4 span 4 observations with 2 gaps, which needs a theta of at
            // least 0.5. The strict comparison below keeps the earliest of equally short spans.
            const double span = static_cast<double>(g.at.back() - g.at.front() + 1);
            if (span - r <= theta * span &&
                (!best || g.at.back() - g.at.front() < best->back() - best->front()))
                best = g.at;
        }
    }
    return best;
}

// Opens a window at each observation in turn and looks up the first place of each item inside it.
// The first window that holds all items answers, even if a later one is tighter.
Positions reference_itemset(const ItemSet &items, const ObservationCollection &c, long long d) {
    if (items.empty()) return std::vector<std::size_t>{};
    for (std::size_t s = 0; s < c.size(); ++s) {
        std::vector<std::size_t> first;
        for (const Value &item : items) {
            for (std::size_t i = s; i < c.size(); ++i) {
                // A bound of 0 means the one observation at `s`, not all those sharing its tick:
                // with ticks 5 and 5 a bound of 0 keeps them apart, while a bound of 1 joins them.
                // Ticks ascend, so the first one outside ends the search.
                const bool inside = d == 0 ? i == s : c.tick(i) - c.tick(s) <= d;
                if (!inside) break;
                if (holds_item(c.value(i), item, ItemsOf::Lists)) {
                    first.push_back(i);
                    break;
                }
            }
        }
        // Each item adds at most one position, repeats included, so equal sizes mean that none is
        // missing. Items found together share a position: places 4, 3, 4 become 3, 4.
        if (first.size() == items.size()) {
            std::sort(first.begin(), first.end());
            first.erase(std::unique(first.begin(), first.end()), first.end());
            return first;
        }
    }
    return std::nullopt;
}

TEST(MatchersAgainstReference, GappedMatchesOnRandomInput) {
    const std::vector<MatcherThreshold> kinds = {MatcherThreshold::PS, MatcherThreshold::PM,
                                                 MatcherThreshold::MS};
    // One generator feeds all rounds, so adding or removing a draw in a helper changes every later
    // case of the test.
    Rng rng(7);
    for (int round = 0; round < 300; ++round) {
        const auto c = random_collection(rng, 14);
        const ItemSetSequence p = random_pattern(rng);
        for (ItemsOf how : {ItemsOf::Lists, ItemsOf::Singletons})
            for (MatcherThreshold kind : kinds)
                for (double theta : {0.0, 0.3, 0.5, 1.0})
                    EXPECT_EQ(SequenceMatcher::subseq(theta, kind)->match(p, *c, how),
                              reference_subseq(p, *c, how, theta, kind))
                        << threshold_name(kind) << " " << theta << " " << p.text() << " in "
                        << c->text();
    }
}

TEST(MatchersAgainstReference, ItemSetWindowsOnRandomInput) {
    Rng rng(8);
    for (int round = 0; round < 300; ++round) {
        const auto c = random_collection(rng, 14);
        // Repeated and absent letters included.
        const ItemSet items = items_of(random_letters(rng, 3, false) + (round % 5 ? "" : "z"));
        // Fourteen observations span at most 39 ticks, so 100 already takes in the whole
        // collection. LLONG_MAX has the same answer but would overflow if it were added to a
        // positive tick; the reference subtracts ticks instead.
        for (long long d : {0LL, 1LL, 3LL, 100LL, LLONG_MAX})
            EXPECT_EQ(ItemSetMatcher(d).match(items, *c), reference_itemset(items, *c, d))
                << d << " " << value_text(Value(items)) << " in " << c->text();
    }
}

// ---- Miners against every candidate pattern over the alphabet.

Sequences random_sequences(Rng &rng, std::size_t count, bool one_letter = false) {
    // Each collection has 0 to 6 observations, so some sequences are empty and still count in the
    // support's denominator.
    Sequences out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(random_collection(rng, 6, one_letter));
    return out;
}

std::vector<ItemSet> all_itemsets() {
    std::vector<ItemSet> out;
    // Each mask from 1 to 15 picks its letters by bit: mask 5 gives "ac". Starting at 1 leaves out
    // the empty set, and letters come out in alphabet order.
    for (unsigned mask = 1; mask < (1u << kAlphabet.size()); ++mask) {
        std::string letters;
        for (std::size_t k = 0; k < kAlphabet.size(); ++k)
            if (mask & (1u << k)) letters += kAlphabet[k];
        out.push_back(items_of(letters));
    }
    return out;
}

// Lists the patterns of up to `max_length` items, counted over all their sets. Each step appends
// one set to the patterns of the step before. As a set has at least one item, `max_length` steps
// reach them all: for 2, the first step gives 10 single sets and the second 16 pairs of single
// letters, 26 in all.
std::vector<ItemSetSequence> all_sequences(std::size_t max_length) {
    // The frontier starts with one empty pattern to grow from, which is never added to `all`.
    std::vector<std::vector<ItemSet>> frontier = {{}}, all;
    for (std::size_t step = 0; step < max_length; ++step) {
        std::vector<std::vector<ItemSet>> grown;
        for (const auto &p : frontier) {
            std::size_t used = 0;
            for (const ItemSet &s : p) used += s.size();
            for (const ItemSet &s : all_itemsets()) {
                if (used + s.size() > max_length) continue;
                grown.push_back(p);
                grown.back().push_back(s);
            }
        }
        // The grown patterns are copied into the result before they are moved on as the next
        // frontier.
        all.insert(all.end(), grown.begin(), grown.end());
        frontier = std::move(grown);
    }
    std::vector<ItemSetSequence> out;
    for (auto &p : all) out.emplace_back(std::move(p));
    return out;
}

// One line per kept pattern: text, support, the right side's support, and the durations.
struct Expected {
    std::string text;
    long long matched, right;
    std::string durations;
};

// Counts each candidate on both sides with `match`, filters as a miner would, and writes the lines
// that mined_lines writes for a model. `match` takes an index, so `texts` must be in the order of
// the candidates it looks up.
template <class Match>
std::vector<std::string> reference_lines(const std::vector<std::string> &texts, Match match,
                                         const Sequences &left, const Sequences &right,
                                         double min_support, std::optional<double> min_lift) {
    std::vector<Expected> kept;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        long long matched = 0, on_right = 0;
        std::vector<double> durations;
        for (const auto &c : left) {
            if (auto at = match(k, *c)) {
                ++matched;
                // A match at no position counts towards the support but has no duration.
                if (!at->empty())
                    durations.push_back(static_cast<double>(c->tick(at->back())) -
                                        static_cast<double>(c->tick(at->front())));
            }
        }
        for (const auto &c : right) on_right += match(k, *c) ? 1 : 0;
        // The share is taken over all left sequences: of 14, a support of 0.3 drops 4 (0.286) and
        // keeps 5 (0.357). A share equal to the minimum is kept.
        if (static_cast<double>(matched) / static_cast<double>(left.size()) < min_support) continue;
        if (min_lift) {
            const DiscriminatoryStatistics stats(static_cast<long long>(left.size()), matched,
                                                 static_cast<long long>(right.size()), on_right,
                                                 nullptr);
            // Written as a negated comparison so that a lift that is not a number is dropped too.
            if (!(stats.lift() >= *min_lift)) continue;
        } else {
            // Without a lift the right side is not reported; the 0 agrees with the fixed " 0 " in
            // mined_lines.
            on_right = 0;
        }
        kept.push_back({texts[k], matched, on_right, DurationStatistics::of(durations)->text()});
    }
    // Highest support first, then by text. mined_lines does not sort, so the comparison also
    // checks the order in which the miners answer.
    std::stable_sort(kept.begin(), kept.end(), [](const Expected &a, const Expected &b) {
        return a.matched != b.matched ? a.matched > b.matched : a.text < b.text;
    });
    std::vector<std::string> out;
    for (const Expected &e : kept)
        out.push_back(e.text + " " + std::to_string(e.matched) + " " + std::to_string(e.right) +
                      " " + e.durations);
    return out;
}

template <class Model, class Text>
std::vector<std::string> mined_lines(const Model &model, Text text) {
    std::vector<std::string> out;
    for (const auto &p : model.patterns()) {
        const auto &s = *p->statistics();
        long long right = 0;
        // The choice is made at compile time because the two statistics types have different
        // accessors; the branch not taken is not instantiated.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, DiscriminatoryStatistics>) {
            right = s.binary_match_norm_frequency_right();
            out.push_back(text(p->shape()) + " " +
                          std::to_string(s.binary_match_norm_frequency_left()) + " " +
                          std::to_string(right) + " " + s.duration_statistics()->text());
        } else {
            out.push_back(text(p->shape()) + " " + std::to_string(s.binary_match_norm_frequency()) +
                          " 0 " + s.duration_statistics()->text());
        }
    }
    return out;
}

struct MinerCase {
    double min_support;
    long long bound;  // maxDuration for item sets, maxLength for sequences
    double min_lift;
};

const std::vector<MinerCase> kMinerCases = {
    {0.1, 0, 1.0}, {0.3, 2, 1.5}, {0.5, 5, 0.0}, {0.2, 1, 2.0}, {1.0, 3, 1.0},
};

// The sequences given to a one-pass encoder observation by observation.
std::shared_ptr<const EncodedSequences> encoded_by_observation(const Sequences &sequences) {
    // Each collection is closed by its own end_sequence, an empty one as well, since a support is
    // a share of all sequences.
    SequencesEncoder encoder;
    for (const auto &c : sequences) {
        for (std::size_t i = 0; i < c->size(); ++i) encoder.add(c->value(i), c->tick(i));
        encoder.end_sequence();
    }
    return encoder.finish();
}

TEST(MinersAgainstReference, ItemSetsAreEveryFrequentSet) {
    const std::vector<ItemSet> candidates = all_itemsets();
    std::vector<std::string> texts;
    for (const ItemSet &s : candidates) texts.push_back(value_text(Value(s)));
    auto text = [](const ItemSet &s) { return value_text(Value(s)); };
    Rng rng(9);
    for (const MinerCase &k : kMinerCases) {
        // The right side spans several words of observations, counted after the left's.
        const Sequences left = random_sequences(rng, 14), right = random_sequences(rng, 70);
        auto match = [&](std::size_t i, const ObservationCollection &c) {
            return reference_itemset(candidates[i], c, k.bound);
        };
        // Both the plain call and the call on the encoded form below must give these same lines.
        const auto expected = reference_lines(texts, match, left, {}, k.min_support, std::nullopt);
        EXPECT_EQ(mined_lines(*mine_frequent_itemsets(left, k.min_support, k.bound), text),
                  expected)
            << k.min_support << " " << k.bound;
        EXPECT_EQ(mined_lines(*mine_frequent_itemsets(*encoded_by_observation(left), k.min_support,
                                                      k.bound),
                              text),
                  expected)
            << k.min_support << " " << k.bound;
        EXPECT_EQ(mined_lines(*mine_discriminatory_itemsets(left, right, k.min_support, k.bound,
                                                            k.min_lift),
                              text),
                  reference_lines(texts, match, left, right, k.min_support, k.min_lift))
            << k.min_support << " " << k.bound << " " << k.min_lift;
    }
}

TEST(MinersAgainstReference, SequencesAreEveryFrequentSubsequence) {
    auto text = [](const ItemSetSequence::Ptr &s) { return s->text(); };
    Rng rng(10);
    for (const MinerCase &k : kMinerCases) {
        // Bounds 0, 2, 5, 1, 3 become lengths 1, 3, 3, 2, 1. Short lengths matter here, as the
        // number of candidates grows steeply with each further item.
        const long long max_length = 1 + k.bound % 3;
        const std::vector<ItemSetSequence> candidates = all_sequences(max_length);
        std::vector<std::string> texts;
        for (const auto &p : candidates) texts.push_back(p.text());
        // Observations of one item each take a faster path through the sequence miner.
        const bool one_letter = k.bound % 2 == 1;
        // Just the left side is held to one letter per observation; the right side keeps its mix
        // of empty, single and double ones.
        const Sequences left = random_sequences(rng, 14, one_letter),
                        right = random_sequences(rng, 70);
        // Theta 0 under PS asks for every set in full, which is plain subsequence containment. It
        // answers with the greedy match from the earliest start, so the durations compared are
        // those of that occurrence.
        auto match = [&](std::size_t i, const ObservationCollection &c) {
            return reference_subseq(candidates[i], c, ItemsOf::Lists, 0.0, MatcherThreshold::PS);
        };
        EXPECT_EQ(mined_lines(*mine_frequent_sequences(left, k.min_support, max_length), text),
                  reference_lines(texts, match, left, {}, k.min_support, std::nullopt))
            << k.min_support << " " << max_length;
        EXPECT_EQ(mined_lines(*mine_discriminatory_sequences(left, right, k.min_support, max_length,
                                                             k.min_lift),
                              text),
                  reference_lines(texts, match, left, right, k.min_support, k.min_lift))
            << k.min_support << " " << max_length << " " << k.min_lift;
    }
}

TEST(MinersAgainstReference, TransactionsOfOneObservationEach) {
    // Enough sequences that their bit sets span many words.
    Rng rng(13);
    Sequences transactions;
    for (int i = 0; i < 700; ++i) {
        // Up to four distinct letters; a draw of none gives a transaction with one empty
        // observation, which still counts among the 700.
        const std::string letters = random_letters(rng, 4, true);
        transactions.push_back(ObservationCollection::sorted(
            {static_cast<long long>(i)},
            ValueColumn(std::vector<Value>{Value(items_of(letters))})));
    }
    const std::vector<ItemSet> candidates = all_itemsets();
    std::vector<std::string> texts;
    for (const ItemSet &s : candidates) texts.push_back(value_text(Value(s)));
    auto match = [&](std::size_t i, const ObservationCollection &c) {
        return reference_itemset(candidates[i], c, 0);
    };
    // A minimum of 0.05 asks for 35 of the 700 transactions.
    EXPECT_EQ(mined_lines(*mine_frequent_itemsets(transactions, 0.05, 0),
                          [](const ItemSet &s) { return value_text(Value(s)); }),
              reference_lines(texts, match, transactions, {}, 0.05, std::nullopt));
}

TEST(ItemSetSeries, MinesAsItsSeriesAndFreesItsFormWithThem) {
    Rng rng(15);
    const Sequences sequences = random_sequences(rng, 40);
    std::map<collections::MultiSeries::Key, collections::Series::Ptr> series;
    for (std::size_t i = 0; i < sequences.size(); ++i)
        series.emplace(static_cast<long long>(i), collections::Series::of(sequences[i]));
    std::shared_ptr<const EncodedSequences> encoded = encoded_by_observation(sequences);
    // A weak handle watches the encoded form without keeping it alive.
    const std::weak_ptr<const EncodedSequences> form = encoded;
    // The move hands over this function's own reference; a copy left here would keep the form
    // alive and the expiry check below would fail.
    auto kept = std::make_shared<ItemSetSeries>(series, std::move(encoded));
    const auto plain = collections::MultiSeries::from_map(series);
    for (const auto &[support, bound] : {std::pair{0.1, 0LL}, {0.2, 2LL}}) {
        EXPECT_EQ(model_text(*mine_frequent_itemsets(*kept, support, bound)),
                  model_text(*mine_frequent_itemsets(*plain, support, bound)))
            << support << " " << bound;
    }
    // `plain` and `series` are still alive at this point, so the check also shows that neither
    // they nor a finished mining call hold on to the form.
    kept.reset();
    EXPECT_TRUE(form.expired());
    // Thirty-nine encoded sequences against forty series: the constructor must refuse a form whose
    // count differs from its series.
    const Sequences fewer(sequences.begin(), sequences.end() - 1);
    EXPECT_THROW(ItemSetSeries(series, encoded_by_observation(fewer)), EngineException);
}

// A set as its items' sorted texts with its support.
std::string support_line(const List &items, long long count) {
    std::vector<std::string> texts;
    for (const Value &v : items) texts.push_back(value_text(v));
    // Sorting makes the line independent of the order of items within a set.
    std::sort(texts.begin(), texts.end());
    std::string line;
    for (const auto &t : texts) line += t + ",";
    return line + " " + std::to_string(count);
}

std::vector<std::string> support_lines(const FrequentItemSetModel &model) {
    std::vector<std::string> out;
    for (const auto &p : model.patterns())
        out.push_back(support_line(p->shape(), p->statistics()->binary_match_norm_frequency()));
    // Sorted as well, so the test that uses this compares sets and supports but not the order of
    // the patterns.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Miners, NumberItemsThatAreLongsAsTheirEqualValues) {
    // Small longs take a shortcut to their numbers: 3 and 3.0 must still be one item, and
    // negative or large longs and texts mine as usual.
    const Value three(3LL), text_three(std::string("3")), minus(-1LL), large(70000LL), five(5LL);
    const std::vector<List> transactions = {
        {three, large, minus},
        {Value(3.0), minus, text_three},
        {Value(70000.0), three, five},
        {Value(5.0), text_three, Value(-1.0)},
    };
    Sequences sequences;
    for (const List &items : transactions)
        sequences.push_back(
            ObservationCollection::sorted({0}, ValueColumn(std::vector<Value>{Value(items)})));
    // Two of the four transactions reach 0.5. The counts hold only if equal numbers are one item:
    // 3 is in the first and third and 3.0 in the second, giving 3, while the text "3" stays apart
    // with 2. No set of three items is in more than one transaction.
    const std::vector<std::pair<List, long long>> sets = {
        {{minus}, 3}, {{three}, 3},        {{large}, 2},        {{text_three}, 2},
        {{five}, 2},  {{three, large}, 2}, {{minus, three}, 2}, {{minus, text_three}, 2},
    };
    std::vector<std::string> expected;
    for (const auto &[items, count] : sets) expected.push_back(support_line(items, count));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(support_lines(*mine_frequent_itemsets(sequences, 0.5, 0)), expected);
    EXPECT_EQ(support_lines(*mine_frequent_itemsets(*encoded_by_observation(sequences), 0.5, 0)),
              expected);
}

TEST(CommonBits, CountTheBitsSetInBoth) {
    Rng rng(14);
    // The sizes lie on both sides of 4 and of 128, so a count that works in blocks also has to get
    // its leftover words right. Size 0 must give 0 without reading a word.
    for (std::size_t n : {0, 1, 3, 4, 5, 124, 125, 127, 128, 131}) {
        std::vector<std::uint64_t> x(n), y(n);
        long long expected = 0;
        for (std::size_t w = 0; w < n; ++w) {
            x[w] = rng.next();
            // Every seventh word is all ones, so there the count is that of `x` alone.
            y[w] = w % 7 == 0 ? ~0ULL : rng.next();
            // The reference tests one bit at a time and stops once no set bits remain.
            for (std::uint64_t both = x[w] & y[w]; both; both >>= 1) expected += both & 1;
        }
        EXPECT_EQ(common_bits(x.data(), y.data(), n), expected) << n;
    }
}

TEST(Miners, AnswerTheSameOnAnyNumberOfThreads) {
    Rng rng(12);
    Sequences left, right;
    for (int i = 0; i < 300; ++i) left.push_back(random_collection(rng, 12));
    for (int i = 0; i < 100; ++i) right.push_back(random_collection(rng, 12));
    // The answer on one thread is the standard for the others. The model texts are compared whole,
    // so a pattern that changes place with the thread count fails as well.
    for (unsigned threads : {2u, 5u}) {
        EXPECT_EQ(model_text(*mine_frequent_itemsets(left, 0.05, 3, threads)),
                  model_text(*mine_frequent_itemsets(left, 0.05, 3, 1)));
        EXPECT_EQ(model_text(*mine_discriminatory_itemsets(left, right, 0.05, 3, 1.0, threads)),
                  model_text(*mine_discriminatory_itemsets(left, right, 0.05, 3, 1.0, 1)));
        EXPECT_EQ(model_text(*mine_frequent_sequences(left, 0.05, 4, threads)),
                  model_text(*mine_frequent_sequences(left, 0.05, 4, 1)));
        EXPECT_EQ(model_text(*mine_discriminatory_sequences(left, right, 0.05, 4, 1.0, threads)),
                  model_text(*mine_discriminatory_sequences(left, right, 0.05, 4, 1.0, 1)));
    }
}

}  // namespace
}  // namespace tse::mining

// engine/tests/mining/mining_test.cc
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "../fuzz.h"
#include "tse/collections/collection.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"
#include "tse/core/value_text.h"
#include "tse/mining/miners.h"
#include "tse/mining/models.h"

namespace tse::mining {
namespace {

using collections::ValueColumn;
using Positions = std::optional<std::vector<std::size_t>>;

// Gives expected positions as a present optional. An empty list stays present, so at({}) says
// "matched, at no position" and differs from std::nullopt, which says "no match".
Positions at(std::vector<std::size_t> positions) { return positions; }

// A collection of item sets (lists of one-letter texts) at the given ticks.
ObservationCollection::Ptr of(const std::vector<std::string> &sets,
                              std::vector<long long> ticks = {}) {
    std::vector<Value> values;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        List items;
        // Each character becomes an item of its own, so "ab" gives the list [a, b] and an empty
        // string gives an empty list.
        for (char c : sets[i]) items.push_back(Value(std::string(1, c)));
        values.push_back(Value(std::move(items)));
        // With no ticks given, observation i gets tick i, and a list as long as the sets stays as
        // it is. A shorter list is filled from 0 rather than from its last tick: {5} for three
        // sets becomes {5, 0, 1}. Pass no ticks or one for each set.
        if (ticks.size() < sets.size()) ticks.push_back(static_cast<long long>(i));
    }
    return ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(values)));
}

// Splits a text into one-letter items in the same way as of(), so items on the pattern side equal
// items on the data side. Order and duplicates are kept.
ItemSet items(const std::string &letters) {
    ItemSet out;
    for (char c : letters) out.push_back(Value(std::string(1, c)));
    return out;
}

// Each text is one item set and their order is the order of the sequence: {"ab", "c"} is a and b
// together, followed by c.
ItemSetSequence pattern(const std::vector<std::string> &sets) {
    std::vector<ItemSet> out;
    for (const auto &s : sets) out.push_back(items(s));
    return ItemSetSequence(std::move(out));
}

TEST(SequenceMatchers, FollowTheirRules) {
    // The expected positions below index this list: 0 a, 1 b, 2 x, 3 a and b, 4 c, 5 b. Inserting
    // an observation shifts the expectations behind it.
    const auto abc = of({"a", "b", "x", "ab", "c", "b"});
    struct Case {
        const char *name;
        SequenceMatcher::Ptr matcher;
        std::vector<std::string> pattern;
        Positions expected;
    };
    // The number given to a matcher is the share that may be missing, and the limit itself still
    // passes. For PS, {a, z} misses one set of two, so 0.5 accepts it and 0.4 does not. For PM,
    // {abz, c} misses one item of four, so 0.25 accepts it and 0.2 does not. For MS, {a, x, c}
    // spreads three sets over positions 0 to 4, which leaves 2 of 5 as gaps, so 0.4 accepts it and
    // 0.1 does not.
    const std::vector<Case> cases = {
        {"seq finds the contiguous run", SequenceMatcher::seq(), {"a", "b"}, at({0, 1})},
        {"seq needs every set contained", SequenceMatcher::seq(), {"ab", "c"}, at({3, 4})},
        {"seq refuses gaps", SequenceMatcher::seq(), {"x", "c"}, std::nullopt},
        {"sublist 0 is exact", SequenceMatcher::sublist(0.0), {"b", "x"}, at({1, 2})},
        {"sublist keeps matched positions", SequenceMatcher::sublist(0.5), {"x", "z"}, at({2})},
        {"sublist prefers a full window to an earlier half",
         SequenceMatcher::sublist(0.5),
         {"x", "b"},
         at({2, 3})},
        {"sublist below its share", SequenceMatcher::sublist(0.4), {"a", "z", "z"}, std::nullopt},
        {"PS embeds with gaps",
         SequenceMatcher::subseq(0.0, MatcherThreshold::PS),
         {"a", "c", "b"},
         at({0, 4, 5})},
        {"PS skips an absent set",
         SequenceMatcher::subseq(0.5, MatcherThreshold::PS),
         {"a", "z"},
         at({0})},
        {"PS counts sets",
         SequenceMatcher::subseq(0.4, MatcherThreshold::PS),
         {"a", "z"},
         std::nullopt},
        {"PM counts items",
         SequenceMatcher::subseq(0.25, MatcherThreshold::PM),
         {"abz", "c"},
         at({3, 4})},
        {"PM refuses too few items",
         SequenceMatcher::subseq(0.2, MatcherThreshold::PM),
         {"abz", "c"},
         std::nullopt},
        {"MS takes the tightest span",
         SequenceMatcher::subseq(0.0, MatcherThreshold::MS),
         {"a", "b"},
         at({0, 1})},
        {"MS allows gaps by share",
         SequenceMatcher::subseq(0.5, MatcherThreshold::MS),
         {"a", "c"},
         at({3, 4})},
        {"MS refuses wide spans",
         SequenceMatcher::subseq(0.1, MatcherThreshold::MS),
         {"a", "x", "c"},
         std::nullopt},
        {"MS accepts them by share",
         SequenceMatcher::subseq(0.4, MatcherThreshold::MS),
         {"a", "x", "c"},
         at({0, 2, 4})},
    };
    for (const Case &c : cases) {
        // The row's name is printed on failure, and EXPECT lets the remaining rows run.
        EXPECT_EQ(c.matcher->match(pattern(c.pattern), *abc, ItemsOf::Lists), c.expected) << c.name;
    }
}

TEST(SequenceMatchers, SingletonsTakeAListAsOneItem) {
    // Read as lists, position 0 holds the items a and b. Read as singletons, it holds one item,
    // the list [a, b].
    const auto c = of({"ab", "a"});
    const ItemSetSequence a = pattern({"a"});
    EXPECT_EQ(SequenceMatcher::seq()->match(a, *c, ItemsOf::Lists), at({0}));
    // As singletons the items are the lists [a, b] and [a], and neither of them equals the text a.
    EXPECT_EQ(SequenceMatcher::seq()->match(a, *c, ItemsOf::Singletons), std::nullopt);
    // The pattern's one item is itself the list [a]. It equals the whole value at position 1,
    // while [a, b] at position 0 merely contains a.
    const ItemSetSequence whole({ItemSet{Value(items("a"))}});
    EXPECT_EQ(SequenceMatcher::seq()->match(whole, *c, ItemsOf::Singletons), at({1}));
}

TEST(SequenceMatchers, RefuseThresholdsOutsideTheUnitInterval) {
    // NaN needs its own row because it compares false with everything: a check written as "below 0
    // or above 1" would let it through.
    for (double bad : {-0.1, 1.5, std::nan("")}) {
        EXPECT_THROW(SequenceMatcher::sublist(bad), EngineException);
        EXPECT_THROW(SequenceMatcher::subseq(bad, MatcherThreshold::MS), EngineException);
    }
}

TEST(ItemSetMatcher, FindsTheEarliestWindow) {
    // The duration limit is measured in ticks, not positions. Positions 1 and 2 are neighbours but
    // lie 4 ticks apart.
    const auto c = of({"a", "x", "b", "a", "b", "ab"}, {0, 1, 5, 6, 7, 20});
    struct Case {
        long long max_duration;
        std::string items;
        Positions expected;
    };
    // The limit is inclusive: a at tick 0 and b at tick 5 fit a duration of 5. With a duration of
    // 1, the pair at ticks 5 and 6 wins over the later pair at 6 and 7 and over the single
    // observation at 20. An empty item set matches without using a position, whereas an item that
    // is absent fails however long the duration.
    const std::vector<Case> cases = {
        {0, "ab", at({5})},     // one observation holds both
        {1, "ab", at({2, 3})},  // b at 5, a at 6
        {5, "ab", at({0, 2})},  // a at 0, b at 5
        {5, "ax", at({0, 1})}, {100, "abz", std::nullopt}, {3, "", at({})},
    };
    for (const Case &k : cases)
        EXPECT_EQ(ItemSetMatcher(k.max_duration).match(items(k.items), *c), k.expected)
            << k.max_duration << " " << k.items;
    // A negative duration is refused when the matcher is built. Zero is valid and asks for one
    // tick, as the first row shows.
    EXPECT_THROW(ItemSetMatcher(-1), EngineException);
}

TEST(MiningStatistics, MatchHandComputedValues) {
    const auto d = DurationStatistics::of({1, 3, 8});
    EXPECT_EQ(d->min(), 1);
    EXPECT_EQ(d->max(), 8);
    EXPECT_DOUBLE_EQ(d->mean(), 4);
    // The deviations from the mean 4 are -3, -1 and 4. Their squares are divided by the count 3,
    // not by 2, so this is the population variance.
    EXPECT_DOUBLE_EQ(d->variance(), (9 + 1 + 16) / 3.0);
    EXPECT_EQ(d->count(), 3);
    // Statistics of no durations are still an object that can be asked. The mean is NaN, so
    // callers must not take it for a number.
    EXPECT_TRUE(std::isnan(DurationStatistics::of({})->mean()));

    // The left side matched 3 of 4 sequences and the right side 2 of 10, which gives a lift of
    // 0.75 / 0.2 = 3.75.
    const DiscriminatoryStatistics s(4, 3, 10, 2, d);
    EXPECT_DOUBLE_EQ(s.coverage_left(), 0.75);
    EXPECT_DOUBLE_EQ(s.coverage_right(), 0.2);
    EXPECT_DOUBLE_EQ(s.lift(), 3.75);
    // A pattern found on the left and nowhere on the right has infinite lift. With no sequences on
    // the left the coverage is 0 / 0, so the lift is NaN instead.
    EXPECT_EQ(DiscriminatoryStatistics(4, 1, 3, 0, d).lift(), INFINITY);
    EXPECT_TRUE(std::isnan(DiscriminatoryStatistics(0, 0, 3, 0, d).lift()));
    // Three matches among two sequences cannot be, so the constructor refuses the counts.
    EXPECT_THROW(DiscriminatoryStatistics(2, 3, 1, 0, d), EngineException);
}

// The counts expected by the miner tests are worked out by hand from these four sequences: c
// occurs in four of them, a and b in three, d in one. Changing a set or a tick here changes those
// counts.
Sequences fixture() {
    return {of({"a", "b", "c"}, {0, 2, 3}), of({"ab", "c"}, {0, 4}), of({"b", "a", "c"}),
            of({"d", "c"})};
}

TEST(Miners, FindTheFrequentItemSetsAndSequences) {
    // A support of 0.75 asks for three of the four sequences. Within 2 ticks, b and c meet in the
    // first and third sequence and a and c just in the third, so neither pair is kept.
    const auto sets = mine_frequent_itemsets(fixture(), 0.75, 2);
    std::vector<std::string> found;
    for (const auto &p : sets->patterns())
        found.push_back(value_text(Value(p->shape())) + "=" +
                        std::to_string(p->statistics()->binary_match_norm_frequency()));
    // {a,b} within 2 ticks: in the first (0..2), second (one observation) and third sequence.
    EXPECT_EQ(found, (std::vector<std::string>{"[c]=4", "[a, b]=3", "[a]=3", "[b]=3"}));

    // A support of 0.5 asks for two sequences. Ticks play no part here: a then c counts in the
    // second sequence although they are 4 ticks apart, which the item set search above did not
    // allow.
    const auto seqs = mine_frequent_sequences(fixture(), 0.5, 2);
    // The list is shared with the first half of the test and would otherwise still hold the item
    // sets.
    found.clear();
    for (const auto &p : seqs->patterns())
        found.push_back(p->shape()->text() + "=" +
                        std::to_string(p->statistics()->binary_match_norm_frequency()));
    // [a] and [b] in one observation, or b before a, do not count as a then b.
    EXPECT_EQ(found, (std::vector<std::string>{"[[c]]=4", "[[a], [c]]=3", "[[a]]=3", "[[b], [c]]=3",
                                               "[[b]]=3"}));
    // Every mined sequence's support agrees with the matcher's count.
    const auto matcher = SequenceMatcher::subseq(0.0, MatcherThreshold::PS);
    // With a threshold of 0.0 the matcher may skip no set of the pattern, so its matches follow
    // the same rule as the mined support.
    for (const auto &p : seqs->patterns()) {
        long long matched = 0;
        for (const auto &c : fixture())
            matched += matcher->match(*p->shape(), *c, ItemsOf::Lists).has_value();
        // has_value() adds 0 or 1, so a sequence counts once however often the pattern occurs in
        // it. The duration statistics hold one duration for each supporting sequence, hence the
        // same number again.
        EXPECT_EQ(matched, p->statistics()->binary_match_norm_frequency()) << p->text();
        EXPECT_EQ(matched, p->statistics()->duration_statistics()->count());
    }
}

TEST(Miners, KeepDiscriminatoryPatternsByLift) {
    const Sequences right = {of({"c"}), of({"a", "x"})};
    // Support is taken on the left side. The lowest lift, 1.5 for [a], lies above the limit 1.2,
    // so the same four sets come out as from the frequent miner, and in its order rather than
    // sorted by lift.
    const auto sets = mine_discriminatory_itemsets(fixture(), right, 0.75, 2, 1.2);
    std::vector<std::string> found;
    for (const auto &p : sets->patterns())
        found.push_back(value_text(Value(p->shape())) + " " +
                        python_double_text(p->statistics()->lift()));
    // c: 1.0 / 0.5 = 2; a: 0.75 / 0.5; {a, b} and b never match on the right.
    EXPECT_EQ(found, (std::vector<std::string>{"[c] 2.0", "[a, b] inf", "[a] 1.5", "[b] inf"}));
    // A support of zero would admit sets that occur nowhere, and a maximal length of zero leaves
    // no sequence to mine. Both are refused.
    EXPECT_THROW(mine_frequent_itemsets(fixture(), 0.0, 1), EngineException);
    EXPECT_THROW(mine_frequent_sequences(fixture(), 0.5, 0), EngineException);
}

TEST(Miners, AreDeterministic) {
    const Sequences right = {of({"c", "a"})};
    // Comparing the model texts covers the order of the patterns as well as their numbers. The low
    // limits keep many patterns, which gives an unstable order a chance to show.
    EXPECT_EQ(model_text(*mine_discriminatory_sequences(fixture(), right, 0.25, 3, 0.0)),
              model_text(*mine_discriminatory_sequences(fixture(), right, 0.25, 3, 0.0)));
}

// Each model file reads back to the same text, and damaged texts give engine errors only.
template <class Read>
void round_trip_and_fuzz(const std::string &text, Read read) {
    // The undamaged text has to be read first: a reader that refused everything with engine errors
    // would satisfy the fuzzing alone.
    EXPECT_EQ(model_text(*read(text)), text);
    tse::testing::fuzz(text, read);
}

TEST(ModelFiles, RoundTripExactlyAndRefuseDamage) {
    // Nothing on the right contains b, so the discriminatory models include patterns with infinite
    // lift and the round trip covers them too.
    const Sequences right = {of({"c"}), of({"a", "x"})};
    round_trip_and_fuzz(model_text(*mine_frequent_itemsets(fixture(), 0.25, 2)),
                        read_frequent_itemset_model);
    round_trip_and_fuzz(model_text(*mine_discriminatory_itemsets(fixture(), right, 0.25, 2, 0.5)),
                        read_discriminatory_itemset_model);
    round_trip_and_fuzz(model_text(*mine_frequent_sequences(fixture(), 0.25, 3)),
                        read_frequent_sequence_model);
    round_trip_and_fuzz(model_text(*mine_discriminatory_sequences(fixture(), right, 0.25, 3, 0.5)),
                        read_discriminatory_sequence_model);
}

// Each single-field change of a model file is refused with an engine error or reads to a model
// whose own file reads back to the same text.
template <class Read>
void fuzz_fields(const std::string &text, Read read) {
    tse::testing::mutate_each_field(
        Json::parse(text), [&](const std::string &what, const Json &changed) {
            SCOPED_TRACE(what);
            tse::testing::expect_engine_error_or_success([&] {
                // A changed file that is accepted need not be written back as it was given, so the
                // first saved text, not the changed input, is what the second round must
                // reproduce.
                const std::string saved = model_text(*read(changed.dump()));
                EXPECT_EQ(model_text(*read(saved)), saved);
            });
        });
}

TEST(ModelFiles, RefuseOrKeepEverySingleFieldChange) {
    const Sequences right = {of({"c"}), of({"a", "x"})};
    fuzz_fields(model_text(*mine_frequent_itemsets(fixture(), 0.25, 2)),
                read_frequent_itemset_model);
    fuzz_fields(model_text(*mine_discriminatory_itemsets(fixture(), right, 0.25, 2, 0.5)),
                read_discriminatory_itemset_model);
    fuzz_fields(model_text(*mine_frequent_sequences(fixture(), 0.25, 3)),
                read_frequent_sequence_model);
    fuzz_fields(model_text(*mine_discriminatory_sequences(fixture(), right, 0.25, 3, 0.5)),
                read_discriminatory_sequence_model);
}

TEST(ModelFiles, RefuseAnotherKindANewerVersionAndInconsistentCounts) {
    const std::string fis = model_text(*mine_frequent_itemsets(fixture(), 0.5, 2));
    EXPECT_THROW(read_discriminatory_itemset_model(fis), EngineException);
    std::string newer = fis;
    // The 11 characters are the quoted name, the colon and the digit. If they were not in the
    // text, find would give npos and replace would throw, so the test could not pass on an
    // unchanged file.
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":2");
    EXPECT_THROW(read_frequent_itemset_model(newer), EngineException);
    std::string inconsistent = fis;
    inconsistent.replace(inconsistent.find("\"binary_match_norm_frequency\":4"), 32,
                         "\"binary_match_norm_frequency\":9");
    EXPECT_THROW(read_frequent_itemset_model(inconsistent), EngineException);
    std::string huge = fis;
    huge.replace(huge.find("\"binary_match_norm_frequency\":4"), 32,
                 "\"binary_match_norm_frequency\":-1e400");
    try {
        read_frequent_itemset_model(huge);
        ADD_FAILURE() << "-1e400 must be refused";
    } catch (const EngineException &e) {
        EXPECT_NE(std::string(e.what()).find("member 'binary_match_norm_frequency': the number "
                                             "-1e400 is beyond"),
                  std::string::npos)
            << e.what();
    }
}

// The message of a file whose `member` (its first occurrence) holds null instead of a number.
template <class Read>
std::string null_member_error(std::string text, const std::string &member, Read read) {
    // The quotes and the colon make the search exact: "min" does not stop at "min_support", nor
    // "original_size" at "original_size_left".
    const std::string key = "\"" + member + "\":";
    const std::size_t at = text.find(key) + key.size();
    // The value ends before the next comma or closing brace, so "count":3} becomes "count":null}.
    // This suits plain numbers, not lists or objects.
    text.replace(at, text.find_first_of(",}", at) - at, "null");
    try {
        read(text);
    } catch (const EngineException &e) {
        return e.what();
    }
    // This text names no member, so a reader that accepts the null fails the caller's check.
    return "no error";
}

TEST(ModelFiles, NameTheMemberThatHoldsNullForANumber) {
    const Sequences right = {of({"c"}), of({"a", "x"})};
    // Every file has these; the kinds add their own settings and counts.
    const std::vector<std::string> shared = {"min_support", "id",       "min",  "max",
                                             "mean",        "variance", "count"};
    // The members come by value because the shared ones are appended. The reader's type is left
    // open since each kind of model has its own function.
    auto check = [&](const std::string &text, auto read, std::vector<std::string> members) {
        members.insert(members.end(), shared.begin(), shared.end());
        for (const std::string &member : members) {
            // null_member_error works on its own copy of the text, so each round has exactly one
            // null.
            const std::string error = null_member_error(text, member, read);
            EXPECT_NE(error.find("member '" + member + "'"), std::string::npos) << error;
        }
    };
    check(model_text(*mine_frequent_itemsets(fixture(), 0.25, 2)), read_frequent_itemset_model,
          {"max_duration", "original_size", "binary_match_norm_frequency"});
    // Discriminatory files hold a lift limit and keep sizes and counts apart for left and right.
    // Item set kinds are limited by max_duration, sequence kinds by max_length.
    check(model_text(*mine_discriminatory_itemsets(fixture(), right, 0.25, 2, 0.5)),
          read_discriminatory_itemset_model,
          {"max_duration", "min_lift", "original_size_left", "binary_match_norm_frequency_right"});
    check(model_text(*mine_frequent_sequences(fixture(), 0.25, 3)), read_frequent_sequence_model,
          {"max_length", "original_size", "binary_match_norm_frequency"});
    check(model_text(*mine_discriminatory_sequences(fixture(), right, 0.25, 3, 0.5)),
          read_discriminatory_sequence_model,
          {"max_length", "min_lift", "original_size_left", "binary_match_norm_frequency_right"});
}

}  // namespace
}  // namespace tse::mining

// engine/src/mining/miners.cc
#include "tse/mining/miners.h"

#include <cmath>
#include <memory>

#include "itemset_growth.h"
#include "sequence_growth.h"
#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/workers.h"

namespace tse::mining {

namespace {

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

template <class Pattern, class Shape>
std::vector<typename Pattern::Ptr> frequent_patterns(std::vector<Found<Shape>> found,
                                                     std::size_t size) {
    std::vector<typename Pattern::Ptr> out;
    for (auto &f : found) {
        auto stats = std::make_shared<FrequentStatistics>(static_cast<long long>(size), f.matched,
                                                          f.durations);
        out.push_back(std::make_shared<Pattern>(std::move(f.shape), stats,
                                                static_cast<long long>(out.size())));
    }
    return out;
}

// The right side's tallies are taken pattern by pattern on the worker threads; the patterns
// kept and their ids follow the found order whatever the number of threads.
template <class Pattern, class Shape, class TallyRight>
std::vector<typename Pattern::Ptr> discriminatory_patterns(std::vector<Found<Shape>> found,
                                                           std::size_t left_size,
                                                           std::size_t right_size, double min_lift,
                                                           unsigned threads,
                                                           TallyRight tally_right) {
    const std::vector<long long> right = Workers(threads).map<long long>(
        found.size(), [&](std::size_t i) { return tally_right(found[i].shape).matched; });
    std::vector<typename Pattern::Ptr> out;
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto &f = found[i];
        auto stats = std::make_shared<DiscriminatoryStatistics>(
            static_cast<long long>(left_size), f.matched, static_cast<long long>(right_size),
            right[i], f.durations);
        if (!(stats->lift() >= min_lift)) continue;
        out.push_back(std::make_shared<Pattern>(std::move(f.shape), stats,
                                                static_cast<long long>(out.size())));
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
            if (!at->empty())
                t.durations.push_back(duration(c->tick(at->front()), c->tick(at->back())));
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
            if (!at->empty())
                t.durations.push_back(duration(c->tick(at->front()), c->tick(at->back())));
        }
    }
    return t;
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const Sequences &sequences, double min_support,
                                                 long long max_duration, unsigned threads) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(sequences);
    return mine_frequent_itemsets(EncodedSequences(sequences, threads), min_support, max_duration,
                                  threads);
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const EncodedSequences &sequences,
                                                 double min_support, long long max_duration,
                                                 unsigned threads) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    auto patterns = frequent_patterns<FrequentItemSet>(
        grow_itemsets(sequences, min_support, max_duration, threads), sequences.sequences());
    MiningSettings settings{min_support, max_duration, 0, 0};
    return std::make_shared<FrequentItemSetModel>(settings, std::move(patterns));
}

DiscriminatoryItemSetModel::Ptr mine_discriminatory_itemsets(const Sequences &left,
                                                             const Sequences &right,
                                                             double min_support,
                                                             long long max_duration,
                                                             double min_lift, unsigned threads) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(left);
    check_sequences(right);
    if (std::isnan(min_lift)) fail(ErrorKind::IllegalArgument, "mining: minLift is NaN");
    auto patterns = discriminatory_patterns<DiscriminatoryItemSet>(
        grow_itemsets(EncodedSequences(left, threads), min_support, max_duration, threads),
        left.size(), right.size(), min_lift, threads,
        [&](const ItemSet &items) { return tally_itemset(items, right, max_duration); });
    MiningSettings settings{min_support, max_duration, 0, min_lift};
    return std::make_shared<DiscriminatoryItemSetModel>(settings, std::move(patterns));
}

FrequentSequenceModel::Ptr mine_frequent_sequences(const Sequences &sequences, double min_support,
                                                   long long max_length, unsigned threads) {
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(sequences);
    auto patterns = frequent_patterns<FrequentSubSequence>(
        grow_sequences(EncodedSequences(sequences, threads), min_support, max_length, threads),
        sequences.size());
    MiningSettings settings{min_support, 0, max_length, 0};
    return std::make_shared<FrequentSequenceModel>(settings, std::move(patterns));
}

DiscriminatorySequenceModel::Ptr mine_discriminatory_sequences(const Sequences &left,
                                                               const Sequences &right,
                                                               double min_support,
                                                               long long max_length,
                                                               double min_lift, unsigned threads) {
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(left);
    check_sequences(right);
    if (std::isnan(min_lift)) fail(ErrorKind::IllegalArgument, "mining: minLift is NaN");
    auto patterns = discriminatory_patterns<DiscriminatorySubSequence>(
        grow_sequences(EncodedSequences(left, threads), min_support, max_length, threads),
        left.size(), right.size(), min_lift, threads,
        [&](const ItemSetSequence::Ptr &s) { return tally_sequence(*s, right); });
    MiningSettings settings{min_support, 0, max_length, min_lift};
    return std::make_shared<DiscriminatorySequenceModel>(settings, std::move(patterns));
}

}  // namespace tse::mining

// engine/src/mining/miners.cc
#include "tse/mining/miners.h"

#include <cmath>
#include <memory>
#include <type_traits>

#include "itemset_growth.h"
#include "sequence_growth.h"
#include "tse/core/error.h"

namespace tse::mining {

namespace {

// Checks the callers' arguments, encodes their sequences, runs item set or sub-sequence growth on
// them and wraps what is found in a model with statistics and ids. The discriminatory entry points
// encode left and right together and pass the left count along, which is how growth tells the two
// sides apart. Encoding, growth and model building all run inside one wrapper that names the work
// if memory runs out, while the argument checks run before it.
void check_settings(double min_support, long long bound, const char *bound_name, long long lowest) {
    // Written as a negated range so that NaN is refused too: each comparison with NaN is false. 0
    // is refused and 1 is accepted.
    if (!(min_support > 0.0 && min_support <= 1.0))
        fail(ErrorKind::IllegalArgument, "mining: minSupport ", min_support, " must lie in (0, 1]");
    if (bound < lowest)
        fail(ErrorKind::IllegalArgument, "mining: ", bound_name, " ", bound, " must be at least ",
             lowest);
}

// Stops at the first null pointer; an empty collection passes.
void check_sequences(const Sequences &sequences) {
    for (const auto &c : sequences)
        if (!c) fail(ErrorKind::IllegalArgument, "mining: a sequence is null");
}

void check_lift(double min_lift) {
    // Only NaN is refused here; negative and infinite lifts pass.
    if (std::isnan(min_lift)) fail(ErrorKind::IllegalArgument, "mining: minLift is NaN");
}

// Both sides in one form, the left's sequences first, so that their items share numbers.
EncodedSequences both_sides(const Sequences &left, const Sequences &right, unsigned threads) {
    // Left sequences keep the numbers they have alone and right ones continue after them. With 3
    // left and 2 right, the right ones become 3 and 4, so a sequence is on the left exactly when
    // its number is below left.size(). Swapping the order would swap the sides.
    Sequences both = left;
    both.insert(both.end(), right.begin(), right.end());
    return EncodedSequences(both, threads);
}

// What a discriminatory miner keeps of the patterns frequent on `left` sequences.
Keeping by_lift(double min_lift, std::size_t left, std::size_t right) {
    // The leading true sets this apart from the default Keeping{} that the frequent miners pass.
    return {true, min_lift, static_cast<long long>(left), static_cast<long long>(right)};
}

// The model of the patterns found on `left` sequences (counted on `right` ones for a
// discriminatory model). Ids follow the found order, whatever the number of threads.
template <class Statistics, class Shape>
typename MinedModel<Mined<Shape, Statistics>>::Ptr model_of(std::vector<Found<Shape>> found,
                                                            std::size_t left, std::size_t right,
                                                            const MiningSettings &settings) {
    using Pattern = Mined<Shape, Statistics>;
    std::vector<typename Pattern::Ptr> patterns;
    patterns.reserve(found.size());
    for (auto &f : found) {
        std::shared_ptr<Statistics> stats;
        // Must be resolved at compile time, because the two statistics types take different
        // constructor arguments. For frequent patterns, `right` and f.right are left out.
        if constexpr (std::is_same_v<Statistics, FrequentStatistics>) {
            stats =
                std::make_shared<Statistics>(static_cast<long long>(left), f.matched, f.durations);
        } else {
            stats =
                std::make_shared<Statistics>(static_cast<long long>(left), f.matched,
                                             static_cast<long long>(right), f.right, f.durations);
        }
        // The id is the number of patterns already stored, so ids run 0, 1, 2 without gaps. The
        // shape is moved out, which leaves `found` used up; it was taken by value for that.
        patterns.push_back(std::make_shared<Pattern>(std::move(f.shape), std::move(stats),
                                                     static_cast<long long>(patterns.size())));
    }
    return std::make_shared<MinedModel<Pattern>>(settings, std::move(patterns));
}

// `mine`'s answer, an allocation failure in it named after the `kind` of patterns it finds.
template <class Mine>
auto mining(const char *kind, std::size_t sequences, Mine mine) {
    // For one sequence the words read "the frequent item sets of 1 sequence"; 0 takes the plural.
    return building(mine, "the ", kind, " of ", sequences,
                    sequences == 1 ? " sequence" : " sequences");
}

}  // namespace

FrequentItemSetModel::Ptr mine_frequent_itemsets(const Sequences &sequences, double min_support,
                                                 long long max_duration, unsigned threads) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(sequences);
    // The encoding is built inside the lambda so that running out of memory there is reported in
    // the same way. The temporary lives until the inner call has returned its model.
    return mining("frequent item sets", sequences.size(), [&] {
        return mine_frequent_itemsets(EncodedSequences(sequences, threads), min_support,
                                      max_duration, threads);
    });
}

FrequentItemSetModel::Ptr mine_frequent_itemsets(const EncodedSequences &sequences,
                                                 double min_support, long long max_duration,
                                                 unsigned threads) {
    // Checked again because callers can also come here directly with sequences they have already
    // encoded.
    check_settings(min_support, max_duration, "maxDuration", 0);
    const std::size_t n = sequences.sequences();
    return mining("frequent item sets", n, [&] {
        // All n sequences are mined and none is only counted, hence 0 for the right side.
        return model_of<FrequentStatistics>(
            grow_itemsets(sequences, n, min_support, max_duration, Keeping{}, threads), n, 0,
            {min_support, max_duration, 0, 0});
    });
}

DiscriminatoryItemSetModel::Ptr mine_discriminatory_itemsets(const Sequences &left,
                                                             const Sequences &right,
                                                             double min_support,
                                                             long long max_duration,
                                                             double min_lift, unsigned threads) {
    check_settings(min_support, max_duration, "maxDuration", 0);
    check_sequences(left);
    check_sequences(right);
    check_lift(min_lift);
    return mining("discriminatory item sets", left.size(), [&] {
        // The left count is both the number of mined sequences and the left size in the
        // statistics, so the two uses must stay equal.
        return model_of<DiscriminatoryStatistics>(
            grow_itemsets(both_sides(left, right, threads), left.size(), min_support, max_duration,
                          by_lift(min_lift, left.size(), right.size()), threads),
            left.size(), right.size(), {min_support, max_duration, 0, min_lift});
    });
}

FrequentSequenceModel::Ptr mine_frequent_sequences(const Sequences &sequences, double min_support,
                                                   long long max_length, unsigned threads) {
    // The length counts items, not item sets: {a, b} followed by {c} has length 3. The lowest
    // bound is 1 because growth starts from one-item patterns.
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(sequences);
    return mining("frequent sub-sequences", sequences.size(), [&] {
        // The 0 in second place fills the duration setting, which this miner does not use.
        return model_of<FrequentStatistics>(
            grow_sequences(EncodedSequences(sequences, threads), sequences.size(), min_support,
                           max_length, Keeping{}, threads),
            sequences.size(), 0, {min_support, 0, max_length, 0});
    });
}

DiscriminatorySequenceModel::Ptr mine_discriminatory_sequences(const Sequences &left,
                                                               const Sequences &right,
                                                               double min_support,
                                                               long long max_length,
                                                               double min_lift, unsigned threads) {
    check_settings(min_support, max_length, "maxLength", 1);
    check_sequences(left);
    check_sequences(right);
    check_lift(min_lift);
    return mining("discriminatory sub-sequences", left.size(), [&] {
        // Sequences numbered below left.size() decide what is frequent and supply the durations.
        // The right ones are only followed into patterns that are already frequent, to count their
        // matches.
        return model_of<DiscriminatoryStatistics>(
            grow_sequences(both_sides(left, right, threads), left.size(), min_support, max_length,
                           by_lift(min_lift, left.size(), right.size()), threads),
            left.size(), right.size(), {min_support, 0, max_length, min_lift});
    });
}

}  // namespace tse::mining

// engine/src/mining/answer_bound.cc
#include "answer_bound.h"

#include <string>
#include <vector>

#include "encoded.h"
#include "tse/core/error.h"

namespace tse::mining {

namespace {

// "a, b or c shrinks it", or what is left when none does.
std::string remedy(const std::vector<std::string> &settings) {
    if (settings.empty()) return "no setting can shrink it further, only a smaller input";
    std::string out = settings.front();
    for (std::size_t i = 1; i < settings.size(); ++i)
        out += (i + 1 == settings.size() ? " or " : ", ") + settings[i];
    return out + " shrinks it";
}

}  // namespace

void AnswerBound::add(long long found, long long kept, long long items, bool finite_lift) {
    if (found == 0) return;
    // Stays set for later batches, so whichever batch passes the bound can still suggest a higher
    // minLift.
    if (finite_lift) finite_lift_ = true;
    // fetch_add returns the old total, so adding the batch gives the total right after it. With
    // several threads adding, the one whose batch crosses a bound sees that.
    const long long f = found_.fetch_add(found) + found;
    const long long p = patterns_.fetch_add(kept) + kept;
    const long long i = items_.fetch_add(kept * items) + kept * items;
    if (f <= kSearched && p <= kPatterns && i <= kItems) return;
    std::vector<std::string> settings;
    if (higher_support_) settings.emplace_back("a higher minSupport");
    // A higher minLift drops only kept patterns, so it is suggested when the answer is too large,
    // not when just the search is.
    const bool answer = p > kPatterns || i > kItems;
    if (answer && finite_lift_) settings.emplace_back("a higher minLift");
    // A pattern of one item is frequent whatever the limit on longer ones.
    if (limit_ && items > 1) settings.emplace_back(limit_);
    if (answer)
        fail(ErrorKind::IllegalArgument, "mining: the answer would hold ", answer_bound_text(),
             "; ", remedy(settings));
    fail(ErrorKind::IllegalArgument, "mining: more than ", kSearched,
         " patterns are frequent, the most a miner searches for the ones it keeps; ",
         remedy(settings));
}

std::string answer_bound_text() {
    return "more than " + std::to_string(AnswerBound::kPatterns) + " patterns or " +
           std::to_string(AnswerBound::kItems) +
           " items over all patterns, the most a miner answers";
}

bool support_can_rise(double min_support, std::size_t sequences) {
    // Asks whether a pattern missing one sequence would still pass. Of 10 sequences, 0.9 lets 9
    // through, so the support can rise; 0.95 already demands all 10.
    return frequent(static_cast<long long>(sequences) - 1, sequences, min_support);
}

}  // namespace tse::mining

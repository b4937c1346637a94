// engine/src/mining/answer_bound.cc
#include "answer_bound.h"

#include <string>

#include "encoded.h"
#include "tse/core/error.h"

namespace tse::mining {

void AnswerBound::add(long long patterns, long long items) {
    if (patterns == 0) return;
    const long long p = patterns_.fetch_add(patterns) + patterns;
    const long long i = items_.fetch_add(patterns * items) + patterns * items;
    if (p <= kPatterns && i <= kItems) return;
    // A pattern of one item is frequent whatever the limit on longer ones.
    const char *limit = items > 1 ? limit_ : nullptr;
    std::string remedy;
    if (higher_support_) remedy = "a higher minSupport";
    if (limit) remedy += (remedy.empty() ? "" : " or ") + std::string(limit);
    fail(ErrorKind::IllegalArgument, "mining: the answer would hold more than ", kPatterns,
         " patterns or ", kItems, " items over all patterns, the most a miner answers; ",
         remedy.empty() ? "no setting can shrink it further, only a smaller input"
                        : remedy + " shrinks it");
}

bool support_can_rise(double min_support, std::size_t sequences) {
    return frequent(static_cast<long long>(sequences) - 1, sequences, min_support);
}

}  // namespace tse::mining

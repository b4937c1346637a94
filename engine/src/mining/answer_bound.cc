// engine/src/mining/answer_bound.cc
#include "answer_bound.h"

#include "tse/core/error.h"

namespace tse::mining {

void AnswerBound::add(long long patterns, long long items) {
    if (patterns == 0) return;
    const long long p = patterns_.fetch_add(patterns) + patterns;
    const long long i = items_.fetch_add(patterns * items) + patterns * items;
    if (p > kPatterns || i > kItems)
        fail(ErrorKind::IllegalArgument, "mining: the answer would hold more than ", kPatterns,
             " patterns or ", kItems, " items over all patterns, the most a miner answers; ",
             remedy_, " shrinks it");
}

}  // namespace tse::mining

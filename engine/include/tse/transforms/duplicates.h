// engine/include/tse/transforms/duplicates.h
#pragma once

#include <memory>

#include "tse/core/callbacks.h"
#include "tse/transforms/transform.h"

namespace tse::transforms::duplicates {

// Drops each observation whose value equals the previous observation's (NaN equals NaN).
std::shared_ptr<Transform> remove_consecutive_duplicate_values();
// One observation per tick: `combine` called with the list of that tick's values, in order.
std::shared_ptr<Transform> combine_duplicate_time_ticks(std::shared_ptr<Function> combine);

}  // namespace tse::transforms::duplicates

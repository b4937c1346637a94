// engine/include/tse/transforms/decompose.h
#pragma once

#include <memory>

#include "tse/transforms/transform.h"

namespace tse::transforms::math {

// Classical decomposition; each value becomes {trend, seasonal, residual}.
std::shared_ptr<Transform> decompose(long long period, bool multiplicative);

}  // namespace tse::transforms::math

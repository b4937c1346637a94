// engine/include/tse/collections/numeric_values.h
#pragma once

#include <string_view>
#include <vector>

#include "tse/collections/collection.h"

namespace tse::collections {

// The values of a collection as doubles, for numeric work: longs and booleans as numbers, null
// as NaN (missing). Any other value is refused, naming `operation`, the tick and the type.
std::vector<double> numeric_values(const ObservationCollection &c, std::string_view operation);

}  // namespace tse::collections

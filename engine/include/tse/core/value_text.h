// engine/include/tse/core/value_text.h
#pragma once

#include <string>

#include "tse/core/value.h"

namespace tse {

// The printed form of a value, as `toString` shows it: longs in decimal, doubles as Python's
// repr, texts raw, lists "[a, b]", records "{'k': v}", engine objects and opaques by their
// own text; null prints as "None".
std::string value_text(const Value &value);

}  // namespace tse

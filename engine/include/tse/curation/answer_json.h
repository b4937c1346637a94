// engine/include/tse/curation/answer_json.h
#pragma once

#include <string>

#include "tse/core/value.h"

namespace tse::curation {

// Appends `value` as JSON that Python's json.loads reads back: doubles in their shortest
// round-trip form, never without a point or exponent ("1.0" stays a float), NaN and infinities as
// the bare tokens NaN, Infinity and -Infinity, lists as arrays, records as objects, statistics and
// observations as objects. Other engine objects and foreign values cannot be written.
void append_json(std::string &out, const Value &value);
void append_json_double(std::string &out, double value);
void append_json_text(std::string &out, const std::string &text);

}  // namespace tse::curation

// engine/include/tse/collections/value_json.h
#pragma once

#include <string>

#include "tse/core/json_io.h"
#include "tse/core/value.h"

namespace tse::collections {

// Engine values in the engine's files: null, booleans, integers (longs), numbers with a point
// or an exponent (doubles), texts, arrays (lists), {"d":"NaN"|"Infinity"|"-Infinity"} for
// non-finite doubles and {"r":[[key,value],...]} for records. Engine objects and foreign values
// cannot be written: `append_value_json` fails naming `where`.
void append_value_json(std::string &out, const Value &value, const std::string &where);
// The value a JSON element holds; a Format error prefixed with `where` otherwise. `depth`
// counts the levels around it toward the nesting limit (1 for an observation's value).
Value value_from_json(const Json &json, const std::string &where, std::size_t depth = 0);
// A record or series key: a 64-bit integer or a text; a Format error prefixed with `where`
// otherwise.
Record::Key key_from_json(const Json &json, const std::string &where);

}  // namespace tse::collections

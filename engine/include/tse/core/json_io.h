// engine/include/tse/core/json_io.h
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "tse/core/value.h"

namespace tse {

using Json = nlohmann::json;

// Doubles in model texts: finite values as JSON numbers (shortest round-trip form), the
// non-finite ones as the strings "NaN", "Infinity" and "-Infinity", so texts stay strict JSON.
Json double_to_json(double value);
double json_to_double(const Json &value, std::string_view what);
Json doubles_to_json(const std::vector<double> &values);
std::vector<double> json_to_doubles(const Json &value, std::string_view what);

// Member access that names the missing or mistyped member instead of crashing.
const Json &json_member(const Json &object, std::string_view key, std::string_view what);
long long json_long(const Json &object, std::string_view key, std::string_view what);
bool json_bool(const Json &object, std::string_view key, std::string_view what);
std::string json_text(const Json &object, std::string_view key, std::string_view what);
double json_double(const Json &object, std::string_view key, std::string_view what);

// JSON texts nest at most this deep: enough for values nested to kMaxNesting in the engine's
// files (a record takes three levels there), and shallow enough for the recursive functions
// that copy, compare and print JSON.
constexpr std::size_t kMaxJsonNesting = 4 * kMaxNesting;

// Sees each value as the parser reaches it, before the document is whole, so that a reader can
// refuse a document too large for it early: `depth` is 0 for the document itself, and
// members[d] is the name of the member being read in the object open at depth d ("" for an
// array).
using JsonWatch = std::function<void(std::size_t depth, const std::vector<std::string> &members)>;

// Parses a whole text as JSON in time linear in its length; a malformed one, one nested deeper
// than kMaxJsonNesting or one with a number beyond the double range throws a Format error
// naming `what` (and the member that holds the number).
Json parse_json(std::string_view text, std::string_view what, const JsonWatch &watch = {});

// Checks {"format": tag, "version": v} with 1 <= v <= max_version; returns v.
int check_format(const Json &document, std::string_view tag, int max_version);

// Writes `text` to a temporary file in the folder of `path`, then renames it over `path`,
// so the target never holds a partial file.
void write_file_atomically(const std::string &path, std::string_view text);
std::string read_file(const std::string &path);

}  // namespace tse

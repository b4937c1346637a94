// engine/src/curation/answer_json.cc
#include "tse/curation/answer_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "tse/collections/collection.h"
#include "tse/collections/statistics.h"
#include "tse/core/error.h"
#include "tse/reducers/general.h"

namespace tse::curation {

namespace {

using collections::Observation;
using collections::Statistics;

// Writes engine values as JSON by appending to one string, choosing the form by kind and recursing
// through lists, records and the handle types that have a JSON form. `append_json` takes a whole
// value, and the writers for handles call back into it for the values they hold. Doubles and
// strings each have a single writer, so they look the same wherever they occur. Opaque values and
// other handles end in an error, by which time `out` may already hold part of the text.
void append_member(std::string &out, const char *name, bool first) {
    if (!first) out += ',';
    out += '"';
    out += name;
    out += "\":";
}

void append_observation(std::string &out, const std::shared_ptr<Observation> &o) {
    // A null pointer becomes a JSON null, so the `first` and `last` members of the statistics are
    // present either way.
    if (!o) {
        out += "null";
        return;
    }
    out += "{\"tick\":";
    out += std::to_string(o->tick());
    out += ",\"value\":";
    append_json(out, o->value());
    out += '}';
}

void append_statistics(std::string &out, const Statistics &s) {
    out += '{';
    append_member(out, "count", true);
    out += std::to_string(s.count);
    append_member(out, "unique", false);
    out += std::to_string(s.unique);
    append_member(out, "top", false);
    append_json(out, s.top);
    append_member(out, "frequency", false);
    out += std::to_string(s.frequency);
    append_member(out, "first", false);
    append_observation(out, s.first);
    append_member(out, "last", false);
    append_observation(out, s.last);
    append_member(out, "min_inter_arrival", false);
    // The gap text goes in without quotes, so it has to be a JSON token by itself.
    out += collections::gap_text(s.min_inter_arrival);
    append_member(out, "max_inter_arrival", false);
    out += collections::gap_text(s.max_inter_arrival);
    append_member(out, "mean_inter_arrival", false);
    append_json_double(out, s.mean_inter_arrival);
    out += '}';
}

// An object member per value; a value that is no text is named by its JSON text.
void append_counts(std::string &out, const reducers::ValueCounts &counts) {
    out += '{';
    for (std::size_t i = 0; i < counts.entries.size(); ++i) {
        const auto &[value, count] = counts.entries[i];
        if (i) out += ',';
        if (value.kind() == ValueKind::Str) {
            append_json_text(out, value.as_str());
        } else {
            // Member names must be strings, so the value is written as JSON first and that text is
            // then quoted: the double 1.0 is named "1.0" and a null "null".
            std::string name;
            append_json(name, value);
            append_json_text(out, name);
        }
        out += ':';
        out += std::to_string(count);
    }
    out += '}';
}

// Each cast gives null for another type and the next one is tried. A further handle type with a
// JSON form needs its cast ahead of the failure.
void append_handle(std::string &out, const std::shared_ptr<Object> &handle) {
    if (auto s = std::dynamic_pointer_cast<Statistics>(handle)) return append_statistics(out, *s);
    if (auto o = std::dynamic_pointer_cast<Observation>(handle)) return append_observation(out, o);
    if (auto c = std::dynamic_pointer_cast<reducers::ValueCounts>(handle))
        return append_counts(out, *c);
    fail(ErrorKind::IllegalArgument, "curation: the engine object ", handle->text(),
         " cannot be written as JSON");
}

}  // namespace

// Writes at `at`, which needs `kJsonDoubleRoom` characters free, and returns the end without a
// terminator. 2.0 comes out of `to_chars` as 2 and is extended to 2.0, while 1e+22 has an exponent
// and stays as it is.
char *write_json_double(char *at, double value) {
    const auto token = [at](std::string_view text) {
        std::memcpy(at, text.data(), text.size());
        return at + text.size();
    };
    // Standard JSON has no token for NaN or the infinities. These spellings are the ones Python's
    // json module reads and writes.
    if (std::isnan(value)) return token("NaN");
    if (std::isinf(value)) return token(value > 0 ? "Infinity" : "-Infinity");
    // Shortest round-trip digits; an integral-looking one gets ".0" so that it reads back as a
    // float.
    char *end = std::to_chars(at, at + kJsonDoubleRoom, value).ptr;
    // Only an integral value can be written without a point or an exponent.
    if (value == std::trunc(value) &&
        std::find_if(at, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

void append_json_double(std::string &out, double value) {
    char buffer[kJsonDoubleRoom];
    // The returned end bounds the copy, since the buffer has no terminator.
    out.append(buffer, write_json_double(buffer, value));
}

void append_json_text(std::string &out, const std::string &text) {
    // The arguments ask for compact output with non-ASCII characters escaped, and for invalid
    // UTF-8 to be replaced instead of throwing, so any bytes in a string give ASCII JSON.
    out += nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

void append_json(std::string &out, const Value &value) {
    switch (value.kind()) {
        case ValueKind::Null:
            out += "null";
            return;
        case ValueKind::Bool:
            out += value.as_bool() ? "true" : "false";
            return;
        case ValueKind::Long:
            out += std::to_string(value.as_long());
            return;
        case ValueKind::Double:
            append_json_double(out, value.as_double());
            return;
        case ValueKind::Str:
            append_json_text(out, value.as_str());
            return;
        case ValueKind::List: {
            out += '[';
            // A flag is needed because `out` can already hold the caller's text, so its length
            // does not tell whether an item came before.
            bool first = true;
            for (const Value &v : value.as_list()) {
                if (!first) out += ',';
                first = false;
                append_json(out, v);
            }
            out += ']';
            return;
        }
        case ValueKind::Record: {
            out += '{';
            bool first = true;
            for (const auto &[key, v] : value.as_record().entries()) {
                if (!first) out += ',';
                first = false;
                // JSON object keys are strings, so the long key 7 is written as "7".
                append_json_text(out, std::holds_alternative<long long>(key)
                                          ? std::to_string(std::get<long long>(key))
                                          : std::get<std::string>(key));
                out += ':';
                append_json(out, v);
            }
            out += '}';
            return;
        }
        case ValueKind::Handle:
            append_handle(out, value.as_handle());
            return;
        case ValueKind::Opaque:
            fail(ErrorKind::IllegalArgument, "curation: the foreign value ",
                 value.as_opaque()->repr(), " cannot be written as JSON");
    }
}

}  // namespace tse::curation

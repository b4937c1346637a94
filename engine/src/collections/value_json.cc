// engine/src/collections/value_json.cc
#include "tse/collections/value_json.h"

#include <climits>
#include <cmath>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse::collections {

namespace {

// Converts values to JSON text and back in a form that keeps what plain JSON would lose. A record
// becomes {"r":[[key,value],...]} and a non-finite double becomes an object such as {"d":"NaN"};
// the other kinds that can be stored map to their JSON counterparts. Writing recurses over the
// value and appends to one string, while reading walks an already parsed tree. Both directions
// carry a depth and check it before they descend into a container, and both put the caller's
// `where` text into their errors.
void write_text(std::string &out, const std::string &text) { out += Json(text).dump(); }

}  // namespace

Record::Key key_from_json(const Json &k, const std::string &where) {
    // The library counts unsigned numbers as integers too, so this test has to come first:
    // 9223372036854775808 is refused here, whereas get<long long>() would wrap it to a negative
    // key.
    if (k.is_number_unsigned() && k.get<unsigned long long>() > LLONG_MAX)
        fail(ErrorKind::Format, where, ": the key ", k.dump(), " is out of the 64-bit range");
    if (k.is_number_integer()) return k.get<long long>();
    if (k.is_string()) return k.get<std::string>();
    fail(ErrorKind::Format, where, ": a key must be an integer or a text");
}

namespace {

void append_at(std::string &out, const Value &v, const std::string &where, std::size_t depth) {
    // Only containers count as a level. With the depth starting at 0, an outer list is checked as
    // 1 and a list inside it as 2.
    if (v.kind() == ValueKind::List || v.kind() == ValueKind::Record)
        check_nesting(depth + 1, ErrorKind::IllegalArgument, where);
    switch (v.kind()) {
        case ValueKind::Null:
            out += "null";
            return;
        case ValueKind::Bool:
            out += v.as_bool() ? "true" : "false";
            return;
        case ValueKind::Long:
            out += std::to_string(v.as_long());
            return;
        case ValueKind::Double: {
            const double d = v.as_double();
            if (std::isfinite(d)) {
                // The point or exponent makes the parser return a float: 2.0 written as 2 would
                // come back as a Long.
                out += python_double_text(d);  // always with a point or an exponent
            } else {
                // JSON has no literal for these. value_at recognises exactly this one-member
                // shape, so the two must change together.
                out += std::isnan(d) ? "{\"d\":\"NaN\"}"
                       : d > 0       ? "{\"d\":\"Infinity\"}"
                                     : "{\"d\":\"-Infinity\"}";
            }
            return;
        }
        case ValueKind::Str:
            write_text(out, v.as_str());
            return;
        case ValueKind::List: {
            out += "[";
            bool first = true;
            for (const Value &item : v.as_list()) {
                if (!first) out += ",";
                first = false;
                append_at(out, item, where, depth + 1);
            }
            out += "]";
            return;
        }
        case ValueKind::Record: {
            out += "{\"r\":[";
            bool first = true;
            for (const auto &[key, item] : v.as_record().entries()) {
                if (!first) out += ",";
                first = false;
                out += "[";
                // An integer key goes out bare and a text key quoted, so 1 and "1" are still two
                // different keys when key_from_json reads them.
                if (std::holds_alternative<long long>(key)) {
                    out += std::to_string(std::get<long long>(key));
                } else {
                    write_text(out, std::get<std::string>(key));
                }
                out += ",";
                append_at(out, item, where, depth + 1);
                out += "]";
            }
            out += "]}";
            return;
        }
        case ValueKind::Handle:
        case ValueKind::Opaque:
            fail(ErrorKind::IllegalArgument, where, " is a ", value_kind_name(v.kind()),
                 ", which a file cannot hold");
    }
}

Value value_at(const Json &j, const std::string &where, std::size_t depth) {
    switch (j.type()) {
        case Json::value_t::null:
            return Value();
        case Json::value_t::boolean:
            return Value(j.get<bool>());
        case Json::value_t::number_integer:
            return Value(j.get<long long>());
        case Json::value_t::number_unsigned: {
            const auto n = j.get<unsigned long long>();
            // The parser gives non-negative integers the unsigned type, so an ordinary 5 passes
            // through here as well as numbers too large for a Long.
            if (n > static_cast<unsigned long long>(LLONG_MAX))
                fail(ErrorKind::Format, where, ": integer out of range");
            return Value(static_cast<long long>(n));
        }
        case Json::value_t::number_float:
            return Value(j.get<double>());
        case Json::value_t::string:
            return Value(j.get<std::string>());
        case Json::value_t::array: {
            check_nesting(depth + 1, ErrorKind::Format, where);
            List items;
            for (const Json &item : j) items.push_back(value_at(item, where, depth + 1));
            return Value(std::move(items));
        }
        case Json::value_t::object: {
            // contains() must come before j["d"], because looking up an absent key in a const Json
            // is undefined. An object with a further member, or with a "d" that is not a text,
            // ends in the error at the bottom.
            if (j.size() == 1 && j.contains("d") && j["d"].is_string())
                return Value(json_to_double(j["d"], where));
            if (j.size() == 1 && j.contains("r") && j["r"].is_array()) {
                check_nesting(depth + 1, ErrorKind::Format, where);
                Record record;
                for (const Json &entry : j["r"]) {
                    if (!entry.is_array() || entry.size() != 2)
                        fail(ErrorKind::Format, where, ": a record entry must be [key, value]");
                    record.set(key_from_json(entry[0], where),
                               value_at(entry[1], where, depth + 1));
                }
                return Value(std::move(record));
            }
            break;
        }
        default:
            break;
    }
    fail(ErrorKind::Format, where, ": not a value: ", j.dump());
}

}  // namespace

void append_value_json(std::string &out, const Value &v, const std::string &where) {
    append_at(out, v, where, 0);
}

// `depth` is the number of levels already around `j`, so a value embedded in a larger document
// shares one nesting limit with it: given 3, an array here is checked as level 4.
Value value_from_json(const Json &j, const std::string &where, std::size_t depth) {
    return value_at(j, where, depth);
}

}  // namespace tse::collections

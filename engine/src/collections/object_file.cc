// engine/src/collections/object_file.cc
#include <climits>
#include <cmath>
#include <map>

#include "tse/collections/multiseries.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"

namespace tse::collections {

namespace {

constexpr const char *kTag = "tse.multiseries-objects";

void write_text(std::string &out, const std::string &text) { out += Json(text).dump(); }

void write_value(std::string &out, const Value &v, const std::string &where) {
    switch (v.kind()) {
        case ValueKind::Null: out += "null"; return;
        case ValueKind::Bool: out += v.as_bool() ? "true" : "false"; return;
        case ValueKind::Long: out += std::to_string(v.as_long()); return;
        case ValueKind::Double: {
            const double d = v.as_double();
            if (std::isfinite(d)) {
                out += python_double_text(d);  // always with a point or an exponent
            } else {
                out += std::isnan(d) ? "{\"d\":\"NaN\"}" : d > 0 ? "{\"d\":\"Infinity\"}"
                                                                  : "{\"d\":\"-Infinity\"}";
            }
            return;
        }
        case ValueKind::Str: write_text(out, v.as_str()); return;
        case ValueKind::List: {
            out += "[";
            bool first = true;
            for (const Value &item : v.as_list()) {
                if (!first) out += ",";
                first = false;
                write_value(out, item, where);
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
                if (std::holds_alternative<long long>(key)) {
                    out += std::to_string(std::get<long long>(key));
                } else {
                    write_text(out, std::get<std::string>(key));
                }
                out += ",";
                write_value(out, item, where);
                out += "]";
            }
            out += "]}";
            return;
        }
        case ValueKind::Handle:
        case ValueKind::Opaque:
            fail(ErrorKind::IllegalArgument, "objectFile: the value at ", where, " is a ",
                 value_kind_name(v.kind()), ", which an object file cannot hold");
    }
}

Record::Key read_key(const Json &k, std::size_t line) {
    if (k.is_number_integer()) return k.get<long long>();
    if (k.is_string()) return k.get<std::string>();
    fail(ErrorKind::Format, "object file line ", line, ": a key must be an integer or a text");
}

Value read_value(const Json &j, std::size_t line) {
    switch (j.type()) {
        case Json::value_t::null: return Value();
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: return Value(j.get<long long>());
        case Json::value_t::number_unsigned: {
            const auto n = j.get<unsigned long long>();
            if (n > static_cast<unsigned long long>(LLONG_MAX))
                fail(ErrorKind::Format, "object file line ", line, ": integer out of range");
            return Value(static_cast<long long>(n));
        }
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get<std::string>());
        case Json::value_t::array: {
            List items;
            for (const Json &item : j) items.push_back(read_value(item, line));
            return Value(std::move(items));
        }
        case Json::value_t::object: {
            if (j.size() == 1 && j.contains("d") && j["d"].is_string())
                return Value(json_to_double(j["d"], "object file double"));
            if (j.size() == 1 && j.contains("r") && j["r"].is_array()) {
                Record record;
                for (const Json &entry : j["r"]) {
                    if (!entry.is_array() || entry.size() != 2)
                        fail(ErrorKind::Format, "object file line ", line,
                             ": a record entry must be [key, value]");
                    record.set(read_key(entry[0], line), read_value(entry[1], line));
                }
                return Value(std::move(record));
            }
            break;
        }
        default: break;
    }
    fail(ErrorKind::Format, "object file line ", line, ": not a value: ", j.dump());
}

}  // namespace

std::string object_file_text(const MultiSeries &series) {
    std::string out = "{\"format\":\"" + std::string(kTag) + "\",\"version\":1}\n";
    for (const auto &[key, s] : series.entries()) {
        std::string key_json;
        if (std::holds_alternative<long long>(key)) {
            key_json = std::to_string(std::get<long long>(key));
        } else {
            write_text(key_json, std::get<std::string>(key));
        }
        out += "{\"k\":" + key_json + "}\n";  // declares the key, also of an empty series
        const auto c = s->collect();
        for (std::size_t i = 0; i < c->size(); ++i) {
            out += "{\"k\":" + key_json + ",\"t\":" + std::to_string(c->tick(i)) + ",\"v\":";
            write_value(out, c->value(i), "key " + key_json + ", tick " + std::to_string(c->tick(i)));
            out += "}\n";
        }
    }
    return out;
}

MultiSeries::Ptr read_object_file_text(std::string_view text) {
    std::map<Record::Key, std::pair<std::vector<long long>, ValueColumn>> columns;
    std::size_t line = 0, at = 0;
    bool header = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view body = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (body.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        Json j = Json::parse(body.begin(), body.end(), nullptr, false);
        if (j.is_discarded()) fail(ErrorKind::Format, "object file line ", line, ": not valid JSON");
        if (!header) {
            check_format(j, kTag, 1);
            header = true;
            continue;
        }
        if (j.is_object() && j.size() == 1 && j.contains("k")) {
            columns[read_key(j["k"], line)];
            continue;
        }
        if (!j.is_object() || j.size() != 3 || !j.contains("k") || !j.contains("t") ||
            !j.contains("v") || !j["t"].is_number_integer()) {
            fail(ErrorKind::Format, "object file line ", line,
                 ": expected {\"k\":key,\"t\":integer tick,\"v\":value}");
        }
        if (j["t"].is_number_unsigned() && j["t"].get<unsigned long long>() > LLONG_MAX)
            fail(ErrorKind::Format, "object file line ", line, ": tick out of range");
        auto &column = columns[read_key(j["k"], line)];
        column.second.push_back(read_value(j["v"], line));
        column.first.push_back(j["t"].get<long long>());
    }
    if (!header) fail(ErrorKind::Format, "object file: no '", kTag, "' header line");
    std::map<Record::Key, Series::Ptr> series;
    for (auto &[key, column] : columns) {
        series[key] = Series::of(
            ObservationCollection::sorted(std::move(column.first), std::move(column.second)));
    }
    return MultiSeries::from_map(std::move(series));
}

MultiSeries::Ptr read_object_file(const std::string &path) {
    return read_object_file_text(read_file(path));
}

}  // namespace tse::collections

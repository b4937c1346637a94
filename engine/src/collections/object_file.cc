// engine/src/collections/object_file.cc
#include <climits>
#include <cmath>
#include <map>

#include "tse/collections/multiseries.h"
#include "tse/collections/value_json.h"
#include "tse/core/error.h"
#include "tse/core/format.h"
#include "tse/core/json_io.h"

namespace tse::collections {

namespace {

// Writes a set of keyed series as text with one JSON object per line, and reads that text back. A
// header with format tag and version comes first; then each key has a line of its own, followed by
// a line such as {"k":"a","t":5,"v":1.5} for each observation. The reading side gathers ticks and
// values per key and builds the series only after the last line, so an error anywhere yields no
// partial result.
constexpr const char *kTag = "tse.multiseries-objects";

// Dumping as JSON quotes and escapes the text, so a newline inside a key cannot split its line.
void write_text(std::string &out, const std::string &text) { out += Json(text).dump(); }

}  // namespace

std::string object_file_text(const MultiSeries &series) {
    std::string out = "{\"format\":\"" + std::string(kTag) + "\",\"version\":1}\n";
    for (const auto &[key, s] : series.entries()) {
        std::string key_json;
        // Integer keys are written bare and text keys quoted, so 7 and "7" stay distinct in the
        // file.
        if (std::holds_alternative<long long>(key)) {
            key_json = std::to_string(std::get<long long>(key));
        } else {
            write_text(key_json, std::get<std::string>(key));
        }
        out += "{\"k\":" + key_json + "}\n";  // declares the key, also of an empty series
        const auto c = s->collect();
        for (std::size_t i = 0; i < c->size(); ++i) {
            out += "{\"k\":" + key_json + ",\"t\":" + std::to_string(c->tick(i)) + ",\"v\":";
            append_value_json(out, c->value(i),
                              "objectFile: the value at key " + key_json + ", tick " +
                                  std::to_string(c->tick(i)));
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
        // A last line without a newline ends at the end of the text; at then moves past the size
        // and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view body = text.substr(at, end - at);
        at = end + 1;
        // Blank lines are counted before they are skipped, so the number in an error matches the
        // file.
        ++line;
        if (body.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const std::string where = "object file line " + std::to_string(line);
        Json j = parse_json(body, where);
        // The first line that is not blank has to be the header.
        if (!header) {
            check_format(j, kTag, 1);
            header = true;
            continue;
        }
        if (j.is_object() && j.size() == 1 && j.contains("k")) {
            // Indexing creates an empty column for a new key and leaves an existing one as it is,
            // so a key without observations survives the round trip.
            columns[key_from_json(j["k"], where)];
            continue;
        }
        if (!j.is_object() || j.size() != 3 || !j.contains("k") || !j.contains("t") ||
            !j.contains("v") || !j["t"].is_number_integer()) {
            fail(ErrorKind::Format, where, ": expected {\"k\":key,\"t\":integer tick,\"v\":value}");
        }
        // An unsigned value above LLONG_MAX, such as 9223372036854775808, would not fit the signed
        // tick read below.
        if (j["t"].is_number_unsigned() && j["t"].get<unsigned long long>() > LLONG_MAX)
            fail(ErrorKind::Format, where, ": tick out of range");
        auto &column = columns[key_from_json(j["k"], where)];
        column.second.push_back(value_from_json(j["v"], where, kObservationLevel));
        column.first.push_back(j["t"].get<long long>());
    }
    if (!header) fail(ErrorKind::Format, "object file: no '", kTag, "' header line");
    std::map<Record::Key, Series::Ptr> series;
    for (auto &[key, column] : columns) {
        // Lines of different keys may be interleaved, as each goes to the column of its own key.
        // Putting the ticks in order is left to sorted.
        series[key] = Series::of(
            ObservationCollection::sorted(std::move(column.first), std::move(column.second)));
    }
    return MultiSeries::from_map(std::move(series));
}

MultiSeries::Ptr read_object_file(const std::string &path) {
    return read_object_file_text(read_file(path));
}

}  // namespace tse::collections

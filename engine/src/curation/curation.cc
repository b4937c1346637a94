// engine/src/curation/curation.cc
#include "tse/curation/curation.h"

#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/curation/answer_json.h"
#include "tse/curation/sampling.h"
#include "tse/curation/windows.h"

namespace tse::curation {

namespace {

using collections::MultiSeries;
using collections::ObservationCollection;
using collections::Series;
using collections::UnaryReducer;
using collections::ValueColumn;

std::string key_text(const Record::Key &key) {
    return std::holds_alternative<long long>(key) ? std::to_string(std::get<long long>(key))
                                                  : std::get<std::string>(key);
}

void check(const Request &r) {
    if (!r.data) fail(ErrorKind::IllegalArgument, "curation: the data multi-series is null");
    if (r.left_delta < 0 || r.right_delta < 0)
        fail(ErrorKind::IllegalArgument, "curation: left_delta=", r.left_delta,
             " and right_delta=", r.right_delta, " must not be negative");
    if (r.left_delta > std::numeric_limits<long long>::max() - r.right_delta)
        fail(ErrorKind::IllegalArgument, "curation: left_delta + right_delta is too large");
    if (r.form == Form::Training) {
        if (!r.anchor) fail(ErrorKind::IllegalArgument, "curation: anchor/filter is null");
        check_share(r.positive_share, "pos_perc");
        check_share(r.negative_share, "neg_perc");
    }
    offsets(r.feature_range, r.left_delta, r.right_delta, "feature range");
    if (r.label_values) offsets(r.label_range, r.left_delta, r.right_delta, "label range");
}

// The label series of each data key.
std::vector<Series::Ptr> label_series(const Request &r) {
    std::vector<Series::Ptr> out;
    for (const auto &[key, series] : r.data->entries()) {
        if (!r.labels) {
            out.push_back(series);
        } else if (auto own = r.labels->get(key)) {
            out.push_back(own);
        } else if (r.labels->entries().size() == 1) {
            out.push_back(r.labels->entries().begin()->second);
        } else {
            fail(ErrorKind::IllegalArgument, "no label series for key ", key_text(key));
        }
    }
    return out;
}

// The observations of `c` with ticks in [from, to]: their values as a JSON array, or the
// reducer's answer over them.
void append_window(std::string &out, const ObservationCollection &c, long long from, long long to,
                   const UnaryReducer *reducer) {
    const auto [lo, hi] = tick_span(c, from, to);
    if (reducer) {
        std::vector<long long> ticks(c.ticks().begin() + lo, c.ticks().begin() + hi);
        std::vector<Value> values;
        values.reserve(hi - lo);
        for (std::size_t i = lo; i < hi; ++i) values.push_back(c.value(i));
        auto window = ObservationCollection::sorted(std::move(ticks),
                                                    ValueColumn(std::move(values)), c.trs());
        append_json(out, reducer->reduce(*window));
        return;
    }
    out += '[';
    const ValueColumn &column = c.values();
    for (std::size_t i = lo; i < hi; ++i) {
        if (i > lo) out += ',';
        if (column.is_double()) {
            append_json_double(out, column.doubles()[i]);
        } else {
            append_json(out, column.at(i));
        }
    }
    out += ']';
}

std::string curate_key(const Request &r, const Record::Key &key, const Series &data_series,
                       const Series &label_source) {
    const auto data = data_series.collect();
    const auto labels = label_source.collect();
    const long long left = r.left_delta, right = r.right_delta;
    auto anchors = anchor_points(*data, *labels, r.anchor.get(), left, right, r.form);
    if (r.form == Form::Training) {
        anchors = sample(anchors, r.positive_share, r.negative_share, key);
        if (!r.with_replacement) anchors = without_overlaps(anchors, left, right);
    }
    const auto [f0, f1] = offsets(r.feature_range, left, right, "feature range");
    const auto [l0, l1] = r.label_values ? offsets(r.label_range, left, right, "label range")
                                         : std::pair<long long, long long>{0, 0};
    std::string key_json;
    if (std::holds_alternative<long long>(key)) {
        key_json = std::to_string(std::get<long long>(key));
    } else {
        append_json_text(key_json, std::get<std::string>(key));
    }
    std::string out;
    std::size_t done = 0;
    for (const Anchor &a : anchors) {
        if ((done++ & 255) == 0) check_cancelled();
        const long long start = a.tick - left;
        out += "{\"key\":";
        out += key_json;
        out += ",\"label\":";
        if (r.label_values) {
            append_window(out, *labels, start + l0, start + l1, r.label_reducer.get());
        } else {
            out += a.positive ? "true" : "false";
        }
        out += ",\"feature\":";
        append_window(out, *data, start + f0, start + f1, r.feature_reducer.get());
        out += "},";
    }
    return out;
}

}  // namespace

std::string curate(const Request &r, const Workers &workers) {
    check(r);
    const auto labels = label_series(r);
    std::vector<std::pair<Record::Key, Series::Ptr>> keys(r.data->entries().begin(),
                                                          r.data->entries().end());
    const auto items = workers.map<std::string>(keys.size(), [&](std::size_t i) {
        return curate_key(r, keys[i].first, *keys[i].second, *labels[i]);
    });
    std::size_t size = 0;
    for (const auto &part : items) size += part.size();
    std::string out;
    out.reserve(size + 24);
    out += "{\"key_and_vector\":[";
    for (const auto &part : items) out += part;
    if (out.back() == ',') out.pop_back();
    out += "]}";
    return out;
}

}  // namespace tse::curation

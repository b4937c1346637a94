// engine/src/curation/curation.cc
#include "tse/curation/curation.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/curation/answer_json.h"
#include "tse/curation/number_windows.h"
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

using Span = std::pair<std::size_t, std::size_t>;

std::size_t count_values(const std::vector<Span> &spans) {
    std::size_t n = 0;
    for (const auto &[lo, hi] : spans) n += hi - lo;
    return n;
}

// Writes the windows of one collection: the reducer's answer over each, or its values as an
// array.
class WindowWriter {
  public:
    WindowWriter(const ObservationCollection &c, const std::vector<Span> &spans,
                 const UnaryReducer *reducer)
        : c_(c), spans_(spans), reducer_(reducer) {
        // Windows that overlap copy the text of values written once.
        if (!reducer && count_values(spans) > c.size()) format_every_value();
    }

    void write(JsonText &out, std::size_t item) const {
        const auto [lo, hi] = spans_[item];
        if (reducer_) return out.append(reduced(lo, hi));
        if (!starts_.empty()) {
            out.append("[");
            if (lo < hi)
                out.append({formatted_.data() + starts_[lo], starts_[hi] - starts_[lo] - 1});
            return out.append("]");
        }
        const ValueColumn &column = c_.values();
        if (!column.is_double()) {
            std::string text = "[";
            for (std::size_t i = lo; i < hi; ++i) {
                if (i > lo) text += ',';
                append_json(text, column.at(i));
            }
            return out.append(text += ']');
        }
        char *at = out.room(2 + (hi - lo) * (kJsonDoubleRoom + 1));
        *at++ = '[';
        for (std::size_t i = lo; i < hi; ++i) {
            if (i > lo) *at++ = ',';
            at = write_json_double(at, column.doubles()[i]);
        }
        *at++ = ']';
        out.end_at(at);
    }

  private:
    std::string reduced(std::size_t lo, std::size_t hi) const {
        std::vector<long long> ticks(c_.ticks().begin() + lo, c_.ticks().begin() + hi);
        std::vector<Value> values;
        values.reserve(hi - lo);
        for (std::size_t i = lo; i < hi; ++i) values.push_back(c_.value(i));
        auto window = ObservationCollection::sorted(std::move(ticks),
                                                    ValueColumn(std::move(values)), c_.trs());
        std::string text;
        append_json(text, reducer_->reduce(*window));
        return text;
    }

    // Every value followed by a comma; value i starts at starts_[i].
    void format_every_value() {
        starts_.reserve(c_.size() + 1);
        for (std::size_t i = 0; i < c_.size(); ++i) {
            starts_.push_back(formatted_.size());
            append_json(formatted_, c_.value(i));
            formatted_ += ',';
        }
        starts_.push_back(formatted_.size());
    }

    const ObservationCollection &c_;
    const std::vector<Span> &spans_;
    const UnaryReducer *reducer_;
    std::string formatted_;
    std::vector<std::size_t> starts_;
};

std::string key_json(const Record::Key &key) {
    if (std::holds_alternative<long long>(key)) return std::to_string(std::get<long long>(key));
    std::string out;
    append_json_text(out, std::get<std::string>(key));
    return out;
}

// The first index from `at` on whose tick is not `before` the bound, galloping from `at`:
// windows of anchors in tick order move forward by a few observations at a time.
template <class Before>
std::size_t advance(collections::TickSpan ticks, std::size_t at, Before before) {
    std::size_t lo = at, hi = at, step = 1;
    while (hi < ticks.size() && before(ticks[hi])) {
        lo = hi + 1;
        hi = lo + step;
        step *= 2;
    }
    hi = std::min(hi, ticks.size());
    return static_cast<std::size_t>(
        std::partition_point(ticks.begin() + lo, ticks.begin() + hi, before) - ticks.begin());
}

// The observation indices of each anchor's window [start + offset0, start + offset1], for
// anchors in tick order.
std::vector<Span> spans(const ObservationCollection &c, const std::vector<Anchor> &anchors,
                        long long left, std::pair<long long, long long> offsets) {
    std::vector<Span> out;
    out.reserve(anchors.size());
    std::size_t lo = 0, hi = 0;
    for (const Anchor &a : anchors) {
        const long long from = a.tick - left + offsets.first, to = a.tick - left + offsets.second;
        lo = advance(c.ticks(), lo, [from](long long t) { return t < from; });
        hi = advance(c.ticks(), std::max(lo, hi), [to](long long t) { return t <= to; });
        out.push_back({lo, hi});
    }
    return out;
}

// The items' windows as numbers; false when one of them is not a plain numeric array.
bool add_numbers(KeyItems &out, const Request &r, const std::vector<Anchor> &anchors,
                 const ObservationCollection &data, const ObservationCollection &labels,
                 const std::vector<Span> &feature_spans, const std::vector<Span> &label_spans) {
    if (!r.label_values)
        for (const Anchor &a : anchors) out.truths.push_back(a.positive ? 1 : 0);
    out.features.bounds.reserve(anchors.size() + 1);
    if (r.label_values) out.labels.bounds.reserve(anchors.size() + 1);
    if (data.values().is_double()) out.features.doubles.reserve(count_values(feature_spans));
    if (labels.values().is_double()) out.labels.doubles.reserve(count_values(label_spans));
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        if (r.label_values &&
            !add_window(out.labels, labels.values(), label_spans[i].first, label_spans[i].second))
            return false;
        if (!add_window(out.features, data.values(), feature_spans[i].first,
                        feature_spans[i].second))
            return false;
    }
    return true;
}

KeyItems curate_key(const Request &r, const Record::Key &key, const Series &data_series,
                    const Series &label_source, bool numbers) {
    const auto data = data_series.collect();
    const auto labels = label_source.collect();
    const long long left = r.left_delta, right = r.right_delta;
    auto anchors = anchor_points(*data, *labels, r.anchor.get(), left, right, r.form);
    if (r.form == Form::Training) {
        anchors = sample(anchors, r.positive_share, r.negative_share, key);
        if (!r.with_replacement) anchors = without_overlaps(anchors, left, right);
    }
    const auto feature_spans =
        spans(*data, anchors, left, offsets(r.feature_range, left, right, "feature range"));
    const auto label_spans =
        r.label_values
            ? spans(*labels, anchors, left, offsets(r.label_range, left, right, "label range"))
            : std::vector<Span>{};
    const WindowWriter features(*data, feature_spans, r.feature_reducer.get());
    const WindowWriter label_windows(*labels, label_spans, r.label_reducer.get());

    KeyItems out;
    out.key = key;
    out.key_json = key_json(key);
    out.count = anchors.size();
    out.numeric = numbers && !r.label_reducer && !r.feature_reducer;
    const std::string head = "{\"key\":" + out.key_json + ",\"label\":";
    JsonText &text = out.text;
    // Room for every item's longest form, so that the text rarely grows.
    const std::size_t values = count_values(feature_spans) + count_values(label_spans);
    text.reserve(anchors.size() * (head.size() + 32) + values * (kJsonDoubleRoom - 6));
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        if ((i & 255) == 0) check_cancelled();
        if (i > 0) text.append(",");
        text.append(head);
        if (r.label_values) {
            label_windows.write(text, i);
        } else {
            text.append(anchors[i].positive ? "true" : "false");
        }
        text.append(",\"feature\":");
        features.write(text, i);
        text.append("}");
    }
    if (out.numeric)
        out.numeric = add_numbers(out, r, anchors, *data, *labels, feature_spans, label_spans);
    return out;
}

}  // namespace

std::vector<KeyItems> curate_keys(const Request &r, const Workers &workers, bool numbers) {
    check(r);
    const auto labels = label_series(r);
    std::vector<std::pair<Record::Key, Series::Ptr>> keys(r.data->entries().begin(),
                                                          r.data->entries().end());
    auto items = workers.map<KeyItems>(keys.size(), [&](std::size_t i) {
        return curate_key(r, keys[i].first, *keys[i].second, *labels[i], numbers);
    });
    // The numbers stand for the whole answer or for none of it.
    const bool numeric =
        std::all_of(items.begin(), items.end(), [](const KeyItems &k) { return k.numeric; });
    if (!numeric) {
        for (KeyItems &k : items) {
            k.numeric = false;
            k.truths = {};
            k.labels = k.features = NumberWindows{};
        }
    }
    return items;
}

std::vector<std::string_view> answer_pieces(const std::vector<KeyItems> &keys) {
    std::vector<std::string_view> out{"{\"key_and_vector\":["};
    bool first = true;
    for (const KeyItems &k : keys) {
        if (k.text.view().empty()) continue;
        if (!first) out.push_back(",");
        first = false;
        out.push_back(k.text.view());
    }
    out.push_back("]}");
    return out;
}

std::string curate(const Request &r, const Workers &workers) {
    const auto keys = curate_keys(r, workers, false);
    std::string out;
    for (std::string_view piece : answer_pieces(keys)) out += piece;
    return out;
}

}  // namespace tse::curation

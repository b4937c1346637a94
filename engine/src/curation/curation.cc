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

// Cuts items out of series, each with a key, a label and the feature window around an anchor, and
// writes them as JSON. `curate_blocks` checks the request, finds a label series for each data key,
// plans the keys in parallel and then writes their anchors in blocks, again in parallel. A key's
// plan is complete before its blocks are written, and the writers only read it. On request the
// blocks also carry their windows as numbers, which are kept for all blocks or for none.
// `answer_pieces` puts the frame and commas around the blocks' text, and `curate` joins the
// pieces.
std::string key_text(const Record::Key &key) {
    return std::holds_alternative<long long>(key) ? std::to_string(std::get<long long>(key))
                                                  : std::get<std::string>(key);
}

void check(const Request &r) {
    if (!r.data) fail(ErrorKind::IllegalArgument, "curation: the data multi-series is null");
    // Has to precede the next test, whose subtraction cannot overflow once `right_delta` is known
    // not to be negative.
    if (r.left_delta < 0 || r.right_delta < 0)
        fail(ErrorKind::IllegalArgument, "curation: left_delta=", r.left_delta,
             " and right_delta=", r.right_delta, " must not be negative");
    // Compares by subtraction because the sum itself could overflow.
    if (r.left_delta > std::numeric_limits<long long>::max() - r.right_delta)
        fail(ErrorKind::IllegalArgument, "curation: left_delta + right_delta is too large");
    // The anchor and the shares matter only for training; in another form the anchor may be null,
    // and `plan_key` passes it on as it is.
    if (r.form == Form::Training) {
        if (!r.anchor) fail(ErrorKind::IllegalArgument, "curation: anchor/filter is null");
        check_share(r.positive_share, "pos_perc");
        check_share(r.negative_share, "neg_perc");
    }
    // The result is dropped: the call is made for its failure, so that a bad range ends the
    // request before any series is collected. `plan_key` repeats it for the offsets.
    offsets(r.feature_range, r.left_delta, r.right_delta, "feature range");
    if (r.label_values) offsets(r.label_range, r.left_delta, r.right_delta, "label range");
}

// The label series of each data key.
std::vector<Series::Ptr> label_series(const Request &r) {
    // Filled in the order of the data entries, because `curate_blocks` pairs labels and keys by
    // position. Without label series the data labels itself; otherwise a series under the same key
    // wins, and a lone label series serves the keys that have none.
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

using SpanIt = std::vector<Span>::const_iterator;

// Overlapping windows count their shared values once for each window.
std::size_t count_values(SpanIt first, SpanIt last) {
    std::size_t n = 0;
    for (; first != last; ++first) n += first->second - first->first;
    return n;
}

// Writes the windows of one collection: the reducer's answer over each, or its values as an
// array.
class WindowWriter {
  public:
    // Lets `KeyPlan` start out empty. Such a writer has no collection and has to be assigned
    // before use.
    WindowWriter() = default;
    // The windows [0,3) and [1,4) over four values hold six in total, more than the collection, so
    // each value is formatted once and copied from there. Windows without overlap never exceed the
    // size and are formatted as they are written.
    WindowWriter(ObservationCollection::Ptr c, std::vector<Span> spans, const UnaryReducer *reducer)
        : c_(std::move(c)), spans_(std::move(spans)), reducer_(reducer) {
        // Windows that overlap copy the text of values written once.
        if (!reducer && count_values(spans_.begin(), spans_.end()) > c_->size())
            format_every_value();
    }

    const ObservationCollection &collection() const { return *c_; }
    const std::vector<Span> &spans() const { return spans_; }

    // `item` is the anchor's position in the plan, the same for labels and features.
    void write(JsonText &out, std::size_t item) const {
        const auto [lo, hi] = spans_[item];
        if (reducer_) return out.append(reduced(lo, hi));
        // Non-empty `starts_` is the sign that `format_every_value` has run; it leaves at least
        // the closing offset.
        if (!starts_.empty()) {
            out.append("[");
            // The last comma is cut off: 1.5 and 2.5 are stored as "1.5,2.5," with starts 0, 4 and
            // 8, so window [0,2) copies 8 - 0 - 1 = 7 characters. An empty window has no comma,
            // and the subtraction would wrap around.
            if (lo < hi)
                out.append({formatted_.data() + starts_[lo], starts_[hi] - starts_[lo] - 1});
            return out.append("]");
        }
        const ValueColumn &column = c_->values();
        // Other columns go through `Value`, so that longs, strings and nulls keep their own JSON
        // form.
        if (!column.is_double()) {
            std::string text = "[";
            for (std::size_t i = lo; i < hi; ++i) {
                if (i > lo) text += ',';
                append_json(text, column.at(i));
            }
            return out.append(text += ']');
        }
        // Asks for the longest possible form, two brackets and a comma for each value, then writes
        // straight into the buffer. `end_at` cuts the text back to what was used, so nothing else
        // may be appended in between.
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
    // Copies the window's ticks and values into a collection of its own, since the reducer takes a
    // whole collection. An empty window reaches the reducer as an empty collection.
    std::string reduced(std::size_t lo, std::size_t hi) const {
        std::vector<long long> ticks(c_->ticks().begin() + lo, c_->ticks().begin() + hi);
        std::vector<Value> values;
        values.reserve(hi - lo);
        for (std::size_t i = lo; i < hi; ++i) values.push_back(c_->value(i));
        auto window = ObservationCollection::sorted(std::move(ticks),
                                                    ValueColumn(std::move(values)), c_->trs());
        std::string text;
        append_json(text, reducer_->reduce(*window));
        return text;
    }

    // Every value followed by a comma; value i starts at starts_[i].
    void format_every_value() {
        starts_.reserve(c_->size() + 1);
        for (std::size_t i = 0; i < c_->size(); ++i) {
            starts_.push_back(formatted_.size());
            append_json(formatted_, c_->value(i));
            formatted_ += ',';
        }
        // One offset past the last value, so that `starts_[hi]` exists for a window that ends with
        // the collection.
        starts_.push_back(formatted_.size());
    }

    ObservationCollection::Ptr c_;
    std::vector<Span> spans_;
    // Not owned: the request holds the reducer and has to outlive the writer.
    const UnaryReducer *reducer_ = nullptr;
    std::string formatted_;
    // Offsets and not pointers, so they stay right when the writer is moved into its plan.
    std::vector<std::size_t> starts_;
};

// A long key stays a JSON number and a string key is quoted and escaped, whereas `key_text` gives
// the bare text for messages.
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
    // `before` has to hold for a leading run of ticks and for none after it. Starting at 10 with
    // the answer 15, the probes are 10, 12 and 15, and the search is then left with [13,15).
    // Everything below `lo` is known to be before the bound.
    std::size_t lo = at, hi = at, step = 1;
    while (hi < ticks.size() && before(ticks[hi])) {
        lo = hi + 1;
        hi = lo + step;
        step *= 2;
    }
    // The last jump can pass the end.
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
    // Both positions carry over from one anchor to the next, which is why the anchors must be in
    // tick order: they never move back.
    std::size_t lo = 0, hi = 0;
    for (const Anchor &a : anchors) {
        // A tick of 100 with `left` 10 and offsets 0 and 10 gives the window from 90 to 100.
        const long long from = a.tick - left + offsets.first, to = a.tick - left + offsets.second;
        lo = advance(c.ticks(), lo, [from](long long t) { return t < from; });
        // Both bounds are inclusive, so `hi` stops at the first tick after `to` and the span is
        // half-open: ticks 1, 5, 9 with the window 5 to 9 give {1, 3}. Starting no lower than `lo`
        // keeps an empty window at {lo, lo}.
        hi = advance(c.ticks(), std::max(lo, hi), [to](long long t) { return t <= to; });
        out.push_back({lo, hi});
    }
    return out;
}

// What the items of one key are cut from: its anchors and its label and feature windows.
struct KeyPlan {
    std::string key_json;
    std::vector<Anchor> anchors;
    // Window i of each belongs to `anchors[i]`. `labels` has no windows when the label is the
    // anchor's truth value.
    WindowWriter labels, features;
};

KeyPlan plan_key(const Request &r, const Record::Key &key, const Series &data_series,
                 const Series &label_source) {
    auto data = data_series.collect();
    auto labels = label_source.collect();
    const long long left = r.left_delta, right = r.right_delta;
    KeyPlan plan;
    plan.key_json = key_json(key);
    plan.anchors = anchor_points(*data, *labels, r.anchor.get(), left, right, r.form);
    if (r.form == Form::Training) {
        // The anchors are settled before any window is computed. Sampling comes first, so the
        // overlap pass spaces out only the anchors that were drawn.
        plan.anchors = sample(plan.anchors, r.positive_share, r.negative_share, key);
        if (!r.with_replacement) plan.anchors = without_overlaps(plan.anchors, left, right);
    }
    auto feature_spans =
        spans(*data, plan.anchors, left, offsets(r.feature_range, left, right, "feature range"));
    auto label_spans = r.label_values ? spans(*labels, plan.anchors, left,
                                              offsets(r.label_range, left, right, "label range"))
                                      : std::vector<Span>{};
    // Gives the collections away, so whatever reads `data` or `labels` has to stay above.
    plan.features =
        WindowWriter(std::move(data), std::move(feature_spans), r.feature_reducer.get());
    plan.labels = WindowWriter(std::move(labels), std::move(label_spans), r.label_reducer.get());
    return plan;
}

// Appends the windows [first, last) of `w` as numbers; false when one of them is not a plain
// numeric array.
bool add_numbers(NumberWindows &out, const WindowWriter &w, std::size_t first, std::size_t last) {
    const auto &spans = w.spans();
    const ValueColumn &column = w.collection().values();
    out.bounds.reserve(last - first + 1);
    if (column.is_double())
        out.doubles.reserve(count_values(spans.begin() + first, spans.begin() + last));
    // Stops at the first window that does not fit and leaves `out` partly filled; `curate_blocks`
    // clears it.
    for (std::size_t i = first; i < last; ++i)
        if (!add_window(out, column, spans[i].first, spans[i].second)) return false;
    return true;
}

// The items [first, last) of a key.
ItemBlock write_block(const Request &r, const KeyPlan &plan, std::size_t first, std::size_t last,
                      bool numbers) {
    ItemBlock out;
    out.key_json = plan.key_json;
    out.count = last - first;
    // The same for every item of the key, so it is built once.
    const std::string head = "{\"key\":" + plan.key_json + ",\"label\":";
    JsonText &text = out.text;
    // Room for every item's longest form, so that the text rarely grows.
    const auto &fs = plan.features.spans(), &ls = plan.labels.spans();
    std::size_t values = count_values(fs.begin() + first, fs.begin() + last);
    if (r.label_values) values += count_values(ls.begin() + first, ls.begin() + last);
    text.reserve(out.count * (head.size() + 32) + values * (kJsonDoubleRoom - 6));
    for (std::size_t i = first; i < last; ++i) {
        // Looks for cancellation at the first item and at every 256th after it, keeping the cost
        // low in the loop.
        if (((i - first) & 255) == 0) check_cancelled();
        // Separates items within the block only; `answer_pieces` adds the comma between blocks.
        if (i > first) text.append(",");
        text.append(head);
        if (r.label_values) {
            plan.labels.write(text, i);
        } else {
            text.append(plan.anchors[i].positive ? "true" : "false");
        }
        text.append(",\"feature\":");
        plan.features.write(text, i);
        text.append("}");
    }
    // A reducer's answer exists only as text here, so a request with one gives no numbers.
    out.numeric = numbers && !r.label_reducer && !r.feature_reducer;
    if (!out.numeric) return out;
    if (!r.label_values)
        for (std::size_t i = first; i < last; ++i)
            out.truths.push_back(plan.anchors[i].positive ? 1 : 0);
    // The features are not tried once the labels have failed, because the block's numbers are
    // dropped anyway.
    out.numeric = (!r.label_values || add_numbers(out.labels, plan.labels, first, last)) &&
                  add_numbers(out.features, plan.features, first, last);
    return out;
}

}  // namespace

std::vector<ItemBlock> curate_blocks(const Request &r, const Workers &workers, bool numbers) {
    check(r);
    const auto labels = label_series(r);
    // Copied into a vector so that tasks can reach a key by index, in the same order as `labels`.
    std::vector<std::pair<Record::Key, Series::Ptr>> keys(r.data->entries().begin(),
                                                          r.data->entries().end());
    const auto plans = workers.map<KeyPlan>(keys.size(), [&](std::size_t i) {
        return plan_key(r, keys[i].first, *keys[i].second, *labels[i]);
    });
    // Blocks of a key's items are written in parallel too, so that one long series uses
    // every thread.
    constexpr std::size_t kBlock = 4096;
    // A key with 10000 anchors gives blocks starting at 0, 4096 and 8192, the last with 1808
    // items. A key without anchors gives none.
    std::vector<std::pair<std::size_t, std::size_t>> blocks;  // (key, first item)
    for (std::size_t k = 0; k < plans.size(); ++k)
        for (std::size_t first = 0; first < plans[k].anchors.size(); first += kBlock)
            blocks.emplace_back(k, first);
    auto items = workers.map<ItemBlock>(blocks.size(), [&](std::size_t i) {
        const auto [k, first] = blocks[i];
        const std::size_t last = std::min(plans[k].anchors.size(), first + kBlock);
        return write_block(r, plans[k], first, last, numbers);
    });
    // The numbers stand for the whole answer or for none of it.
    const bool numeric =
        std::all_of(items.begin(), items.end(), [](const ItemBlock &b) { return b.numeric; });
    // A single block without numbers, such as one from a text column, clears them in all the
    // others.
    if (!numeric) {
        for (ItemBlock &b : items) {
            b.numeric = false;
            b.truths = {};
            b.labels = b.features = NumberWindows{};
        }
    }
    return items;
}

std::vector<std::string_view> answer_pieces(const std::vector<ItemBlock> &blocks) {
    // The pieces are views into the blocks' text, so `blocks` has to outlive them. The opening
    // piece is already in `out`, hence the test for more than one. No blocks at all give an empty
    // array.
    std::vector<std::string_view> out{"{\"key_and_vector\":["};
    for (const ItemBlock &b : blocks) {
        if (out.size() > 1) out.push_back(",");
        out.push_back(b.text.view());
    }
    out.push_back("]}");
    return out;
}

std::string curate(const Request &r, const Workers &workers) {
    // Kept in a variable because the pieces point into it while they are joined. Only the text is
    // wanted, so no numbers are requested.
    const auto blocks = curate_blocks(r, workers, false);
    std::string out;
    for (std::string_view piece : answer_pieces(blocks)) out += piece;
    return out;
}

}  // namespace tse::curation

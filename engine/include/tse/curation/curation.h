// engine/include/tse/curation/curation.h
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tse/collections/multiseries.h"
#include "tse/collections/statistics.h"
#include "tse/core/callbacks.h"
#include "tse/core/workers.h"
#include "tse/curation/answer_json.h"

namespace tse::curation {

// Inclusive tick offsets from the first tick of a segment; both ends absent means the whole
// segment.
struct Range {
    std::optional<long long> start, end;
};

// Training windows are sampled and labelled positive or negative by the anchor; prediction
// windows are every anchor point's window, unsampled and overlapping.
enum class Form { Training, Prediction };

// What one curation call cuts. The segment of an anchor point t is [t - left, t + right];
// only segments lying wholly inside a data series' span are taken.
struct Request {
    collections::MultiSeries::Ptr data;
    // Null: each key labels itself. With one key: that series labels every data key.
    collections::MultiSeries::Ptr labels;
    // Training: tells positive from negative label points (required). Prediction: the label
    // points where it holds are the anchors; null makes every data tick an anchor.
    std::shared_ptr<Predicate> anchor;
    long long left_delta = 0;
    long long right_delta = 0;
    // Without a label range a training window's label is the anchor's truth.
    bool label_values = false;
    Range label_range, feature_range;
    // Shares of the positive and negative windows kept, in [0, 1], or -1 for all of them.
    double positive_share = 1.0;
    double negative_share = 1.0;
    // Training only: whether kept windows may overlap.
    bool with_replacement = false;
    std::shared_ptr<const collections::UnaryReducer> label_reducer, feature_reducer;
    Form form = Form::Training;
};

// One key's label or feature windows as plain numbers, for callers that build arrays rather
// than read the text.
struct NumberWindows {
    bool integral = false;               // every number a long (otherwise doubles)
    std::size_t row = 0;                 // 0: a window holds numbers; m: it holds rows of m numbers
    std::vector<double> doubles;         // when not integral
    std::vector<long long> longs;        // when integral
    std::vector<std::size_t> bounds{0};  // window i holds the numbers [bounds[i], bounds[i + 1])
};

// A run of consecutive items of one key: their JSON objects, comma-separated, and, when asked
// for and every window of the answer is an array of numbers, or of equal rows of numbers, that
// reads back as one numpy type, the same windows as numbers.
struct ItemBlock {
    std::string key_json;
    std::size_t count = 0;  // at least one
    JsonText text;
    bool numeric = false;
    std::vector<unsigned char> truths;  // the labels, without a label range
    NumberWindows labels, features;
};

// The items in blocks: keys in key order, then anchor ticks ascending. Keys, and blocks of a
// key's items, are processed in parallel; the items and the seeded sampling depend only on the
// request, never on the number of threads. `numbers` asks for the windows as numbers too;
// each block then has them, or none has.
std::vector<ItemBlock> curate_blocks(const Request &request, const Workers &workers, bool numbers);

// The pieces whose concatenation is the answer's JSON text:
// {"key_and_vector":[{"key":..,"label":..,"feature":..},..]}. It is pure ASCII.
std::vector<std::string_view> answer_pieces(const std::vector<ItemBlock> &blocks);

// The answer's JSON text.
std::string curate(const Request &request, const Workers &workers);

}  // namespace tse::curation

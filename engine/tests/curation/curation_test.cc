/*
 * Checks curate, which cuts a window of ticks around each anchor of a data series, pairs it with a
 * label and answers as JSON text, along with the JSON writer and the number windows used for
 * numeric columns. Most tests start from one ten-tick request, change the few settings under test,
 * and compare the parsed answer with windows worked out by hand. Because the data value at each
 * tick is the tick itself, the first feature of a window tells where it starts. Further tests
 * cover sampling across keys and thread counts, refused requests and exceptions thrown by a
 * predicate.
 */
#include "tse/curation/curation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tse/collections/multiseries.h"
#include "tse/collections/statistics.h"
#include "tse/core/error.h"
#include "tse/curation/answer_json.h"
#include "tse/curation/number_windows.h"
#include "tse/reducers/general.h"

using namespace tse;
using namespace tse::collections;
using namespace tse::curation;
using Json = nlohmann::json;

namespace {

// Takes one value for each tick; the callers here pass the ticks in ascending order.
Series::Ptr series(std::vector<long long> ticks, std::vector<double> values) {
    return Series::of(
        ObservationCollection::sorted(std::move(ticks), ValueColumn(std::move(values))));
}

// The value at tick t is scale * t, so a feature reveals both its tick and, where keys use
// different scales, the key it came from.
Series::Ptr ramp(long long n, double scale = 1.0) {
    std::vector<long long> ticks;
    std::vector<double> values;
    for (long long t = 0; t < n; ++t) {
        ticks.push_back(t);
        values.push_back(scale * double(t));
    }
    return series(ticks, values);
}

MultiSeries::Ptr one(const std::string &key, Series::Ptr s) {
    return MultiSeries::from_map({{key, std::move(s)}});
}

// The limit itself does not hold: with 0.5, a label of 1 is an anchor and a label of 0 is not.
class Above final : public Predicate {
  public:
    explicit Above(double limit) : limit_(limit) {}
    bool operator()(const Value &v) override { return v.as_double() > limit_; }

  private:
    double limit_;
};

// 0..9 as data; labels 1 at ticks 2, 5 and 9; the anchor holds above 0.5.
Request fixture() {
    Request r;
    r.data = one("a", ramp(10));
    r.labels = one("a", series({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 1}));
    r.anchor = std::make_shared<Above>(0.5);
    // An anchor at tick t gets the segment [t - 1, t + 1], three ticks long, which is why
    // neighbouring anchors overlap.
    r.left_delta = 1;
    r.right_delta = 1;
    r.with_replacement = true;
    return r;
}

// Drops the outer object and returns the array of items, so that tests can index the windows
// directly.
Json run(const Request &r, unsigned threads = 1) {
    return Json::parse(curate(r, Workers(threads)))["key_and_vector"];
}

std::vector<double> first_features(const Json &items) {
    std::vector<double> out;
    for (const auto &item : items) out.push_back(item["feature"][0].get<double>());
    return out;
}

}  // namespace

TEST(Curation, SimpleLabelsCutEverySegmentInsideTheSpan) {
    // Exact text: doubles keep their point, labels are truth values, keys keep their type.
    Request r = fixture();
    r.right_delta = 0;
    // Only ticks 8 and 9 have eight ticks before them, so two segments remain: [0, 8] with the
    // label of tick 8, and [1, 9] with that of tick 9.
    r.left_delta = 8;
    EXPECT_EQ(curate(r, Workers(1)),
              "{\"key_and_vector\":[{\"key\":\"a\",\"label\":false,\"feature\":"
              "[0.0,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0]},{\"key\":\"a\",\"label\":true,\"feature\":"
              "[1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0]}]}");

    const Json all = run(fixture());
    ASSERT_EQ(all.size(), 8u);  // ticks 1..8: 0 and 9 lack a neighbour
    EXPECT_EQ(first_features(all), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    std::vector<bool> labels;
    for (const auto &item : all) labels.push_back(item["label"].get<bool>());
    // Entry i belongs to tick i + 1, so the two true labels are those of ticks 2 and 5; the label
    // at tick 9 goes with its segment.
    EXPECT_EQ(labels, (std::vector<bool>{false, true, false, false, true, false, false, false}));
}

TEST(Curation, WithoutReplacementKeepsTheFirstOfOverlappingSegmentsInTickOrder) {
    Request r = fixture();
    r.with_replacement = false;
    // Segments [0,2], [3,5], [6,8]: each next one starts after the last kept one ends.
    EXPECT_EQ(first_features(run(r)), (std::vector<double>{0, 3, 6}));
}

TEST(Curation, RangesCountFromTheSegmentStartWithBothEndsIncluded) {
    struct Case {
        Range feature, label;
        std::vector<double> feature_values, label_values;
    };
    // The data in segment [2, 4] are 2, 3, 4 and the labels 1, 0, 0. A range {1, 2} picks the
    // offsets 1 and 2, hence the values 3 and 4; a range left empty takes the whole segment.
    const Case cases[] = {
        {{}, {}, {2, 3, 4}, {1, 0, 0}},
        {{1, 2}, {0, 0}, {3, 4}, {1}},
        {{2, 2}, {1, 2}, {4}, {0, 0}},
    };
    for (const Case &c : cases) {
        Request r = fixture();
        // The label becomes the list of label values in its range, in place of the single truth
        // value at the anchor.
        r.label_values = true;
        r.feature_range = c.feature;
        r.label_range = c.label;
        const Json items = run(r);
        ASSERT_EQ(items.size(), 8u);
        // The anchor at tick 3: segment [2, 4].
        EXPECT_EQ(items[2]["feature"].get<std::vector<double>>(), c.feature_values);
        EXPECT_EQ(items[2]["label"].get<std::vector<double>>(), c.label_values);
    }
}

TEST(Curation, ReducersReplaceTheirWindowByTheirAnswer) {
    Request r = fixture();
    r.label_values = true;
    r.label_reducer = std::make_shared<DescribeReducer>();
    r.feature_reducer = std::make_shared<DescribeReducer>();
    const Json items = run(r);
    ASSERT_EQ(items.size(), 8u);
    // The first window is that of tick 1, segment [0, 2]: the data are 0, 1, 2, so the count is 3,
    // and the labels are 0, 0, 1, so 0 is the most frequent with two occurrences.
    EXPECT_EQ(items[0]["feature"]["count"], 3);
    EXPECT_EQ(items[0]["feature"]["first"]["value"], 0.0);
    EXPECT_EQ(items[0]["feature"]["last"]["tick"], 2);
    EXPECT_EQ(items[0]["label"]["top"], 0.0);
    EXPECT_EQ(items[0]["label"]["frequency"], 2);
}

TEST(Curation, PredictionWindowsAreEveryAnchorsWindowUnsampledAndOverlapping) {
    Request r = fixture();
    r.form = Form::Prediction;
    r.label_values = true;
    // Would drop the second window of a training request, as the segments [0, 3] and [3, 6] of
    // anchors 2 and 5 share tick 3; predictions must keep both.
    r.with_replacement = false;
    r.positive_share = r.negative_share = 0.0;  // not read for predictions
    r.left_delta = 2;
    r.right_delta = 1;
    // The segment runs from t - 2 to t + 1, four ticks: offsets 0 to 2 are the features up to the
    // anchor, and offset 3 is the tick after it, the value to predict.
    r.feature_range = {0, 2};
    r.label_range = {3, 3};
    // Anchored where the label holds: ticks 2 and 5 (9 has no tick after it).
    EXPECT_EQ(first_features(run(r)), (std::vector<double>{0, 3}));
    // Without an anchor, every tick whose window fits, labelled from the data itself.
    r.anchor = nullptr;
    r.labels = nullptr;
    const Json items = run(r);
    // Ticks 2 to 8 have two ticks before and one after them, which makes seven windows; the last
    // is anchored at 8 and covers [6, 9].
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[6]["feature"].get<std::vector<double>>(), (std::vector<double>{6, 7, 8}));
    EXPECT_EQ(items[6]["label"].get<std::vector<double>>(), (std::vector<double>{9}));
}

TEST(Curation, LabelSeriesAreFoundByKeyOrByTheOnlyOne) {
    Request r = fixture();
    r.data =
        MultiSeries::from_map({{"a", ramp(10)}, {"b", ramp(10, 10.0)}, {7LL, ramp(10, 100.0)}});
    const Json items = run(r);  // one label series labels every key
    // Three keys with eight windows each, as in the single-key fixture, so every key starts at a
    // multiple of 8.
    ASSERT_EQ(items.size(), 24u);
    EXPECT_EQ(items[0]["key"], 7);  // longs first, and written as numbers
    EXPECT_EQ(items[8]["key"], "a");
    EXPECT_EQ(items[16]["key"], "b");
    // The second window of "b" is anchored at tick 2, where the shared label is 1; it starts at
    // tick 1, whose value is 1 * 10.
    EXPECT_EQ(items[17]["label"], true);
    EXPECT_EQ(items[17]["feature"][0], 10.0);

    // With two label series there is no longer an only one to fall back on, and 7 is the one data
    // key that has none of its own.
    r.labels = MultiSeries::from_map({{"a", ramp(10)}, {"b", ramp(10)}});
    try {
        curate(r, Workers(1));
        FAIL() << "expected an error";
    } catch (const EngineException &e) {
        EXPECT_EQ(e.message(), "no label series for key 7");
    }
}

TEST(Curation, SamplingKeepsTheRoundedShareReproduciblyForAnyThreadCount) {
    std::map<Record::Key, Series::Ptr> data, labels;
    for (long long k = 0; k < 12; ++k) {
        // Every key gets the same data and the same labels, so the windows of two keys can differ
        // only through their random draws.
        data[k] = ramp(200);
        std::vector<long long> ticks;
        std::vector<double> values;
        for (long long t = 0; t < 200; ++t) {
            ticks.push_back(t);
            values.push_back(t % 4 == 0 ? 1.0 : 0.0);  // 50 positives, 150 negatives
        }
        labels[k] = series(ticks, values);
    }
    Request r;
    r.data = MultiSeries::from_map(data);
    r.labels = MultiSeries::from_map(labels);
    r.anchor = std::make_shared<Above>(0.5);
    r.with_replacement = true;
    r.positive_share = 0.3;   // 15 of 50
    r.negative_share = 0.05;  // 7.5 rounds to 8 of 150
    // The whole text is compared, so the order of the items must match too, not just which windows
    // were drawn.
    const std::string once = curate(r, Workers(1));
    EXPECT_EQ(curate(r, Workers(4)), once);
    EXPECT_EQ(curate(r, Workers(1)), once);

    const Json items = Json::parse(once)["key_and_vector"];
    std::map<long long, std::vector<double>> ticks_by_key;
    std::map<long long, int> positives;
    for (const auto &item : items) {
        ticks_by_key[item["key"].get<long long>()].push_back(item["feature"][0].get<double>());
        positives[item["key"].get<long long>()] += item["label"].get<bool>();
    }
    ASSERT_EQ(ticks_by_key.size(), 12u);
    std::set<std::vector<double>> distinct;
    for (const auto &[key, ticks] : ticks_by_key) {
        // 15 positives and 8 negatives. The shares are taken within each key, not over all keys
        // together.
        EXPECT_EQ(ticks.size(), 23u);
        EXPECT_EQ(positives[key], 15);
        // Sampling must leave the chosen windows in tick order, not in the order they were drawn.
        EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
        distinct.insert(ticks);
    }
    // One distinct set of ticks would mean that all keys reused a single random sequence.
    EXPECT_GT(distinct.size(), 1u) << "every key drew the same windows";
}

TEST(Curation, BadRequestsAreRefusedBeforeAnyWork) {
    struct Case {
        const char *name;
        // A lambda without captures converts to this pointer. Each one damages a fresh fixture in
        // one respect, so a refusal can be traced to that setting.
        void (*spoil)(Request &);
    };
    const Case cases[] = {
        {"negative delta", [](Request &r) { r.left_delta = -1; }},
        {"deltas overflow",
         [](Request &r) { r.left_delta = r.right_delta = std::numeric_limits<long long>::max(); }},
        {"range past the segment",
         [](Request &r) {
             // The segment has three ticks with offsets 0 to 2, and both ends of a range are
             // included, so 3 is one too far.
             r.feature_range = {0, 3};
         }},
        {"reversed range",
         [](Request &r) {
             r.feature_range = {2, 1};
         }},
        {"half a range",
         [](Request &r) {
             // A start without an end is refused; it is not read as running to the end of the
             // segment.
             r.feature_range = {0, std::nullopt};
         }},
        {"label range past the segment",
         [](Request &r) {
             r.label_values = true;
             // Offset -1 would lie before the first tick of the segment.
             r.label_range = {-1, 0};
         }},
        {"share above one", [](Request &r) { r.positive_share = 1.5; }},
        {"share NaN", [](Request &r) { r.negative_share = std::nan(""); }},
        {"no anchor for training", [](Request &r) { r.anchor = nullptr; }},
        {"no data", [](Request &r) { r.data = nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Request r = fixture();
        c.spoil(r);
        EXPECT_THROW(curate(r, Workers(2)), EngineException);
    }
}

TEST(Curation, AnAnchorsExceptionAbortsTheCall) {
    struct Throws final : Predicate {
        // Thrown from inside a run with two workers, the exception must still reach the caller of
        // curate.
        bool operator()(const Value &) override { throw std::runtime_error("user code failed"); }
    };
    Request r = fixture();
    r.anchor = std::make_shared<Throws>();
    EXPECT_THROW(curate(r, Workers(2)), std::runtime_error);
}

TEST(AnswerJson, WritesWhatPythonReadsBack) {
    auto counts = std::make_shared<reducers::ValueCounts>();
    counts->entries = {{Value("a"), 2}, {Value(1.5), 1}, {Value(nullptr), 1}};
    Record record;
    record.set("n", Value(1LL));
    record.set(2LL, Value(List{Value(0.5), Value(nullptr)}));
    struct Case {
        Value value;
        const char *json;
    };
    const Case cases[] = {
        {Value(1.0), "1.0"},
        {Value(1e16), "1e+16"},
        {Value(-2.5e-7), "-2.5e-07"},
        {Value(123456789.0), "123456789.0"},
        {Value(std::nan("")), "NaN"},
        {Value(-std::numeric_limits<double>::infinity()), "-Infinity"},
        {Value(3LL), "3"},
        {Value(true), "true"},
        {Value("a\"b\n"), "\"a\\\"b\\n\""},
        {Value(List{Value(List{Value(1.0), Value(2.0)}), Value(List{})}), "[[1.0,2.0],[]]"},
        {Value(record), "{\"n\":1,\"2\":[0.5,null]}"},
        {Value("\xc3\xa9"), "\"\\u00e9\""},
        {Value(std::shared_ptr<Object>(counts)), "{\"a\":2,\"1.5\":1,\"null\":1}"},
    };
    for (const Case &c : cases) {
        std::string out;
        append_json(out, c.value);
        EXPECT_EQ(out, c.json);
    }
    std::string out;
    // An object that has no JSON form is an error, not a null or an empty text.
    EXPECT_THROW(
        append_json(out, Value(std::shared_ptr<Object>(std::make_shared<CollectionBuilder>()))),
        EngineException);
}

TEST(NumberWindows, TakeOnlyWindowsThatReadBackAsOneNumpyType) {
    // Each case: the column, its windows, and the numbers, type and row length expected, or
    // nothing when the windows cannot come as numbers.
    const Value row12(List{Value(1LL), Value(2LL)}), row34(List{Value(3LL), Value(4.5)});
    struct Case {
        const char *what;
        std::vector<Value> values;
        std::vector<std::pair<std::size_t, std::size_t>> windows;
        // The defaults serve the refused cases, which stop after the numeric check and leave the
        // remaining fields unread.
        bool numeric, integral = false;
        std::size_t row = 0;
        std::vector<double> numbers = {};
    };
    // The type has to hold for every window by itself. After a window of longs, neither a mixed
    // window nor an empty one can follow, because numpy reads an empty list as doubles; among
    // doubles an empty window is fine. Lists of one common length are flattened, so the two rows
    // [1, 2] and [3, 4.5] become four numbers with a row length of 2.
    const Case cases[] = {
        {"doubles, one empty",
         {Value(0.5), Value(-1.0)},
         {{0, 2}, {1, 1}},
         true,
         false,
         0,
         {0.5, -1.0}},
        {"longs",
         {Value(1LL), Value(2LL), Value(3LL)},
         {{0, 2}, {1, 3}},
         true,
         true,
         0,
         {1, 2, 2, 3}},
        {"longs with doubles", {Value(1LL), Value(2.5)}, {{0, 2}}, true, false, 0, {1, 2.5}},
        {"longs, then mixed", {Value(1LL), Value(2.5)}, {{0, 1}, {0, 2}}, false},
        {"longs, then empty", {Value(1LL), Value(2LL)}, {{0, 2}, {2, 2}}, false},
        {"rows", {row12, row34}, {{0, 2}, {1, 2}}, true, false, 2, {1, 2, 3, 4.5, 3, 4.5}},
        {"rows of longs", {row12, row12}, {{0, 2}}, true, true, 2, {1, 2, 1, 2}},
        {"rows of two lengths", {row12, Value(List{Value(1.0)})}, {{0, 2}}, false},
        {"an empty row", {Value(List{})}, {{0, 1}}, false},
        {"a nested row", {Value(List{row12})}, {{0, 1}}, false},
        {"a bool", {Value(1.0), Value(true)}, {{0, 2}}, false},
        {"a text", {Value("1")}, {{0, 1}}, false},
        {"a null", {Value(1.0), Value(nullptr)}, {{0, 2}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ValueColumn column{std::vector<Value>(c.values)};
        NumberWindows w;
        bool numeric = true;
        // The && stops at the first refusal, so no further window is added to a result that has
        // already failed.
        for (const auto &[lo, hi] : c.windows) numeric = numeric && add_window(w, column, lo, hi);
        ASSERT_EQ(numeric, c.numeric);
        if (!numeric) continue;
        EXPECT_EQ(w.integral, c.integral);
        EXPECT_EQ(w.row, c.row);
        // Longs are converted so that one expected list of doubles serves both types; numbers this
        // small convert exactly.
        std::vector<double> numbers(w.longs.begin(), w.longs.end());
        if (!w.integral) numbers = w.doubles;
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(w.bounds.size(), c.windows.size() + 1);
        // The last bound counts single numbers, not rows: the case "rows" ends at 6 although its
        // windows hold three rows.
        EXPECT_EQ(w.bounds.back(), c.numbers.size());
    }
}

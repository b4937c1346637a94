// engine/src/mining/models.cc
#include "tse/mining/models.h"

#include <set>

#include "answer_bound.h"
#include "tse/collections/value_json.h"
#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/core/value_text.h"

namespace tse::mining {

namespace {

using collections::append_value_json;
using collections::value_from_json;

// What differs between the four files: the tag, the shape of a pattern, its statistics and
// which settings are kept.
template <class Pattern>
struct FileKind;

// Writes the four kinds of mined model as JSON text and reads them back. Compile-time traits give
// each pattern type its tag and its optional settings, so one writer template and one reader
// template serve all four. The writer joins the text by hand and leaves values and doubles to JSON
// helpers. The reader counts patterns and items while parsing, then checks format, ids and match
// counts before it builds a model. Member names are spelled out separately in both directions and
// must be changed together.
template <>
struct FileKind<FrequentItemSet> {
    // Written as the format, compared when reading, and used to begin error messages. Changing it
    // makes texts already written unreadable.
    static constexpr const char *kTag = "tse.fis-model";
    static constexpr bool kSequences = false, kDiscriminatory = false;
};
template <>
struct FileKind<DiscriminatoryItemSet> {
    static constexpr const char *kTag = "tse.dis-model";
    static constexpr bool kSequences = false, kDiscriminatory = true;
};
template <>
struct FileKind<FrequentSubSequence> {
    static constexpr const char *kTag = "tse.fss-model";
    // Sequences nest their items one array deeper than item sets do, which the reader's item depth
    // must match.
    static constexpr bool kSequences = true, kDiscriminatory = false;
};
template <>
struct FileKind<DiscriminatorySubSequence> {
    static constexpr const char *kTag = "tse.dss-model";
    static constexpr bool kSequences = true, kDiscriminatory = true;
};

std::string json_text(const Json &j) { return j.dump(); }

std::string items_json(const ItemSet &items, const std::string &where) {
    std::string out;
    append_value_json(out, Value(items), where);
    return out;
}

std::string shape_json(const ItemSet &items, const std::string &where) {
    return items_json(items, where);
}

std::string shape_json(const ItemSetSequence::Ptr &sequence, const std::string &where) {
    std::string out = "[";
    // Gives an array of arrays, so two item sets become [[...],[...]], and an empty sequence
    // becomes [].
    for (std::size_t i = 0; i < sequence->itemsets().size(); ++i) {
        if (i) out += ",";
        out += items_json(sequence->itemsets()[i], where);
    }
    return out + "]";
}

std::string durations_json(const DurationStatistics &d) {
    // JSON has no literal for NaN or infinity, so the doubles go through double_to_json, the
    // counterpart of the json_double used in reading. The count is a plain integer.
    Json j = {{"min", double_to_json(d.min())},
              {"max", double_to_json(d.max())},
              {"mean", double_to_json(d.mean())},
              {"variance", double_to_json(d.variance())},
              {"count", d.count()}};
    return j.dump();
}

std::string statistics_json(const FrequentStatistics &s) {
    // Joined without escaping, which works because the keys are fixed and the values are numbers
    // or finished JSON.
    return "{\"original_size\":" + std::to_string(s.original_size()) +
           ",\"binary_match_norm_frequency\":" + std::to_string(s.binary_match_norm_frequency()) +
           ",\"durations\":" + durations_json(*s.duration_statistics()) + "}";
}

std::string statistics_json(const DiscriminatoryStatistics &s) {
    return "{\"original_size_left\":" + std::to_string(s.original_size_left()) +
           ",\"binary_match_norm_frequency_left\":" +
           std::to_string(s.binary_match_norm_frequency_left()) +
           ",\"original_size_right\":" + std::to_string(s.original_size_right()) +
           ",\"binary_match_norm_frequency_right\":" +
           std::to_string(s.binary_match_norm_frequency_right()) +
           ",\"durations\":" + durations_json(*s.duration_statistics()) + "}";
}

template <class Pattern>
std::string write(const MinedModel<Pattern> &model) {
    using K = FileKind<Pattern>;
    const MiningSettings &s = model.settings();
    std::string out = "{\"format\":\"" + std::string(K::kTag) + "\",\"version\":1";
    out += ",\"min_support\":" + json_text(double_to_json(s.min_support));
    // Just one of the two bounds is written, so the other does not survive a round trip. A plain
    // `if` is enough because every model has the same settings type.
    if (K::kSequences) {
        out += ",\"max_length\":" + std::to_string(s.max_length);
    } else {
        out += ",\"max_duration\":" + std::to_string(s.max_duration);
    }
    if (K::kDiscriminatory) out += ",\"min_lift\":" + json_text(double_to_json(s.min_lift));
    out += ",\"patterns\":[";
    bool first = true;
    for (const auto &p : model.patterns()) {
        if (!first) out += ",";
        first = false;
        const std::string where = std::string(K::kTag) + " pattern " + std::to_string(p->id());
        // Each pattern starts on a new line, which JSON treats as white space. With no patterns
        // the array closes at once as [].
        out += "\n{\"id\":" + std::to_string(p->id()) +
               ",\"items\":" + shape_json(p->shape(), where) +
               ",\"statistics\":" + statistics_json(*p->statistics()) + "}";
    }
    return out + "]}\n";
}

// Zero is accepted; only negative numbers are refused.
long long count_member(const Json &j, const char *key, const std::string &what) {
    const long long n = json_long(j, key, what);
    if (n < 0) fail(ErrorKind::Format, what, ": '", key, "' must not be negative");
    return n;
}

DurationStatistics::Ptr read_durations(const Json &j, const std::string &what) {
    const Json &d = json_member(j, "durations", what);
    // Errors then read like "tse.fis-model pattern 3 durations", which leads to the faulty object.
    const std::string where = what + " durations";
    const long long count = count_member(d, "count", where);
    return std::make_shared<DurationStatistics>(
        json_double(d, "min", where), json_double(d, "max", where), json_double(d, "mean", where),
        json_double(d, "variance", where), count);
}

// Declared without a general body, as only the two specializations below exist. Statistics cannot
// be deduced from the arguments, so callers must name it.
template <class Statistics>
std::shared_ptr<Statistics> read_statistics(const Json &j, const std::string &what);

template <>
std::shared_ptr<FrequentStatistics> read_statistics(const Json &j, const std::string &what) {
    const long long size = count_member(j, "original_size", what);
    const long long matched = count_member(j, "binary_match_norm_frequency", what);
    // Equality is allowed: 5 matches in 5 sequences is full support, while 6 in 5 is refused.
    if (matched > size) fail(ErrorKind::Format, what, ": more matches than sequences");
    return std::make_shared<FrequentStatistics>(size, matched, read_durations(j, what));
}

template <>
std::shared_ptr<DiscriminatoryStatistics> read_statistics(const Json &j, const std::string &what) {
    const long long size_left = count_member(j, "original_size_left", what);
    const long long matched_left = count_member(j, "binary_match_norm_frequency_left", what);
    const long long size_right = count_member(j, "original_size_right", what);
    const long long matched_right = count_member(j, "binary_match_norm_frequency_right", what);
    // Each side is compared with its own size, so 3 of 3 on the left does not excuse 4 of 2 on the
    // right.
    if (matched_left > size_left || matched_right > size_right)
        fail(ErrorKind::Format, what, ": more matches than sequences");
    return std::make_shared<DiscriminatoryStatistics>(size_left, matched_left, size_right,
                                                      matched_right, read_durations(j, what));
}

ItemSet read_items(const Json &j, const std::string &what) {
    // Checked first so that as_list is reached only for a value read from an array.
    if (!j.is_array()) fail(ErrorKind::Format, what, ": an item set must be an array");
    Value v = value_from_json(j, what);
    return v.as_list();
}

// The result is an out parameter so that the shape's type picks the overload; a return type could
// not.
void read_shape(const Json &j, const std::string &what, ItemSet &out) { out = read_items(j, what); }

void read_shape(const Json &j, const std::string &what, ItemSetSequence::Ptr &out) {
    if (!j.is_array()) fail(ErrorKind::Format, what, ": a sequence must be an array of item sets");
    std::vector<ItemSet> itemsets;
    // An empty array gives a sequence without item sets; one member that is not an array fails the
    // whole read.
    for (const Json &items : j) itemsets.push_back(read_items(items, what));
    out = std::make_shared<ItemSetSequence>(std::move(itemsets));
}

// Counts the patterns of a model text and their items as the text is parsed, and refuses a
// text past the miners' bound before it is read whole. A pattern's items sit at `item_depth`
// (in an item set, or in the item sets of a sequence).
JsonWatch answer_bound_watch(std::size_t item_depth, const std::string &what) {
    // The lambda captures by value and may be copied, so the counters sit behind shared pointers
    // and all copies add to the same totals.
    auto patterns = std::make_shared<long long>(0), items = std::make_shared<long long>(0);
    return [=](std::size_t depth, const std::vector<std::string> &members) {
        // The depth test must come first, since it guards the access to members[0]. Elements of
        // the patterns array are at depth 2, members of a pattern at 3, and elements of its
        // "items" at 4.
        if (depth < 2 || members[0] != "patterns") return;
        if (depth == 2) {
            ++*patterns;
        } else if (depth == item_depth && members[2] == "items") {
            ++*items;
        } else {
            return;
        }
        // The bounds are inclusive: a text holding exactly kPatterns patterns passes and the next
        // one fails. Reached only after a counter has grown.
        if (*patterns > AnswerBound::kPatterns || *items > AnswerBound::kItems)
            fail(ErrorKind::Format, what, ": the file holds ", answer_bound_text());
    };
}

template <class Pattern>
typename MinedModel<Pattern>::Ptr read(std::string_view text) {
    using K = FileKind<Pattern>;
    const std::string what = K::kTag;
    // Items sit at depth 4 in an item set and at 5 in a sequence, where depth 4 holds the item
    // sets. Because the watch runs during parsing, a text that is too large is refused before its
    // format tag is looked at.
    const Json doc = parse_json(text, K::kTag, answer_bound_watch(K::kSequences ? 5 : 4, what));
    check_format(doc, K::kTag, 1);
    // The bound or lift that this kind of file does not hold keeps its default.
    MiningSettings s;
    s.min_support = json_double(doc, "min_support", what);
    if (K::kSequences) {
        s.max_length = count_member(doc, "max_length", what);
    } else {
        s.max_duration = count_member(doc, "max_duration", what);
    }
    if (K::kDiscriminatory) s.min_lift = json_double(doc, "min_lift", what);
    const Json &patterns = json_member(doc, "patterns", what);
    if (!patterns.is_array()) fail(ErrorKind::Format, what, ": 'patterns' must be an array");
    std::vector<typename Pattern::Ptr> read_patterns;
    read_patterns.reserve(patterns.size());
    std::set<long long> ids;
    for (const Json &p : patterns) {
        if (!p.is_object()) fail(ErrorKind::Format, what, ": a pattern must be an object");
        const long long id = json_long(p, "id", what);
        // Ids are kept as they stand in the text: they may have gaps or come in any order, but a
        // repeated one is refused.
        if (!ids.insert(id).second) fail(ErrorKind::Format, what, ": pattern id ", id, " repeats");
        const std::string where = what + " pattern " + std::to_string(id);
        // The plain type behind shape(), without const or reference, so that it can be declared
        // empty and filled by the matching read_shape.
        std::decay_t<decltype(std::declval<Pattern>().shape())> shape;
        read_shape(json_member(p, "items", where), where, shape);
        using Statistics = typename std::decay_t<decltype(*std::declval<Pattern>().statistics())>;
        auto statistics = read_statistics<Statistics>(json_member(p, "statistics", where), where);
        // Patterns keep the order of the text; they are not sorted by id.
        read_patterns.push_back(std::make_shared<Pattern>(std::move(shape), statistics, id));
    }
    return std::make_shared<MinedModel<Pattern>>(s, std::move(read_patterns));
}

}  // namespace

std::string model_text(const FrequentItemSetModel &m) { return write(m); }
std::string model_text(const DiscriminatoryItemSetModel &m) { return write(m); }
std::string model_text(const FrequentSequenceModel &m) { return write(m); }
std::string model_text(const DiscriminatorySequenceModel &m) { return write(m); }

// The readers need separate names because they differ only in return type, while the model_text
// overloads are told apart by their argument.
FrequentItemSetModel::Ptr read_frequent_itemset_model(std::string_view text) {
    return read<FrequentItemSet>(text);
}
DiscriminatoryItemSetModel::Ptr read_discriminatory_itemset_model(std::string_view text) {
    return read<DiscriminatoryItemSet>(text);
}
FrequentSequenceModel::Ptr read_frequent_sequence_model(std::string_view text) {
    return read<FrequentSubSequence>(text);
}
DiscriminatorySequenceModel::Ptr read_discriminatory_sequence_model(std::string_view text) {
    return read<DiscriminatorySubSequence>(text);
}

}  // namespace tse::mining

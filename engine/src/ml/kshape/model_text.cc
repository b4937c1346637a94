// engine/src/ml/kshape/model_text.cc
// {"format":"tse.kshape","version":1,...}: every double written to read back bit-identical.
#include <string>

#include "tse/core/error.h"
#include "tse/core/json_io.h"
#include "tse/ml/kshape.h"

namespace tse::ml::kshape {

namespace {

// Writes a model as one JSON object and reads it back. Reading is the stricter half: the format
// tag and version come first, then k and m, because the rows are checked against m and the
// assignments against k while they are parsed, and finally the sizes of the arrays are compared
// with each other. A mismatch in any of these ends in a format error, so a returned model can be
// indexed by its own assignments.
constexpr const char *kTag = "tse.kshape";
// Opens the error messages raised here and is handed to the JSON helpers as the name of what is
// being read.
constexpr const char *kWhat = "k-shape model";

Json rows_to_json(const std::vector<Series> &rows) {
    Json out = Json::array();
    for (const auto &r : rows) out.push_back(doubles_to_json(r));
    return out;
}

// Demands that each row has exactly the given length, since the distance code takes the length
// from one series and indexes the other with it.
std::vector<Series> json_to_rows(const Json &value, std::size_t length, std::string_view what) {
    if (!value.is_array()) fail(ErrorKind::Format, kWhat, ": \"", what, "\" must be an array");
    std::vector<Series> out;
    for (const auto &row : value) {
        out.push_back(json_to_doubles(row, what));
        if (out.back().size() != length) {
            // The row is already appended at this point, so its zero-based number is the size less
            // one.
            fail(ErrorKind::Format, kWhat, ": row ", out.size() - 1, " of \"", what, "\" has ",
                 out.back().size(), " values, m is ", length);
        }
    }
    return out;
}

// Searches through init_name instead of keeping a second table, so the names read are by
// construction the names written. The match is exact, including case.
Init init_from_name(const std::string &name) {
    for (Init init : {Init::Random, Init::Zero, Init::PlusPlus})
        if (name == init_name(init)) return init;
    fail(ErrorKind::Format, kWhat, ": unknown initialisation \"", name, "\"");
}

// The sign is checked before the cast, which would turn -1 into the largest std::size_t.
std::size_t count_member(const Json &doc, std::string_view key) {
    const long long v = json_long(doc, key, kWhat);
    if (v < 0) fail(ErrorKind::Format, kWhat, ": \"", key, "\" is negative");
    return static_cast<std::size_t>(v);
}

}  // namespace

std::string to_text(const Model &model) {
    Json keys = Json::array();
    for (const auto &key : model.keys) {
        // Numbers and texts stay distinct JSON types, so key 7 and key "7" come back as different
        // keys.
        if (const auto *number = std::get_if<long long>(&key))
            keys.push_back(*number);
        else
            keys.push_back(std::get<std::string>(key));
    }
    Json assignments = Json::array();
    // Cluster numbers are unsigned here, which the reader relies on when it accepts only unsigned
    // numbers.
    for (std::size_t a : model.assignments) assignments.push_back(a);
    Json doc = {{"format", kTag},
                {"version", 1},
                {"k", model.k},
                {"m", model.m},
                {"use_eigen", model.use_eigen},
                {"init", init_name(model.init)},
                {"seed", model.seed},
                {"keys", keys},
                {"series", rows_to_json(model.series)},
                {"centroids", rows_to_json(model.centroids)},
                {"assignments", assignments},
                {"sum_squares", double_to_json(model.sum_squares)}};
    return doc.dump();
}

Model from_text(std::string_view text) {
    const Json doc = parse_json(text, kWhat);
    if (!doc.is_object()) fail(ErrorKind::Format, kWhat, ": the text is not a JSON object");
    // Comes before the members are read, so a text of another kind is refused for its format and
    // not for some missing member.
    check_format(doc, kTag, 1);
    Model model;
    // k and m have to be known before the arrays below can be checked.
    model.k = count_member(doc, "k");
    model.m = count_member(doc, "m");
    model.use_eigen = json_bool(doc, "use_eigen", kWhat);
    model.init = init_from_name(json_text(doc, "init", kWhat));
    const Json &seed = json_member(doc, "seed", kWhat);
    // The parser stores a non-negative integer literal as unsigned, so -1 and 1.0 are both
    // refused.
    if (!seed.is_number_unsigned())
        fail(ErrorKind::Format, kWhat, ": \"seed\" must be a non-negative integer");
    model.seed = seed.get<std::uint64_t>();
    const Json &keys = json_member(doc, "keys", kWhat);
    if (!keys.is_array()) fail(ErrorKind::Format, kWhat, ": \"keys\" must be an array");
    for (const auto &key : keys) {
        // True for signed and unsigned integers alike but not for 7.0, which ends in the error
        // below.
        if (key.is_number_integer())
            model.keys.emplace_back(key.get<long long>());
        else if (key.is_string())
            model.keys.emplace_back(key.get<std::string>());
        else
            fail(ErrorKind::Format, kWhat, ": key ", model.keys.size(),
                 " is neither an integer nor a text");
    }
    model.series = json_to_rows(json_member(doc, "series", kWhat), model.m, "series");
    model.centroids = json_to_rows(json_member(doc, "centroids", kWhat), model.m, "centroids");
    const Json &assignments = json_member(doc, "assignments", kWhat);
    if (!assignments.is_array())
        fail(ErrorKind::Format, kWhat, ": \"assignments\" must be an array");
    for (const auto &a : assignments) {
        // The type test comes first, so the conversion only sees unsigned numbers. With k=3 the
        // values 0 to 2 pass, while 3 and -1 fail. This bound lets the model use an assignment as
        // an index into its centroids and per-cluster sums without checking again.
        if (!a.is_number_unsigned() || a.get<std::uint64_t>() >= model.k) {
            fail(ErrorKind::Format, kWhat, ": assignment ", model.assignments.size(),
                 " must be a cluster number below k=", model.k);
        }
        model.assignments.push_back(a.get<std::size_t>());
    }
    model.sum_squares = json_to_double(json_member(doc, "sum_squares", kWhat), "sum_squares");
    // Each array may be well formed by itself and still not fit the others. Keys, series and
    // assignments run in parallel, one entry per series, and there is one centroid per cluster. At
    // least one cluster and one series are required.
    if (model.k < 1 || model.centroids.size() != model.k || model.series.empty() ||
        model.assignments.size() != model.series.size() ||
        model.keys.size() != model.series.size()) {
        fail(ErrorKind::Format, kWhat, ": k=", model.k, " centroids=", model.centroids.size(),
             " series=", model.series.size(), " assignments=", model.assignments.size(),
             " keys=", model.keys.size(), " do not agree");
    }
    return model;
}

}  // namespace tse::ml::kshape

// engine/src/collections/dataframe_json.cc
#include "tse/collections/dataframe_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

#include "tse/core/error.h"
#include "tse/core/json_io.h"

namespace tse::collections {

namespace {

// Turns a JSON array of records, together with columns handed over directly, into a series.
// `read_data_frame` first splits the wanted columns into given ones and ones to read.
// `RecordsReader` then picks the latter out of the text row by row as parser events arrive,
// without building the whole document; its depth, current column and stack of open containers
// carry over from event to event. Afterwards the cells are checked against their dtypes, which are
// reduced to the classes below, while ticks and values are built. Errors in a cell name its row
// and column.
enum class Dtype { Integer, Float, Bool, DateTime, Object };

// Matches prefixes, so widths and units do not matter: `int64`, `uint8` and the nullable `Int32`
// are integers, and `datetime64[ns, UTC]` is a date.
Dtype dtype_of(const std::string &text) {
    const auto starts = [&](const char *prefix) { return text.rfind(prefix, 0) == 0; };
    if (starts("int") || starts("uint") || starts("Int") || starts("UInt")) return Dtype::Integer;
    if (starts("float") || starts("Float")) return Dtype::Float;
    if (text == "bool" || text == "boolean") return Dtype::Bool;
    if (starts("datetime64")) return Dtype::DateTime;
    if (text == "object" || text == "string") return Dtype::Object;
    fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: unsupported dtype '", text, "'");
}

// Numbers are lexed as long doubles, so that a text just beyond the double range (the largest
// double written with fewer digits) reaches `number_float` instead of failing the parse; each
// is then read from its own text.
using WideJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, long double>;

// The double a JSON number's text stands for: beyond the double range only the largest double
// rounded to fewer digits, as pandas writes it (nothing for any other); an underflow reads as
// zero.
std::optional<double> double_of_text(const std::string &text) {
    double d = 0;
    const char *end = text.data() + text.size();
    if (std::from_chars(text.data(), end, d).ec == std::errc()) return d;
    // `from_chars` reports overflow and underflow with the same error, so the wider type tells
    // them apart: "-1e-400" has a magnitude below 1 and gives -0.0.
    long double wide = 0;
    std::from_chars(text.data(), end, wide);
    if (std::fabs(wide) < 1) return std::copysign(0.0, static_cast<double>(wide));
    constexpr double kLargest = std::numeric_limits<double>::max();
    char rounded[40];
    for (int digits = 1; digits <= 17; ++digits) {
        // Writes the largest double, 1.7976931348623157e308, with 1 to 17 digits and compares
        // numbers, not spellings: "1.8e308" and "1.80e308" both match at two digits and become the
        // largest double, while "1.9e308" matches none.
        std::snprintf(rounded, sizeof rounded, "%.*e", digits - 1, kLargest);
        long double written = 0;
        std::from_chars(rounded, rounded + std::strlen(rounded), written);
        if (written == std::fabs(wide)) return wide < 0 ? -kLargest : kLargest;
    }
    return std::nullopt;
}

// Whether a JSON number's text is an integer: no fraction and no exponent.
bool integer_text(const std::string &text) {
    return text.find_first_of(".eE") == std::string::npos;
}

// The cells of one row, for the wanted columns only; nested cells (lists, objects) are built
// with a stack of open containers.
class RecordsReader final : public nlohmann::json_sax<WideJson> {
  public:
    explicit RecordsReader(const std::vector<std::string> &wanted) {
        // Maps a label to its places in `wanted`: for a, b, a the label a gets 0 and 2, and its
        // cell later goes to both.
        for (std::size_t i = 0; i < wanted.size(); ++i) index_[wanted[i]].push_back(i);
        cells_.resize(wanted.size());
        seen_.resize(wanted.size());
    }

    // Called with each finished row: cells of the wanted columns, and which were present.
    std::function<void(std::vector<Value> &, const std::vector<char> &, std::size_t)> on_row;

    bool null() override { return scalar(Value()); }
    bool boolean(bool b) override { return scalar(Value(b)); }
    bool number_integer(number_integer_t n) override { return scalar(Value(n)); }
    bool number_unsigned(number_unsigned_t n) override {
        // 9223372036854775807 still fits a long; one more is refused, as the cast below would turn
        // it negative.
        if (n > static_cast<number_unsigned_t>(std::numeric_limits<long long>::max()))
            beyond_longs(std::to_string(n));
        return scalar(Value(static_cast<long long>(n)));
    }
    bool number_float(number_float_t, const string_t &text) override {
        // The lexer reads an integer too wide for its integer types as a float.
        if (integer_text(text)) beyond_longs(text);
        // The lexer's long double is left aside: rounding it again to a double could give another
        // result than rounding the text once.
        const auto d = double_of_text(text);
        if (!d) beyond_doubles(text);
        return scalar(Value(*d));
    }
    bool string(string_t &s) override { return scalar(Value(std::move(s))); }
    bool binary(binary_t &) override { fail(ErrorKind::Format, where(), ": binary value"); }

    // `depth_` decides what an event means: 0 is outside the top array, 1 between records, 2
    // inside a record, and more inside nested cells.
    bool start_object(std::size_t) override {
        if (depth_ == 0) fail(ErrorKind::Format, "the text must be a JSON array of records");
        if (depth_ == 1) {
            // The flags are cleared but the cells are not: leftovers of the previous row may stay
            // in `cells_`, and `seen_` tells the row handler which ones are new.
            std::fill(seen_.begin(), seen_.end(), 0);
            ++depth_;
            return true;
        }
        return open(true);
    }
    bool key(string_t &k) override {
        // At depth 2 the key names a column, deeper it belongs to the innermost open object.
        // `key_` keeps the column's label for messages meanwhile, and a null `columns_` makes
        // `scalar` drop the cell.
        if (depth_ == 2) {
            auto it = index_.find(k);
            columns_ = it == index_.end() ? nullptr : &it->second;
            key_ = std::move(k);
        } else if (!open_.empty()) {
            open_.back().key = std::move(k);
        }
        return true;
    }
    bool end_object() override {
        --depth_;
        // Back between records, so the row is complete. The handler may move the cells out, since
        // the next record fills them anew.
        if (depth_ == 1) {
            on_row(cells_, seen_, row_++);
            return true;
        }
        return close();
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0) {
            ++depth_;
            return true;
        }
        if (depth_ == 1) fail(ErrorKind::Format, "row ", row_, ": a record must be a JSON object");
        return open(false);
    }
    bool end_array() override {
        --depth_;
        if (depth_ == 0) return true;
        return close();
    }
    bool parse_error(std::size_t position, const std::string &token,
                     const nlohmann::detail::exception &e) override {
        if (e.id == 406) {  // beyond even a long double
            if (integer_text(token)) beyond_longs(token);
            beyond_doubles(token);
        }
        fail(ErrorKind::Format, "readDataFrameJsonString: malformed JSON at byte ", position, ": ",
             e.what());
    }

    std::size_t rows() const { return row_; }

  private:
    // A list or object still being built: `is_object` picks whether `record` or `items` is filled,
    // and `key` is the name the object's next member gets.
    struct Open {
        Record record;
        std::string key;
        bool is_object;
        List items;
    };

    std::string where() const { return "row " + std::to_string(row_) + ", column '" + key_ + "'"; }

    // Receives plain values and the containers finished by `close` alike: they go into the
    // innermost open container, or into the row's cells when none is open. A column key repeated
    // in a record overwrites the earlier cell.
    bool scalar(Value v) {
        if (depth_ <= 1) fail(ErrorKind::Format, "row ", row_, ": a record must be a JSON object");
        if (!open_.empty()) {
            Open &o = open_.back();
            if (o.is_object) {
                o.record.set(o.key, std::move(v));
            } else {
                o.items.push_back(std::move(v));
            }
            return true;
        }
        if (columns_ != nullptr) {
            for (std::size_t column : *columns_) {
                cells_[column] = v;
                seen_[column] = 1;
            }
        }
        return true;
    }

    // An int of a Python object column wider than a long, which a double would only round.
    [[noreturn]] void beyond_longs(const std::string &text) const {
        fail(ErrorKind::Format, where(), ": the integer ", text, " exceeds the 64-bit range");
    }

    [[noreturn]] void beyond_doubles(const std::string &text) const {
        fail(ErrorKind::Format, "readDataFrameJsonString: ", where(), ": the number ", text,
             " is beyond the range of a double");
    }

    bool open(bool is_object) {
        // The limit is tested before the stack grows; a container inside two open ones counts as 3
        // levels on top of the observation's.
        check_nesting(kObservationLevel + open_.size() + 1, ErrorKind::Format,
                      "readDataFrameJsonString: " + where());
        open_.push_back(Open{Record{}, {}, is_object, {}});
        ++depth_;
        return true;
    }

    bool close() {
        // Popped before `scalar` runs, so that it sees the parent: in [1,[2]] the inner list
        // closes into the items of the outer one, and the outer one, with the stack then empty,
        // becomes the cell.
        Open done = std::move(open_.back());
        open_.pop_back();
        return scalar(done.is_object ? Value(std::move(done.record))
                                     : Value(std::move(done.items)));
    }

    std::unordered_map<std::string, std::vector<std::size_t>>
        index_;  // a label may be wanted twice
    std::vector<Value> cells_;
    std::vector<char> seen_;
    std::vector<Open> open_;
    std::size_t depth_ = 0, row_ = 0;
    const std::vector<std::size_t> *columns_ = nullptr;  // the wanted columns of the current key
    std::string key_;
};

std::string cell_place(std::size_t row, const FrameColumn &c) {
    return "row " + std::to_string(row) + ", column '" + c.label + "'";
}

// A cell that does not fit breaks out of the switch to the common error at the end: 3.0 in an
// integer column fails, while 3 in a float column is widened to 3.0.
Value cell_value(const Value &cell, Dtype dtype, std::size_t row, const FrameColumn &c) {
    switch (dtype) {
        case Dtype::Integer:
        case Dtype::DateTime:
            if (cell.kind() == ValueKind::Long || cell.is_null()) return cell;
            break;
        case Dtype::Float:
            // NaN in place of null keeps the cell a double, so the column can stay packed instead
            // of turning generic.
            if (cell.is_null()) return std::numeric_limits<double>::quiet_NaN();
            if (cell.is_number()) return cell.as_double();
            break;
        case Dtype::Bool:
            if (cell.kind() == ValueKind::Bool || cell.is_null()) return cell;
            break;
        case Dtype::Object:
            return cell;
    }
    fail(ErrorKind::Format, "readDataFrameJsonString: ", cell_place(row, c), ": a ",
         value_kind_name(cell.kind()), " does not fit dtype '", c.dtype, "'");
}

long long cell_tick(const Value &cell, Dtype dtype, std::size_t row, const FrameColumn &c,
                    const TRS *trs) {
    const auto bad = [&](const char *why) {
        fail(ErrorKind::Format, "readDataFrameJsonString: ", cell_place(row, c), ": ", why);
    };
    switch (dtype) {
        case Dtype::Integer:
            if (cell.kind() != ValueKind::Long) bad("the time tick is not an integer");
            return cell.as_long();
        case Dtype::Float: {
            // Taken as a long directly, since the way through a double could round ticks beyond
            // 2^53.
            if (cell.kind() == ValueKind::Long) return cell.as_long();
            if (cell.kind() != ValueKind::Double) bad("the time tick is not a number");
            const double d = cell.as_double();
            // Keeps the cast defined, as 9.2e18 lies just below 2^63, about 9.223e18. So 5.0 gives
            // 5, while 5.5, NaN and infinities are refused.
            if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9.2e18)
                bad("the time tick is not integral");
            return static_cast<long long>(d);
        }
        case Dtype::DateTime:
            if (cell.kind() != ValueKind::Long) bad("the time is not epoch milliseconds");
            return trs ? trs->tick_of_epoch_millis(cell.as_long()) : cell.as_long();
        default:
            fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: the time column '", c.label,
                 "' has dtype '", c.dtype, "', not an integer, float or datetime64 one");
    }
}

}  // namespace

Series::Ptr read_data_frame(std::optional<std::string_view> json,
                            const std::optional<FrameColumn> &ticks,
                            const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                            std::shared_ptr<const TRS> trs, const GivenColumns &given) {
    // A list with one column is not `single`: it gives records with one field instead of bare
    // values.
    const bool single = std::holds_alternative<FrameColumn>(values);
    std::vector<FrameColumn> columns = single
                                           ? std::vector<FrameColumn>{std::get<FrameColumn>(values)}
                                           : std::get<std::vector<FrameColumn>>(values);
    std::vector<Dtype> dtypes;
    for (const FrameColumn &c : columns) dtypes.push_back(dtype_of(c.dtype));
    std::optional<Dtype> tick_dtype;
    if (ticks) tick_dtype = dtype_of(ticks->dtype);

    // Each wanted column's cells: given, or read from the text (in `read`, by place in `wanted`).
    std::vector<FrameColumn> all = columns;
    // Goes last, so its index in `all` is `columns.size()`, which the tick loop below uses.
    if (ticks) all.push_back(*ticks);
    std::vector<std::string> wanted;
    std::vector<const ValueColumn *> sources;
    std::vector<std::size_t> place;
    for (const FrameColumn &c : all) {
        const auto found = given.find(c.label);
        sources.push_back(found == given.end() ? nullptr : &found->second);
        // Taken before the push, so it is the place the label is about to get; for a given column
        // it goes unused. With value columns a, b, tick column t and a given, `wanted` is b, t and
        // `place` is 0, 0, 1.
        place.push_back(wanted.size());
        if (found == given.end()) wanted.push_back(c.label);
    }
    std::vector<std::vector<Value>> read(wanted.size());
    std::size_t rows = 0;
    if (json) {
        // Looks for the first character that is not JSON whitespace; an empty or blank text leaves
        // the flag false and is refused too.
        bool top_level_array = false;
        for (char c : *json) {
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
            top_level_array = c == '[';
            break;
        }
        if (!top_level_array)
            fail(ErrorKind::Format,
                 "readDataFrameJsonString: the text must be a JSON array of records");
        RecordsReader reader(wanted);
        reader.on_row = [&](std::vector<Value> &cells, const std::vector<char> &seen,
                            std::size_t row) {
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                // A missing key is an error, but an explicit null counts as present, because
                // `scalar` marks it as seen.
                if (!seen[i]) {
                    fail(ErrorKind::Format, "readDataFrameJsonString: row ", row,
                         " has no column '", wanted[i], "'");
                }
                read[i].push_back(std::move(cells[i]));
            }
        };
        WideJson::sax_parse(json->begin(), json->end(), &reader);
        rows = reader.rows();
    } else if (!wanted.empty()) {
        fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: no text holds column '",
             wanted.front(), "'");
    } else if (!all.empty()) {
        // Without a text the first given column sets the number of rows, and the loop below holds
        // the others to it.
        rows = sources[0]->size();
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (sources[i] && sources[i]->size() != rows) {
            fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: column '", all[i].label,
                 "' has ", sources[i]->size(), " cells for ", rows, " rows");
        }
    }
    const auto cell = [&](std::size_t column, std::size_t row) {
        return sources[column] ? sources[column]->at(row) : read[place[column]][row];
    };

    std::vector<long long> tick_column(rows);
    // Without a tick column the row numbers 0, 1, 2 and so on become the ticks.
    for (std::size_t row = 0; row < rows; ++row) {
        tick_column[row] =
            ticks ? cell_tick(cell(columns.size(), row), *tick_dtype, row, *ticks, trs.get())
                  : static_cast<long long>(row);
    }
    ValueColumn value_column;
    // The shortcut needs a float dtype: for another one the cells still have to pass `cell_value`,
    // which refuses doubles in an integer column, for example.
    if (single && sources[0] && sources[0]->is_double() && dtypes[0] == Dtype::Float) {
        value_column = *sources[0];  // as given, bit for bit
    } else {
        value_column.reserve(rows);
        for (std::size_t row = 0; row < rows; ++row) {
            if (single) {
                value_column.push_back(cell_value(cell(0, row), dtypes[0], row, columns[0]));
                continue;
            }
            Record record;
            for (std::size_t i = 0; i < columns.size(); ++i)
                record.set(columns[i].label, cell_value(cell(i, row), dtypes[i], row, columns[i]));
            value_column.push_back(Value(std::move(record)));
        }
    }
    // Rows may come in any tick order; `sorted` arranges them and keeps rows with equal ticks in
    // the order they were read. `trs` is needed twice, so it is not moved.
    return Series::of(
        ObservationCollection::sorted(std::move(tick_column), std::move(value_column), trs), trs);
}

Series::Ptr read_data_frame_json(std::string_view json, const std::optional<FrameColumn> &ticks,
                                 const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                                 std::shared_ptr<const TRS> trs) {
    return read_data_frame(json, ticks, values, std::move(trs), {});
}

}  // namespace tse::collections

// engine/src/collections/dataframe_json.cc
#include "tse/collections/dataframe_json.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "tse/core/error.h"
#include "tse/core/json_io.h"

namespace tse::collections {

namespace {

enum class Dtype { Integer, Float, Bool, DateTime, Object };

Dtype dtype_of(const std::string &text) {
    const auto starts = [&](const char *prefix) { return text.rfind(prefix, 0) == 0; };
    if (starts("int") || starts("uint") || starts("Int") || starts("UInt")) return Dtype::Integer;
    if (starts("float") || starts("Float")) return Dtype::Float;
    if (text == "bool" || text == "boolean") return Dtype::Bool;
    if (starts("datetime64")) return Dtype::DateTime;
    if (text == "object" || text == "string") return Dtype::Object;
    fail(ErrorKind::IllegalArgument, "readDataFrameJsonString: unsupported dtype '", text, "'");
}

// The cells of one row, for the wanted columns only; nested cells (lists, objects) are built
// with a stack of open containers.
class RecordsReader final : public nlohmann::json_sax<Json> {
  public:
    explicit RecordsReader(const std::vector<std::string> &wanted) {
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
        if (n > static_cast<number_unsigned_t>(std::numeric_limits<long long>::max()))
            fail(ErrorKind::Format, where(), ": the integer ", n, " exceeds the 64-bit range");
        return scalar(Value(static_cast<long long>(n)));
    }
    bool number_float(number_float_t d, const string_t &) override { return scalar(Value(d)); }
    bool string(string_t &s) override { return scalar(Value(std::move(s))); }
    bool binary(binary_t &) override { fail(ErrorKind::Format, where(), ": binary value"); }

    bool start_object(std::size_t) override {
        if (depth_ == 0) fail(ErrorKind::Format, "the text must be a JSON array of records");
        if (depth_ == 1) {
            std::fill(seen_.begin(), seen_.end(), 0);
            ++depth_;
            return true;
        }
        open_.push_back(Open{Record{}, {}, true, {}});
        ++depth_;
        return true;
    }
    bool key(string_t &k) override {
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
        open_.push_back(Open{Record{}, {}, false, {}});
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        if (depth_ == 0) return true;
        return close();
    }
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &e) override {
        fail(ErrorKind::Format, "readDataFrameJsonString: malformed JSON at byte ", position, ": ",
             e.what());
    }

    std::size_t rows() const { return row_; }

  private:
    struct Open {
        Record record;
        std::string key;
        bool is_object;
        List items;
    };

    std::string where() const { return "row " + std::to_string(row_) + ", column '" + key_ + "'"; }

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

    bool close() {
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

Value cell_value(const Value &cell, Dtype dtype, std::size_t row, const FrameColumn &c) {
    switch (dtype) {
        case Dtype::Integer:
        case Dtype::DateTime:
            if (cell.kind() == ValueKind::Long || cell.is_null()) return cell;
            break;
        case Dtype::Float:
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
            if (cell.kind() == ValueKind::Long) return cell.as_long();
            if (cell.kind() != ValueKind::Double) bad("the time tick is not a number");
            const double d = cell.as_double();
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

Series::Ptr read_data_frame_json(std::string_view json, const std::optional<FrameColumn> &ticks,
                                 const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                                 std::shared_ptr<const TRS> trs) {
    const bool single = std::holds_alternative<FrameColumn>(values);
    std::vector<FrameColumn> columns = single
                                           ? std::vector<FrameColumn>{std::get<FrameColumn>(values)}
                                           : std::get<std::vector<FrameColumn>>(values);
    std::vector<Dtype> dtypes;
    for (const FrameColumn &c : columns) dtypes.push_back(dtype_of(c.dtype));
    std::optional<Dtype> tick_dtype;
    if (ticks) tick_dtype = dtype_of(ticks->dtype);

    std::vector<std::string> wanted;
    for (const FrameColumn &c : columns) wanted.push_back(c.label);
    const std::size_t tick_at = wanted.size();
    if (ticks) wanted.push_back(ticks->label);

    std::vector<long long> tick_column;
    ValueColumn value_column;
    RecordsReader reader(wanted);
    reader.on_row = [&](std::vector<Value> &cells, const std::vector<char> &seen, std::size_t row) {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!seen[i]) {
                fail(ErrorKind::Format, "readDataFrameJsonString: row ", row, " has no column '",
                     wanted[i], "'");
            }
        }
        tick_column.push_back(ticks ? cell_tick(cells[tick_at], *tick_dtype, row, *ticks, trs.get())
                                    : static_cast<long long>(row));
        if (single) {
            value_column.push_back(cell_value(cells[0], dtypes[0], row, columns[0]));
            return;
        }
        Record record;
        for (std::size_t i = 0; i < columns.size(); ++i)
            record.set(columns[i].label, cell_value(cells[i], dtypes[i], row, columns[i]));
        value_column.push_back(Value(std::move(record)));
    };
    bool top_level_array = false;
    for (char c : json) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        top_level_array = c == '[';
        break;
    }
    if (!top_level_array)
        fail(ErrorKind::Format,
             "readDataFrameJsonString: the text must be a JSON array of records");
    Json::sax_parse(json.begin(), json.end(), &reader);
    return Series::of(
        ObservationCollection::sorted(std::move(tick_column), std::move(value_column), trs), trs);
}

}  // namespace tse::collections

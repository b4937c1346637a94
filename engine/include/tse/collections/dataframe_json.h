// engine/include/tse/collections/dataframe_json.h
// Implemented in src/collections/: dataframe_json.cc, and json_written_doubles.cc
// (json_written_doubles).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "tse/collections/series.h"

namespace tse::collections {

// A column of a data frame: its label as pandas writes it in JSON keys, and its dtype text.
struct FrameColumn {
    std::string label;
    std::string dtype;
};

// Columns handed over as their cells rather than as JSON text, keyed by label: numeric and
// bool columns, which a decimal text would round. Doubles, longs or bools, one per row.
using GivenColumns = std::unordered_map<std::string, ValueColumn>;

// A series from a data frame written as JSON records (`to_json(orient="records")`).
// Ticks: from the `ticks` column (int*/uint*: the values; float*: integral values; datetime64:
// epoch milliseconds, or their tick under `trs`), else the row positions. Values: one column
// (each cell by its dtype: int* long, float* double with null as NaN, bool, datetime64 long
// milliseconds, object/string as given) or, for a list of columns, one record per row holding
// those columns in order. Columns in `given` are taken from there, not from the text; without
// a text (`json` empty), the given columns alone make the rows. Every error is an EngineError
// naming the byte or row and column. A number beyond the double range is refused, except the
// largest double written with fewer digits, as pandas writes it.
Series::Ptr read_data_frame(std::optional<std::string_view> json,
                            const std::optional<FrameColumn> &ticks,
                            const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                            std::shared_ptr<const TRS> trs, const GivenColumns &given);

// The same with every column in the text.
Series::Ptr read_data_frame_json(std::string_view json, const std::optional<FrameColumn> &ticks,
                                 const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                                 std::shared_ptr<const TRS> trs);

}  // namespace tse::collections

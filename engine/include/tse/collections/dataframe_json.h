// engine/include/tse/collections/dataframe_json.h
// Implemented in src/collections/: dataframe_json.cc, and json_written_doubles.cc
// (json_written_doubles).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tse/collections/series.h"

namespace tse::collections {

// A column of a data frame: its label as pandas writes it in JSON keys, and its dtype text.
struct FrameColumn {
    std::string label;
    std::string dtype;
};

// A series from a data frame written as JSON records (`to_json(orient="records")`).
// Ticks: from the `ticks` column (int*/uint*: the values; float*: integral values; datetime64:
// epoch milliseconds, or their tick under `trs`), else the row positions. Values: one column
// (each cell by its dtype: int* long, float* double with null as NaN, bool, datetime64 long
// milliseconds, object/string as given) or, for a list of columns, one record per row holding
// those columns in order. Every error is an EngineError naming the byte or row and column.
Series::Ptr read_data_frame_json(std::string_view json, const std::optional<FrameColumn> &ticks,
                                 const std::variant<FrameColumn, std::vector<FrameColumn>> &values,
                                 std::shared_ptr<const TRS> trs);

// The doubles that `read_data_frame_json` reads for a float64 column of a frame written with
// `to_json(orient="records", double_precision=15)`: pandas writes 15 decimals (exponent form
// below 1e-15 and above 1e16, 15 significant digits), and NaN and infinities as null, read as
// NaN. `stride` is in bytes. Nothing when a text overflows or reads back subnormal: those
// columns go as text, whose reader decides.
std::optional<std::vector<double>> json_written_doubles(const char *first, std::size_t n,
                                                        std::ptrdiff_t stride);

}  // namespace tse::collections

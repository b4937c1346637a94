// engine/include/tse/core/bulk_text.h
#pragma once

#include <string_view>
#include <vector>

namespace tse {

// One element of a printed Python list: an int, a float repr, True/False or None, possibly
// wrapped in np.float64(...) / np.int64(...).
struct BulkItem {
    enum class Kind { Int, Float, Bool, None };
    Kind kind = Kind::None;
    double number = 0.0;    // the value as a double (NaN for None)
    long long integer = 0;  // the value for Int and Bool
    bool fits_long = true;  // false for an Int outside the 64-bit range
};

// Parses the text of Python's str(list) of numbers. A malformed text throws a Format error
// that names `what` and the character position.
std::vector<BulkItem> parse_bulk_list(std::string_view text, std::string_view what);

}  // namespace tse

// engine/include/tse/core/format.h
#pragma once

#include <string>
#include <string_view>

namespace tse {

// Shortest text that reads back as the same double, bit for bit ("nan", "inf", "-inf" for
// the non-finite values).
std::string format_double(double value);

// Reads a whole text as one double (surrounding blanks allowed; "nan", "inf", "-inf",
// "Infinity", "-Infinity" and "NaN" accepted). Anything else throws a Format error that
// names the text.
double parse_double(std::string_view text);

// A double as Python's repr prints it: "1.0", "0.1", "1e+16", "1.5e-05", "nan", "inf".
std::string python_double_text(double value);

}  // namespace tse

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

// The length of the UTF-8 sequence that starts `text` (1 to 4 bytes), or 0 when it does not
// start with a whole, well-formed one (overlong forms and surrogates included).
std::size_t utf8_sequence_length(std::string_view text);

// Whether the whole text is well-formed UTF-8.
bool valid_utf8(std::string_view text);

}  // namespace tse

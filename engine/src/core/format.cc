// engine/src/core/format.cc
#include "tse/core/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tse/core/error.h"

namespace tse {

// Converts doubles to text and back, in a shortest form and in Python's layout, and checks UTF-8.
// The Python form takes its digits from the same shortest conversion and only places the point and
// exponent itself. valid_utf8 walks a text by the sequence lengths that utf8_sequence_length
// returns, where 0 means malformed or empty.
std::string format_double(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    // Without a precision, to_chars writes the fewest digits that read back as the same double;
    // the longest such text has 24 characters.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

std::string_view trim(std::string_view text) {
    const char *blanks = " \t\r\n";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

double parse_double(std::string_view text) {
    std::string_view body = trim(text);
    if (body == "nan" || body == "NaN" || body == "-nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (body == "inf" || body == "Infinity" || body == "+inf")
        return std::numeric_limits<double>::infinity();
    if (body == "-inf" || body == "-Infinity") return -std::numeric_limits<double>::infinity();
    std::string_view digits = body;
    // from_chars takes a leading '-' but no '+', so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') digits = {};  // "+-1" is no number
    }
    double value = 0.0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that does not fit, so "1.5x" parses as 1.5 and only
    // the end pointer tells that text is left over.
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        fail(ErrorKind::Format, "not a number: '", std::string(text), "'");
    }
    return value;
}

}  // namespace tse

namespace tse {

std::string python_double_text(double value) {
    if (!std::isfinite(value)) return format_double(value);
    char buffer[40];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string sci(buffer, result.ptr);
    const auto e_at = sci.find('e');
    // stoi accepts the sign and the leading zero of an exponent such as "+03".
    const int exponent = std::stoi(sci.substr(e_at + 1));
    std::string mantissa = sci.substr(0, e_at);
    const bool negative = mantissa.front() == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int point = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    // Plain notation covers exponents -4 to 15: 0.0001 has point -3 and stays plain, 0.00001 has
    // point -4 and becomes "1e-05"; 1e15 has point 16 and stays plain, 1e16 becomes "1e+16".
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            // For 0.05 the digits are "5" and point is -1, so one zero goes between "0." and the
            // digits.
            out += "0." + std::string(static_cast<size_t>(-point), '0') + digits;
        } else if (static_cast<size_t>(point) >= digits.size()) {
            // For 100 the digits are "1" and point is 3: two zeros are appended, then ".0" to mark
            // a float.
            out += digits + std::string(static_cast<size_t>(point) - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, static_cast<size_t>(point)) + "." +
                   digits.substr(static_cast<size_t>(point));
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) out += "0";
    return out + std::to_string(magnitude);
}

namespace {

// The top bit of each of eight bytes; ASCII bytes have it clear.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

}  // namespace

std::size_t utf8_sequence_length(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    // The lead byte narrows this range where some second bytes would encode a value that is too
    // small, a surrogate or too large. The later bytes take the full range.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first, so that no byte past the end is read.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

bool valid_utf8(std::string_view text) {
    while (!text.empty()) {
        // ASCII, the usual case, eight bytes at a time.
        std::uint64_t word;
        // memcpy reads the word without needing alignment. When a byte is not ASCII, one sequence
        // is checked below and the next round tries eight bytes again.
        if (text.size() >= 8 && (std::memcpy(&word, text.data(), 8), word & kHighBits) == 0) {
            text.remove_prefix(8);
            continue;
        }
        const std::size_t length = utf8_sequence_length(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

}  // namespace tse

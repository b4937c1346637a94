// engine/src/core/bulk_text.cc
#include "tse/core/bulk_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "tse/core/error.h"

namespace tse {

namespace {

// Parses a bracketed, comma-separated list of Python-style scalars in one pass, with a single
// cursor, `pos_`, that all the methods share and advance. list() drives the loop, item() strips an
// optional NumPy wrapper, and plain_item() recognises the words before trying a number. Numbers
// are first delimited by a loose scan and then checked by from_chars. The first problem ends the
// parse through error(), so no partial list is returned.
class Parser {
  public:
    Parser(std::string_view text, std::string_view what) : text_(text), what_(what) {}

    std::vector<BulkItem> list() {
        std::vector<BulkItem> items;
        skip_blanks();
        expect('[');
        skip_blanks();
        if (peek() == ']') {
            ++pos_;
        } else {
            while (true) {
                items.push_back(item());
                skip_blanks();
                if (peek() == ',') {
                    ++pos_;
                    skip_blanks();
                    // The loop goes straight to another item after a comma, so a trailing one, as
                    // in [1,], fails with the message that a number was expected.
                    continue;
                }
                expect(']');
                break;
            }
        }
        skip_blanks();
        if (pos_ != text_.size()) error("unexpected text after the closing ']'");
        return items;
    }

  private:
    // The end of the text reads as a null character, which matches nothing the callers look for,
    // so they need no bounds check of their own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // The position is a zero-based byte offset. Callers that have already scanned a number set
    // `pos_` back to its start, so the message points at the item and not behind it.
    [[noreturn]] void error(std::string_view problem) const {
        fail(ErrorKind::Format, what_, ": ", problem, " at position ", pos_, " of a ", text_.size(),
             "-character list text");
    }

    void expect(char c) {
        if (peek() != c) error(std::string("expected '") + c + "'");
        ++pos_;
    }

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // Moves the cursor only on a match, so alternatives can be tried in turn. It matches a prefix:
    // Nonesuch passes as None here and fails in list(), where a comma or bracket must follow.
    bool take(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    BulkItem item() {
        // The wrapper's name does not decide the kind: np.int64(1.5) gives a Float. Wrappers
        // cannot be nested, because the inner text goes to plain_item().
        if (take("np.float64(") || take("np.int64(")) {
            skip_blanks();
            BulkItem inner = plain_item();
            skip_blanks();
            expect(')');
            return inner;
        }
        return plain_item();
    }

    BulkItem plain_item() {
        BulkItem out;
        if (take("None")) {
            // None also carries a NaN in `number`, so only the kind tells it from a nan item.
            out.kind = BulkItem::Kind::None;
            out.number = std::numeric_limits<double>::quiet_NaN();
            return out;
        }
        if (take("True")) {
            out.kind = BulkItem::Kind::Bool;
            out.integer = 1;
            out.number = 1.0;
            return out;
        }
        if (take("False")) {
            out.kind = BulkItem::Kind::Bool;
            return out;
        }
        bool negative = false;
        size_t start = pos_;
        if (peek() == '-' || peek() == '+') {
            negative = peek() == '-';
            ++pos_;
        }
        // A sign before nan is accepted and has no effect, unlike one before inf.
        if (take("nan")) {
            out.kind = BulkItem::Kind::Float;
            out.number = std::numeric_limits<double>::quiet_NaN();
            return out;
        }
        if (take("inf")) {
            out.kind = BulkItem::Kind::Float;
            out.number = negative ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity();
            return out;
        }
        size_t digits_start = pos_;
        bool is_float = false;
        // The scan only finds where the number ends. It takes 1.2.3 whole, and from_chars,
        // stopping after 1.2, then exposes it as malformed. A sign continues a number only right
        // after an exponent letter, so 1-2 ends at 1 and fails in list().
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c >= '0' && c <= '9') {
                ++pos_;
            } else if (c == '.' || c == 'e' || c == 'E') {
                is_float = true;
                ++pos_;
            } else if ((c == '-' || c == '+') && pos_ > digits_start &&
                       (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E')) {
                ++pos_;
            } else {
                break;
            }
        }
        if (pos_ == digits_start) {
            pos_ = start;
            error("expected a number, True, False or None");
        }
        // from_chars takes no leading '+'; the '-' stays so that -0.0 keeps its sign.
        const char *first = text_.data() + (negative ? start : digits_start);
        const char *last = text_.data() + pos_;
        if (!is_float) {
            out.kind = BulkItem::Kind::Int;
            auto result = std::from_chars(first, last, out.integer);
            // 9223372036854775808 does not fit, so `fits_long` is cleared and `integer` holds no
            // result; the item stays an Int and its value is carried by `number` alone.
            if (result.ec == std::errc::result_out_of_range) {
                out.fits_long = false;
            } else if (result.ec != std::errc() || result.ptr != last) {
                pos_ = start;
                error("malformed integer");
            }
        }
        // Integers get a double too, which may be rounded: 9007199254740993 becomes
        // 9007199254740992, while `integer` stays exact.
        auto result = std::from_chars(first, last, out.number);
        if (result.ec == std::errc::result_out_of_range && !is_float) {
            pos_ = start;  // Python's float() refuses it too; it is no missing value
            error("integer too large for a double");
        }
        // Only floats get here with a range error, such as 1e400, which becomes infinity. The text
        // is copied because strtod needs a terminating null, which a string_view does not promise.
        if (result.ec == std::errc::result_out_of_range) {
            // Overflow gives +-inf and underflow 0 or a subnormal, as Python's float() would.
            out.number = std::strtod(std::string(first, last).c_str(), nullptr);
        } else if (result.ec != std::errc() || result.ptr != last) {
            pos_ = start;
            error("malformed number");
        }
        if (is_float) out.kind = BulkItem::Kind::Float;
        return out;
    }

    std::string_view text_;
    std::string_view what_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<BulkItem> parse_bulk_list(std::string_view text, std::string_view what) {
    return Parser(text, what).list();
}

}  // namespace tse

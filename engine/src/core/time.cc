// engine/src/core/time.cc
#include "tse/core/time.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <functional>

#include "tse/core/error.h"
#include "tse/core/format.h"

namespace tse {

namespace {

using Token = DateTimeFormatter::Token;

// Days from 1970-01-01 in the Gregorian calendar, negative before it. The year is counted from
// March, which puts the leap day last and spares the other months a special case. For 1970-01-01,
// y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 = 0.
long long days_from_civil(long long y, unsigned m, unsigned d) {
    // January and February count as the last months of the year before.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March is month 0 and February month 11. The factor 153/5 gives the days before a month: for
    // April, (153 + 2) / 5 = 31. The -3 wraps around in unsigned arithmetic, and the sum comes out
    // right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// `m` must be 1 to 12, as it indexes the table; parse() checks the month before it asks for the
// days. 2000 is a leap year, 1900 is not.
int days_in_month(long long y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// `depth` counts the optional sections around position i.
std::vector<Token> compile(const std::string &p, size_t &i, std::size_t depth) {
    const bool nested = depth > 0;
    std::vector<Token> out;
    while (i < p.size()) {
        const char c = p[i];
        if (c == ']') {
            if (!nested)
                fail(ErrorKind::IllegalArgument, "pattern '", p, "': unmatched ']' at ", i);
            // `i` is shared with the caller, which goes on right after the bracket.
            ++i;
            return out;
        }
        if (c == '[') {
            // Limits the recursion here, and with it that of Matcher::match, which descends once
            // per nested section.
            if (depth == kMaxNesting) {
                fail(ErrorKind::IllegalArgument, "pattern '", p,
                     "': optional sections nest deeper than the limit of ", kMaxNesting,
                     " levels at ", i);
            }
            ++i;
            Token t;
            t.kind = Token::Optional;
            t.section = compile(p, i, depth + 1);
            out.push_back(std::move(t));
            continue;
        }
        if (c == '\'') {
            // Quoted text is taken literally, letters included, and a doubled quote inside it
            // stands for one: 'o''clock' gives o'clock.
            const size_t open = i++;
            std::string literal;
            for (;;) {
                if (i >= p.size())
                    fail(ErrorKind::IllegalArgument, "pattern '", p, "': unclosed quote at ", open);
                if (p[i] == '\'') {
                    if (i + 1 < p.size() && p[i + 1] == '\'') {
                        literal += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += p[i++];
            }
            // Two quotes with nothing between them, outside quoted text, also stand for one quote.
            if (literal.empty() && open + 2 == i) literal = "'";
            out.push_back(Token{Token::Literal, 0, 0, literal, {}});
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            // A run of one letter makes one token: "yyyy-MM" gives a field of count 4, the literal
            // "-" and a field of count 2.
            size_t run = i;
            while (run < p.size() && p[run] == c) ++run;
            const int count = static_cast<int>(run - i);
            if (c == 'X') {
                if (count > 3)
                    fail(ErrorKind::IllegalArgument, "pattern '", p, "': too many 'X' at ", i);
                out.push_back(Token{Token::Offset, c, count, {}, {}});
            } else if (std::string("yMdHmsS").find(c) != std::string::npos) {
                // Nine digits are at most 999999999, which fits the int that Matcher::field
                // narrows to.
                if (count > 9)
                    fail(ErrorKind::IllegalArgument, "pattern '", p, "': too many '", c, "' at ",
                         i);
                out.push_back(Token{Token::Field, c, count, {}, {}});
            } else {
                fail(ErrorKind::IllegalArgument, "pattern '", p, "': unknown letter '", c, "' at ",
                     i);
            }
            i = run;
            continue;
        }
        // A character outside ASCII is one literal, whatever its length in bytes.
        const std::size_t length = utf8_sequence_length(std::string_view(p).substr(i));
        if (length == 0)
            fail(ErrorKind::IllegalArgument, "pattern: the byte at ", i, " is not UTF-8 text");
        out.push_back(Token{Token::Literal, 0, 0, p.substr(i, length), {}});
        i += length;
    }
    if (nested) fail(ErrorKind::IllegalArgument, "pattern '", p, "': unclosed '['");
    return out;
}

// The values gathered during a match. What the pattern leaves out keeps its default, so a date
// alone means midnight at offset zero, and a time alone falls on 1970-01-01.
struct Fields {
    long long year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long long micros = 0;
    int offset = 0;
    // Needed because a default cannot be told from a given value: a month of 1 may be either.
    unsigned given = 0;  // a bit per field the text has given (Given)
};

enum Given : unsigned {
    kYear = 1,
    kMonth = 2,
    kDay = 4,
    kHour = 8,
    kMinute = 16,
    kSecond = 32,
    kMicros = 64,
    kOffset = 128
};

// "+01:30", "-00:05", "+00:00".
std::string offset_text(int seconds) {
    // The sign is taken from the seconds and the parts from their absolute value: -5400 gives 90
    // minutes, so "-01:30". Seconds short of a full minute are not shown.
    const int minutes = std::abs(seconds) / 60;
    std::string out = seconds < 0 ? "-" : "+";
    for (int part : {minutes / 60, minutes % 60}) {
        // Only the sign is there before the first part, so the colon goes before the second part
        // alone.
        if (out.size() > 1) out += ':';
        out += static_cast<char>('0' + part / 10);
        out += static_cast<char>('0' + part % 10);
    }
    return out;
}

// Matches `tokens` at `pos`; on failure returns false with `error` set and `pos` unspecified.
class Matcher {
  public:
    // Keeps a reference, so the text must outlive the matcher.
    explicit Matcher(const std::string &text) : text_(text) {}

    bool match(const std::vector<Token> &tokens, size_t &pos, Fields &f) {
        for (const Token &t : tokens) {
            switch (t.kind) {
                case Token::Literal:
                    // `pos` moves only over text already read, so it is at most the text's size,
                    // as compare requires. A text that ends too soon compares unequal.
                    if (text_.compare(pos, t.literal.size(), t.literal) != 0)
                        return miss(pos, "'" + t.literal + "'");
                    pos += t.literal.size();
                    break;
                case Token::Optional: {
                    size_t tried = pos;
                    Fields saved = f;
                    // The section is tried on a copy of the position. If it fails, the fields it
                    // had already set are put back and the match goes on as if it were absent. If
                    // it fits it is kept: there is no second try without it when a later token
                    // fails.
                    if (match(t.section, tried, f)) {
                        pos = tried;
                    } else {
                        f = saved;
                    }
                    break;
                }
                case Token::Offset:
                    if (!offset(pos, f)) return false;
                    break;
                case Token::Field:
                    if (!field(t, pos, f)) return false;
                    break;
            }
        }
        return true;
    }

    std::string error;
    size_t error_at = 0;

  private:
    bool miss(size_t pos, const std::string &expected) {
        return fails(pos, "expected " + expected);
    }

    bool fails(size_t pos, const std::string &why) {
        // Keeps the failure furthest into the text, and the later one of two at the same place. An
        // optional section that fails early thus does not hide the point where the match really
        // got stuck.
        if (pos >= error_at) {
            error_at = pos;
            error = why;
        }
        return false;
    }

    // Sets a field the text gives at `at`. A field given twice must agree: two different values
    // fail the match there, as text the pattern does not fit does. `show` prints a value.
    template <class T, class Show>
    bool give(Fields &f, Given which, T &field, T value, size_t at, const char *name, Show show) {
        // With a pattern that holds the day twice, "05 05" passes and "05 06" fails at the second
        // day. The shown values are the new one first, then the one kept.
        if ((f.given & which) != 0 && field != value)
            return fails(at, std::string("the ") + name + " " + show(value) + " differs from " +
                                 show(field) + " given before");
        field = value;
        f.given |= which;
        return true;
    }

    // Reads exactly `count` digits. On failure `pos` stands at the character that is no digit,
    // which is where the error points.
    bool digits(size_t &pos, int count, long long &out) {
        out = 0;
        for (int k = 0; k < count; ++k) {
            if (pos >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos])))
                return miss(pos, std::to_string(count) + " digits");
            out = out * 10 + (text_[pos++] - '0');
        }
        return true;
    }

    bool field(const Token &t, size_t &pos, Fields &f) {
        // Years take at least four digits; the other fields exactly their letter count (at
        // least two, as a one-letter field reads one or two digits).
        const size_t at = pos;
        long long n = 0;
        // "yy" therefore still reads four digits, while "SSS" reads three and "S" one.
        int width = t.letter == 'y'   ? std::max(4, t.count)
                    : t.letter == 'S' ? t.count
                                      : std::max(2, t.count);
        if (t.count == 1 && t.letter != 'y' && t.letter != 'S') {
            // Looks only at the second character, so "M" reads 12 from "12/" but 5 from "5/". The
            // first one is left for digits() to check.
            width =
                pos + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos + 1]))
                    ? 2
                    : 1;
        }
        if (!digits(pos, width, n)) return false;
        const auto number = [](auto v) { return std::to_string(v); };
        const int small = static_cast<int>(n);  // at most 9 digits
        switch (t.letter) {
            case 'y':
                return give(f, kYear, f.year, n, at, "year", number);
            case 'M':
                return give(f, kMonth, f.month, small, at, "month", number);
            case 'd':
                return give(f, kDay, f.day, small, at, "day", number);
            case 'H':
                return give(f, kHour, f.hour, small, at, "hour", number);
            case 'm':
                return give(f, kMinute, f.minute, small, at, "minute", number);
            case 's':
                return give(f, kSecond, f.second, small, at, "second", number);
            default: {
                // The digits are a decimal fraction, so they are scaled to six places: "SSS" with
                // 123 gives 123000. Beyond six the rest is cut off, not rounded: 123456789 gives
                // 123456.
                long long micros = n;
                for (int k = width; k < 6; ++k) micros *= 10;
                for (int k = 6; k < width; ++k) micros /= 10;
                return give(f, kMicros, f.micros, micros, at, "fraction of a second",
                            [](long long us) { return std::to_string(us) + " us"; });
            }
        }
    }

    bool offset(size_t &pos, Fields &f) {
        const std::size_t start = pos;
        // 'Z' counts as a given offset of zero, so it conflicts with a different offset given
        // before.
        if (pos < text_.size() && text_[pos] == 'Z') {
            ++pos;
            return give(f, kOffset, f.offset, 0, start, "offset", offset_text);
        }
        if (pos >= text_.size() || (text_[pos] != '+' && text_[pos] != '-'))
            return miss(pos, "an offset");
        const int sign = text_[pos++] == '-' ? -1 : 1;
        long long hours = 0, minutes = 0;
        if (!digits(pos, 2, hours)) return false;
        // Minutes may follow a colon, follow the hours directly or be missing: "+01:30", "+0130"
        // and "+01" all fit. After a colon they are required.
        if (pos < text_.size() && text_[pos] == ':') {
            ++pos;
            if (!digits(pos, 2, minutes)) return false;
        } else if (pos + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos]))) {
            // Tried only when a digit and at least one more character follow; a lone last digit is
            // left for the next token.
            if (!digits(pos, 2, minutes)) return false;
        }
        // This throws at once instead of returning false, so an offset out of range ends the parse
        // even inside an optional section.
        if (hours > 18 || minutes > 59 || (hours == 18 && minutes > 0)) {
            fail(ErrorKind::Format, "ZonedDateTime.parse: '", text_, "': the offset ",
                 text_.substr(start, pos - start), " is beyond +-18:00");
        }
        // The sign covers hours and minutes alike: "-01:30" gives -5400 seconds.
        return give(f, kOffset, f.offset, sign * static_cast<int>(hours * 3600 + minutes * 60),
                    start, "offset", offset_text);
    }

    const std::string &text_;
};

}  // namespace

std::string Duration::text() const { return "PT" + std::to_string(millis_) + "MS"; }

std::string ZonedDateTime::text() const {
    return "ZonedDateTime[" + std::to_string(epoch_micros_) + "us, offset " +
           std::to_string(offset_seconds_) + "s]";
}

// Errors in the pattern are raised here, so parse() works on tokens that are already checked.
std::shared_ptr<DateTimeFormatter> DateTimeFormatter::of_pattern(const std::string &pattern) {
    size_t i = 0;
    std::vector<Token> tokens = compile(pattern, i, 0);
    return std::shared_ptr<DateTimeFormatter>(new DateTimeFormatter(pattern, std::move(tokens)));
}

// Matches the tokens, requires the whole text to be used up, checks the ranges and then computes
// the instant. The ranges come last because the matcher only counts digits: a month of 13 matches
// "MM" and is refused here.
ZonedDateTime DateTimeFormatter::parse(const std::string &text) const {
    Matcher matcher(text);
    Fields f;
    size_t pos = 0;
    if (!matcher.match(tokens_, pos, f)) {
        fail(ErrorKind::Format, "ZonedDateTime.parse: '", text, "' does not match '", pattern_,
             "' at position ", matcher.error_at, ": ", matcher.error);
    }
    if (pos != text.size()) {
        // Why an optional section gave way there, when one did: a field given twice, say.
        const bool gave_way = !matcher.error.empty() && matcher.error_at >= pos;
        const std::string why = gave_way ? " (" + matcher.error + ")" : "";
        fail(ErrorKind::Format, "ZonedDateTime.parse: '", text, "' has unparsed text at position ",
             pos, why);
    }
    auto bad = [&](const char *name, long long value) {
        fail(ErrorKind::Format, "ZonedDateTime.parse: '", text, "': ", name, " ", value,
             " is out of range");
    };
    // Keeps the result within 64 bits: 200000 years are about 6.3e18 microseconds, below the limit
    // of about 9.2e18.
    if (f.year > 200000) bad("year", f.year);
    if (f.month < 1 || f.month > 12) bad("month", f.month);
    // Has to follow the month check, since days_in_month uses the month as an index.
    if (f.day < 1 || f.day > days_in_month(f.year, f.month)) bad("day", f.day);
    // The upper bound is enough here and below, as the digits are read without a sign.
    if (f.hour > 23) bad("hour", f.hour);
    if (f.minute > 59) bad("minute", f.minute);
    if (f.second > 59) bad("second", f.second);
    const long long days =
        days_from_civil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
    // The text gives local time, so the offset is subtracted to reach UTC: 01:30 at +01:30 is
    // 00:00.
    const long long seconds = days * 86400 + f.hour * 3600 + f.minute * 60 + f.second - f.offset;
    return ZonedDateTime(seconds * 1000000 + f.micros, f.offset);
}

std::shared_ptr<TRS> TRS::of(const Duration &granularity, const ZonedDateTime &start) {
    if (granularity.millis() < 1) {
        fail(ErrorKind::IllegalArgument, "TRS.of: granularity ", granularity.millis(),
             " ms must be at least 1 ms");
    }
    // The largest number of milliseconds that, times 1000, still fits a signed 64-bit count of
    // microseconds.
    if (granularity.millis() > 9223372036854775LL) {
        fail(ErrorKind::IllegalArgument, "TRS.of: granularity ", granularity.millis(),
             " ms is too large");
    }
    return std::shared_ptr<TRS>(new TRS(granularity.millis(), start.epoch_micros()));
}

// Gives the index of the step that contains the instant: tick 0 begins at the start, and earlier
// instants have negative ticks.
long long TRS::tick_of_epoch_millis(long long millis) const {
    // 128 bits, as the factor 1000 and the subtraction could overflow 64.
    const __int128 offset = static_cast<__int128>(millis) * 1000 - start_micros_;
    const __int128 step = static_cast<__int128>(granularity_millis_) * 1000;
    __int128 tick = offset / step;
    // Division rounds toward zero, so a negative offset between two ticks needs one less. With
    // start 0 and a step of 1000 ms, the instant -1 ms divides to 0 and becomes tick -1, while
    // -1000 ms divides evenly and stays at -1.
    if (offset % step != 0 && offset < 0) --tick;
    // Possible with a fine granularity and an instant and start far apart, as the difference may
    // exceed 64 bits.
    if (tick > LLONG_MAX || tick < LLONG_MIN) {
        fail(ErrorKind::IllegalArgument, "TRS: the instant ", millis, " ms has no 64-bit tick");
    }
    return static_cast<long long>(tick);
}

bool TRS::equals(const Object &other) const {
    // The cast gives null for an object that is no TRS, which then compares unequal.
    auto *o = dynamic_cast<const TRS *>(&other);
    return o && o->granularity_millis_ == granularity_millis_ && o->start_micros_ == start_micros_;
}

std::size_t TRS::hash() const {
    // Uses the same two fields as equals(), so equal objects have equal hashes; a field added to
    // one must be added to the other.
    return std::hash<long long>{}(granularity_millis_)*31 + std::hash<long long>{}(start_micros_);
}

std::string TRS::text() const {
    return "TRS(granularity=" + std::to_string(granularity_millis_) +
           "ms, start=" + std::to_string(start_micros_) + "us)";
}

}  // namespace tse

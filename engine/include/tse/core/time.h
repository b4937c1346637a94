// engine/include/tse/core/time.h
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tse/core/value.h"

namespace tse {

// A span of time in whole milliseconds (java.time.Duration.ofMillis); negative spans exist.
class Duration final : public Object {
  public:
    explicit Duration(long long millis) : millis_(millis) {}
    long long millis() const { return millis_; }
    std::string text() const override;

  private:
    long long millis_;
};

// An instant (microseconds since 1970-01-01T00:00Z) and the UTC offset it was written with.
class ZonedDateTime final : public Object {
  public:
    ZonedDateTime(long long epoch_micros, int offset_seconds)
        : epoch_micros_(epoch_micros), offset_seconds_(offset_seconds) {}
    long long epoch_micros() const { return epoch_micros_; }
    int offset_seconds() const { return offset_seconds_; }
    std::string text() const override;

  private:
    long long epoch_micros_;
    int offset_seconds_;
};

// A date-time pattern: the letters y M d H m s S (counts as in java.time), 'quoted literals'
// ('' for a quote), optional sections [...] and offsets X..XXX (Z, +HH, +HHMM, +HH:MM); any
// other character is a literal and any other letter is refused. A text without an offset is
// read as UTC.
class DateTimeFormatter final : public Object {
  public:
    // Throws IllegalArgument naming the position of a bad letter or an unclosed quote/section.
    static std::shared_ptr<DateTimeFormatter> of_pattern(const std::string &pattern);
    // Throws Format naming the position where the text stops matching, or the bad field.
    ZonedDateTime parse(const std::string &text) const;
    const std::string &pattern() const { return pattern_; }

    struct Token {
        enum Kind { Field, Literal, Offset, Optional } kind;
        char letter = 0;
        int count = 0;
        std::string literal;
        std::vector<Token> section;
    };

  private:
    DateTimeFormatter(std::string pattern, std::vector<Token> tokens)
        : pattern_(std::move(pattern)), tokens_(std::move(tokens)) {}
    std::string pattern_;
    std::vector<Token> tokens_;
};

// A time reference system: ticks of `granularity` milliseconds counted from `start`.
class TRS final : public Object {
  public:
    // Refuses a granularity below one millisecond.
    static std::shared_ptr<TRS> of(const Duration &granularity, const ZonedDateTime &start);
    long long granularity_millis() const { return granularity_millis_; }
    long long start_micros() const { return start_micros_; }
    // The tick of an instant given in epoch milliseconds: floor((ms*1000 - start) / (g*1000)).
    long long tick_of_epoch_millis(long long millis) const;
    bool equals(const Object &other) const override;
    std::size_t hash() const override;
    std::string text() const override;

  private:
    TRS(long long granularity_millis, long long start_micros)
        : granularity_millis_(granularity_millis), start_micros_(start_micros) {}
    long long granularity_millis_;
    long long start_micros_;
};

}  // namespace tse

// engine/include/tse/curation/answer_json.h
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "tse/core/value.h"

namespace tse::curation {

// Appends `value` as JSON that Python's json.loads reads back: doubles in their shortest
// round-trip form, never without a point or exponent ("1.0" stays a float), NaN and infinities as
// the bare tokens NaN, Infinity and -Infinity, lists as arrays, records as objects, statistics and
// observations as objects, value counts as an object from each value to its count. Texts are
// escaped to ASCII. Foreign values and other engine objects cannot be written.
void append_json(std::string &out, const Value &value);
void append_json_double(std::string &out, double value);
void append_json_text(std::string &out, const std::string &text);

// The most characters `write_json_double` writes.
constexpr std::size_t kJsonDoubleRoom = 32;

// Writes `value` as append_json_double does, starting at `at`; answers the end.
char *write_json_double(char *at, double value);

// A growing text for the hot loops: writers get a pointer with room for what they write, and
// then say where they ended. Its room is not cleared, so reserving generously costs little.
class JsonText {
  public:
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        std::unique_ptr<char[]> grown(new char[n]);
        if (used_) std::memcpy(grown.get(), text_.get(), used_);
        text_ = std::move(grown);
        capacity_ = n;
    }
    char *room(std::size_t n) {
        if (capacity_ - used_ < n) reserve(std::max(2 * capacity_, used_ + n));
        return text_.get() + used_;
    }
    void end_at(const char *end) { used_ = static_cast<std::size_t>(end - text_.get()); }
    void append(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        used_ += s.size();
    }
    std::string_view view() const { return {text_.get(), used_}; }

  private:
    std::unique_ptr<char[]> text_;
    std::size_t used_ = 0, capacity_ = 0;
};

}  // namespace tse::curation

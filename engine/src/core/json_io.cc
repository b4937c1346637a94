// engine/src/core/json_io.cc
#include "tse/core/json_io.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "tse/core/error.h"

namespace tse {

// Maps doubles to JSON and back, reads typed members, parses JSON text and moves whole files to
// and from disk. Non-finite doubles, which JSON numbers cannot express, travel as the texts "NaN",
// "Infinity" and "-Infinity". The typed getters go through json_member, and `what` names the
// document in their errors. parse_json feeds the library's events through WatchedParser, which
// limits the nesting and shows values to a callback while the DOM is built.
Json double_to_json(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

namespace {

// A JSON number, or one of the texts that stand for the non-finite doubles.
std::optional<double> number_of(const Json &value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<double>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    return std::nullopt;
}

}  // namespace

double json_to_double(const Json &value, std::string_view what) {
    if (const auto number = number_of(value)) return *number;
    fail(ErrorKind::Format, what, ": expected a number, got ", value.dump());
}

Json doubles_to_json(const std::vector<double> &values) {
    Json out = Json::array();
    for (double v : values) out.push_back(double_to_json(v));
    return out;
}

// One element that is no number fails the whole array; the error shows the element's value but not
// its index.
std::vector<double> json_to_doubles(const Json &value, std::string_view what) {
    if (!value.is_array()) fail(ErrorKind::Format, what, ": expected an array");
    std::vector<double> out;
    out.reserve(value.size());
    for (const auto &item : value) out.push_back(json_to_double(item, what));
    return out;
}

// The result refers into `object`, so it is valid only while that document lives and the member is
// not removed.
const Json &json_member(const Json &object, std::string_view key, std::string_view what) {
    if (!object.is_object()) fail(ErrorKind::Format, what, ": expected an object");
    auto found = object.find(std::string(key));
    if (found == object.end()) fail(ErrorKind::Format, what, ": missing member '", key, "'");
    return *found;
}

long long json_long(const Json &object, std::string_view key, std::string_view what) {
    const Json &v = json_member(object, key, what);
    // The test is on the stored type, not the value: 3.0 is parsed as a float and is refused here.
    if (!v.is_number_integer())
        fail(ErrorKind::Format, what, ": member '", key, "' is not an integer");
    return v.get<long long>();
}

bool json_bool(const Json &object, std::string_view key, std::string_view what) {
    const Json &v = json_member(object, key, what);
    if (!v.is_boolean()) fail(ErrorKind::Format, what, ": member '", key, "' is not a boolean");
    return v.get<bool>();
}

std::string json_text(const Json &object, std::string_view key, std::string_view what) {
    const Json &v = json_member(object, key, what);
    if (!v.is_string()) fail(ErrorKind::Format, what, ": member '", key, "' is not a text");
    return v.get<std::string>();
}

double json_double(const Json &object, std::string_view key, std::string_view what) {
    const Json &value = json_member(object, key, what);
    // Calls number_of itself instead of json_to_double, so that the error can name the member.
    if (const auto number = number_of(value)) return *number;
    fail(ErrorKind::Format, what, ": member '", key, "': expected a number, got ", value.dump());
}

namespace {

// Builds the document as the library's plain DOM parser does (its parser with a callback scans
// every array for discarded elements each time an element ends: quadratic in an array's
// length), checking the nesting and showing each value to `watch` on the way.
class WatchedParser {
  public:
    // The parser keeps references to the result and the watch and a view of `what`, so all three
    // must outlive it.
    WatchedParser(Json &result, std::string_view what, const JsonWatch &watch)
        : dom_(result), what_(what), watch_(watch) {}

    bool null() {
        return scalar([&] { return dom_.null(); });
    }
    bool boolean(bool v) {
        return scalar([&] { return dom_.boolean(v); });
    }
    bool number_integer(Json::number_integer_t v) {
        return scalar([&] { return dom_.number_integer(v); });
    }
    bool number_unsigned(Json::number_unsigned_t v) {
        return scalar([&] { return dom_.number_unsigned(v); });
    }
    bool number_float(Json::number_float_t v, const Json::string_t &text) {
        return scalar([&] { return dom_.number_float(v, text); });
    }
    bool string(Json::string_t &v) {
        return scalar([&] { return dom_.string(v); });
    }
    bool binary(Json::binary_t &v) {
        return scalar([&] { return dom_.binary(v); });
    }
    bool start_object(std::size_t n) {
        // Runs before the DOM sees the container, so one beyond the nesting limit is refused
        // before it is built.
        open();
        return dom_.start_object(n);
    }
    bool start_array(std::size_t n) {
        open();
        return dom_.start_array(n);
    }
    bool key(Json::string_t &k) {
        member_ = k;
        // The innermost entry belongs to the object being read, and each new key overwrites the
        // one before it.
        members_.back() = k;
        return dom_.key(k);
    }
    bool end_object() {
        // Drops the entry that open() added, which leaves the enclosing container's current key
        // last again.
        members_.pop_back();
        return dom_.end_object();
    }
    bool end_array() {
        members_.pop_back();
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t at, const std::string &token, const Exception &e) {
        return dom_.parse_error(at, token, e);
    }

    // The last member name read, which a bad number is reported under.
    const std::string &member() const { return member_; }

  private:
    template <class Add>
    bool scalar(Add add) {
        // The depth is the number of open containers. In {"a": [1]} the object is shown at depth
        // 0, the array at depth 1 under "a", and the 1 at depth 2 with the members "a" and an
        // empty text. The watch runs before the value is added, so if it throws, the value is not
        // stored.
        if (watch_) watch_(members_.size(), members_);
        return add();
    }
    void open() {
        // Tested before the entry is added, so exactly kMaxJsonNesting containers may be open at
        // once.
        if (members_.size() >= kMaxJsonNesting)
            fail(ErrorKind::Format, what_, ": the JSON nests deeper than the limit of ",
                 kMaxJsonNesting, " levels");
        if (watch_) watch_(members_.size(), members_);
        // An object's entry is empty until its first key arrives; an array's stays empty, as
        // arrays have no keys.
        members_.emplace_back();
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    std::string_view what_;
    const JsonWatch &watch_;
    // One entry per open container, outermost first.
    std::vector<std::string> members_;
    // Unlike members_, this outlives the end of a container, so an error can name the last key
    // even in the middle of an array.
    std::string member_;
};

}  // namespace

Json parse_json(std::string_view text, std::string_view what, const JsonWatch &watch) {
    Json result;
    WatchedParser parser(result, what, watch);
    try {
        // The returned flag is not needed: the library's DOM parser throws on malformed text by
        // default. The handlers below go from the specific types to their base class; with the
        // base first, the others would not be reached.
        Json::sax_parse(text.begin(), text.end(), &parser);
        return result;
    } catch (const Json::parse_error &e) {
        fail(ErrorKind::Format, what, ": not a valid JSON text (at byte ", e.byte, ")");
    } catch (const Json::out_of_range &e) {
        // The library's message ends with the number's text in quotes.
        const std::string message = e.what();
        const auto open = message.find('\'');
        // The length leaves out both quotes: in "parsing '1e999'" the size is 15 and the quote is
        // at 8, so 15 - 8 - 2 = 5 characters are taken.
        const std::string number = open == std::string::npos
                                       ? message
                                       : message.substr(open + 1, message.size() - open - 2);
        // Empty when no key was read before the bad number, as in a top-level array; the message
        // then leaves the member out.
        const std::string &member = parser.member();
        fail(ErrorKind::Format, what, member.empty() ? std::string() : ": member '" + member + "'",
             ": the number ", number, " is beyond the range of a double");
    } catch (const Json::exception &e) {
        fail(ErrorKind::Format, what, ": not a valid JSON text (", e.what(), ")");
    }
}

// Returns the version so that the caller can choose how to read the document. The tag is checked
// before the version, so a document of another kind is reported as such and not as an unsupported
// version.
int check_format(const Json &document, std::string_view tag, int max_version) {
    if (!document.is_object()) fail(ErrorKind::Format, "expected a '", tag, "' document");
    auto format = document.find("format");
    // The order matters: the iterator is dereferenced only once it is known to point at a member,
    // and read as text only once it is known to be one.
    if (format == document.end() || !format->is_string() || format->get<std::string>() != tag) {
        fail(ErrorKind::Format, "not a '", tag, "' document (format tag ",
             format == document.end() ? std::string("missing") : format->dump(), ")");
    }
    auto version = document.find("version");
    if (version == document.end() || !version->is_number_integer()) {
        fail(ErrorKind::Format, "'", tag, "' document without an integer version");
    }
    long long v = version->get<long long>();
    if (v < 1 || v > max_version) {
        fail(ErrorKind::Format, "'", tag, "' version ", v,
             " is not supported (this engine reads 1 to ", max_version, ")");
    }
    // The value lies between 1 and max_version here, so it fits an int.
    return static_cast<int>(v);
}

namespace {

// The C library stops a path at its first NUL, which would silently reach another file.
void check_path(const std::string &path) {
    if (path.find('\0') != std::string::npos) {
        fail(ErrorKind::IllegalArgument, "file path '", path.substr(0, path.find('\0')),
             "\\0...' contains a NUL character");
    }
}

}  // namespace

// Writes the whole text to a temporary file and then renames it over the target. On POSIX the
// rename replaces the target in one step, so another reader opens either the old content or the
// new one, not a partial file.
void write_file_atomically(const std::string &path, std::string_view text) {
    check_path(path);
    // Unique per call, so that saves to one path from several threads do not share it.
    static std::atomic<unsigned long long> calls{0};
    // The suffix is added to the full path, which keeps both names in one directory and so
    // normally on one file system, as rename requires. The process id separates processes and the
    // counter separates calls: "a.json" may become "a.json.tmp-4711-0".
    std::string temporary =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(calls++);
    {
        // The enclosing block ends the stream's life, and so closes the file, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail(ErrorKind::IO, "cannot write '", path, "': ", std::strerror(errno));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes the buffered text out now, so that a write error shows in the stream's state
        // while the target is still untouched.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            fail(ErrorKind::IO, "cannot write '", path, "'");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved because remove may overwrite errno.
        int code = errno;
        std::remove(temporary.c_str());
        fail(ErrorKind::IO, "cannot write '", path, "': ", std::strerror(code));
    }
}

std::string read_file(const std::string &path) {
    check_path(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(ErrorKind::IO, "cannot read '", path, "': ", std::strerror(errno));
    std::ostringstream content;
    // An empty file inserts nothing and sets the fail bit of `content`, not of `in`, so it comes
    // back as an empty text.
    content << in.rdbuf();
    if (in.bad()) fail(ErrorKind::IO, "cannot read '", path, "'");
    return content.str();
}

}  // namespace tse

// engine/include/tse/core/error.h
#pragma once

#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tse {

enum class ErrorKind {
    IllegalArgument,
    IllegalState,
    NoSuchElement,
    Unsupported,
    IO,
    Format,
    Numeric,
    OutOfMemory,
    EndOfStream,
};

const char *error_kind_name(ErrorKind kind);

// The one exception type of the engine; the gateway turns it into EngineError.
class EngineException : public std::runtime_error {
  public:
    EngineException(ErrorKind kind, const std::string &message);

    ErrorKind kind() const noexcept { return kind_; }
    const std::string &message() const noexcept { return message_; }

  private:
    ErrorKind kind_;
    std::string message_;
};

template <class... Parts>
[[noreturn]] void fail(ErrorKind kind, const Parts &...parts) {
    std::ostringstream out;
    (out << ... << parts);
    throw EngineException(kind, out.str());
}

// Runs `work`; an allocation failure in it becomes an OutOfMemory error naming what was being
// built (`what`, in parts as `fail` takes them). Raised once the work's own memory is released,
// so that the message can be made.
template <class Work, class... What>
auto building(Work &&work, const What &...what) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc &) {
        fail(ErrorKind::OutOfMemory, "out of memory while building ", what...);
    }
}

// Invariants hold in release builds too: a broken one throws, it never aborts.
#define TSE_CHECK(cond, ...)                                                   \
    do {                                                                       \
        if (!(cond)) ::tse::fail(::tse::ErrorKind::IllegalState, __VA_ARGS__); \
    } while (0)

}  // namespace tse

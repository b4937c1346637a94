// engine/include/tse/core/error.h
#pragma once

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

// Invariants hold in release builds too: a broken one throws, it never aborts.
#define TSE_CHECK(cond, ...)                                                   \
    do {                                                                       \
        if (!(cond)) ::tse::fail(::tse::ErrorKind::IllegalState, __VA_ARGS__); \
    } while (0)

}  // namespace tse

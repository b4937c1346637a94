// engine/src/core/error.cc
#include "tse/core/error.h"

namespace tse {

// Gives each error kind a fixed name and puts it before the message, so that what() reads "IO:
// disk full" while message_ keeps the bare "disk full".
const char *error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::IllegalArgument:
            return "IllegalArgument";
        case ErrorKind::IllegalState:
            return "IllegalState";
        case ErrorKind::NoSuchElement:
            return "NoSuchElement";
        case ErrorKind::Unsupported:
            return "Unsupported";
        case ErrorKind::IO:
            return "IO";
        case ErrorKind::Format:
            return "Format";
        case ErrorKind::Numeric:
            return "Numeric";
        case ErrorKind::OutOfMemory:
            return "OutOfMemory";
        case ErrorKind::EndOfStream:
            return "EndOfStream";
    }
    // The switch has no default, so only a value outside its cases gets here, such as one cast
    // from an integer.
    return "Unknown";
}

EngineException::EngineException(ErrorKind kind, const std::string &message)
    : std::runtime_error(std::string(error_kind_name(kind)) + ": " + message),
      kind_(kind),
      message_(message) {}

}  // namespace tse

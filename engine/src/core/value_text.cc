// engine/src/core/value_text.cc
#include "tse/core/value_text.h"

#include "tse/core/format.h"

namespace tse {

namespace {

// Renders a value as Python-style text by recursion, with handles and opaque values supplying
// their own. Each list or record adds a level to `depth`, which is tested before its items are
// visited, so the recursion is bounded. Strings appear bare as values, even inside a list, but
// quoted as record keys.
std::string text_at(const Value &value, std::size_t depth) {
    switch (value.kind()) {
        case ValueKind::Null:
            return "None";
        case ValueKind::Bool:
            return value.as_bool() ? "True" : "False";
        case ValueKind::Long:
            return std::to_string(value.as_long());
        case ValueKind::Double:
            return python_double_text(value.as_double());
        case ValueKind::Str:
            return value.as_str();
        case ValueKind::List: {
            std::string out = "[";
            check_nesting(depth + 1, ErrorKind::IllegalArgument, "the printed form of a value");
            for (const Value &item : value.as_list())
                out += (out.size() > 1 ? ", " : "") + text_at(item, depth + 1);
            return out + "]";
        }
        case ValueKind::Record: {
            std::string out = "{";
            check_nesting(depth + 1, ErrorKind::IllegalArgument, "the printed form of a value");
            for (const auto &[key, item] : value.as_record().entries()) {
                // Anything beyond the opening brace means an entry came before, since even an
                // empty key leaves its quotes and colon.
                if (out.size() > 1) out += ", ";
                out += std::holds_alternative<std::string>(key)
                           ? "'" + std::get<std::string>(key) + "'"
                           : std::to_string(std::get<long long>(key));
                out += ": " + text_at(item, depth + 1);
            }
            return out + "}";
        }
        case ValueKind::Handle:
            return value.as_handle()->text();
        case ValueKind::Opaque:
            return value.as_opaque()->repr();
    }
    return "";
}

}  // namespace

// Starting at 0 makes the outermost list or record level 1, as in `nesting_of`.
std::string value_text(const Value &value) { return text_at(value, 0); }

}  // namespace tse

// engine/src/core/value_text.cc
#include "tse/core/value_text.h"

#include "tse/core/format.h"

namespace tse {

std::string value_text(const Value &value) {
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
            for (const Value &item : value.as_list())
                out += (out.size() > 1 ? ", " : "") + value_text(item);
            return out + "]";
        }
        case ValueKind::Record: {
            std::string out = "{";
            for (const auto &[key, item] : value.as_record().entries()) {
                if (out.size() > 1) out += ", ";
                out += std::holds_alternative<std::string>(key)
                           ? "'" + std::get<std::string>(key) + "'"
                           : std::to_string(std::get<long long>(key));
                out += ": " + value_text(item);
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

}  // namespace tse

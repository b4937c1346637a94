// engine/src/collections/numeric_values.cc
#include "tse/collections/numeric_values.h"

#include <cmath>

#include "tse/core/error.h"

namespace tse::collections {

// Turns the values of a collection into plain doubles, one for each observation and in the same
// order, so that positions still match the ticks. A column already stored as doubles is copied
// whole; otherwise each value is converted by its kind, and an unsuitable one raises an error
// naming the operation.
std::vector<double> numeric_values(const ObservationCollection &c, std::string_view operation) {
    if (c.values().is_double()) {
        const DoubleSpan doubles = c.values().doubles();
        return {doubles.begin(), doubles.end()};
    }
    std::vector<double> out;
    out.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        const Value v = c.value(i);
        switch (v.kind()) {
            case ValueKind::Null:
                // Null becomes NaN instead of being dropped, which would shift the later
                // positions.
                out.push_back(NAN);
                break;
            case ValueKind::Bool:
                out.push_back(v.as_bool() ? 1.0 : 0.0);
                break;
            case ValueKind::Long:
            case ValueKind::Double:
                // A Long beyond 2^53 in magnitude may be rounded, since a double cannot hold every
                // such integer.
                out.push_back(v.as_double());
                break;
            default:
                fail(ErrorKind::IllegalArgument, operation, ": the value at tick ", c.tick(i),
                     " is a ", value_kind_name(v.kind()), ", not a number");
        }
    }
    return out;
}

}  // namespace tse::collections

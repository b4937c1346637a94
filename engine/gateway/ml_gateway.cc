// engine/gateway/ml_gateway.cc
#include "ml_gateway.h"

#include <cmath>

#include "convert.h"
#include "tse/core/error.h"
#include "tse/core/format.h"

namespace py = pybind11;

namespace tse::gateway {

namespace {

// Turns an engine list handed over from Python into a vector of doubles or of longs. Both entry
// points try the list's unboxed arrays first and walk the boxed values through each_of only when
// neither array is there. The element converters hold the rules on null, kind and range, and their
// refusals name the caller's `what` and the element's index.
[[noreturn]] void not_a_number(const Value &v, std::size_t i, const std::string &what) {
    fail(ErrorKind::IllegalArgument, what, ": element ", i, " is a ", value_kind_name(v.kind()),
         ", not a number");
}

// Null is tested after the number case and falls through to NaN, so only a value that is neither
// number nor null is refused.
double double_element(const Value &v, std::size_t i, const std::string &what) {
    if (v.is_number()) return v.as_double();
    if (!v.is_null()) not_a_number(v, i, what);
    return NAN;
}

// A long as it is; an integral double up to 9e15, where doubles still hold every integer.
long long long_element(const Value &v, std::size_t i, const std::string &what) {
    // Returned before any trip through double, which would round a long such as 9007199254740993
    // to its neighbour.
    if (v.kind() == ValueKind::Long) return v.as_long();
    // Refused here because double_element would turn null into NaN, and the message would then not
    // say None.
    if (v.is_null())
        fail(ErrorKind::IllegalArgument, what, ": element ", i, " is None, not an integer");
    const double d = double_element(v, i, what);
    // Infinity equals its own floor, so the finiteness test has to stand beside it; 3.0 passes and
    // 2.5 does not.
    if (!std::isfinite(d) || d != std::floor(d))
        fail(ErrorKind::IllegalArgument, what, ": element ", i, "=", python_double_text(d),
             " is not an integer");
    if (std::fabs(d) > 9e15)
        fail(ErrorKind::IllegalArgument, what, ": element ", i, "=", python_double_text(d),
             " lies beyond 9e15, where doubles no longer hold every integer");
    return static_cast<long long>(d);
}

// Every element of a list of engine values through `convert`.
template <class Number, class Convert>
std::vector<Number> each_of(const List &items, const std::string &what, Convert convert) {
    std::vector<Number> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) out.push_back(convert(items[i], i, what));
    return out;
}

}  // namespace

std::vector<double> doubles_of(py::handle list, const std::string &what) {
    const auto &l = bound_arg<JavaList>(list, what + " must be a JavaList");
    if (const auto *numbers = l.doubles()) return *numbers;
    // Longs beyond 2^53 in magnitude may be rounded to the nearest double.
    if (const auto *numbers = l.longs())
        return std::vector<double>(numbers->begin(), numbers->end());
    return each_of<double>(l.items(), what, double_element);
}

std::vector<long long> longs_of(py::handle list, const std::string &what) {
    const auto &l = bound_arg<JavaList>(list, what + " must be a JavaList");
    if (const auto *numbers = l.longs()) return *numbers;
    if (const auto *numbers = l.doubles()) {
        std::vector<long long> out;
        out.reserve(numbers->size());
        for (std::size_t i = 0; i < numbers->size(); ++i)
            out.push_back(long_element(Value((*numbers)[i]), i, what));
        return out;
    }
    return each_of<long long>(l.items(), what, long_element);
}

}  // namespace tse::gateway

// engine/gateway/ml_gateway.cc
#include "ml_gateway.h"

#include <cmath>

#include "convert.h"
#include "tse/core/error.h"

namespace py = pybind11;

namespace tse::gateway {

std::vector<double> doubles_of(py::handle list, const std::string &what) {
    const auto &items = bound_arg<JavaList>(list, what + " must be a JavaList").items();
    std::vector<double> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Value &v = items[i];
        if (v.kind() == ValueKind::Null)
            out.push_back(NAN);
        else if (v.is_number())
            out.push_back(v.as_double());
        else
            fail(ErrorKind::IllegalArgument, what, ": element ", i, " is a ",
                 value_kind_name(v.kind()), ", not a number");
    }
    return out;
}

std::vector<long long> longs_of(py::handle list, const std::string &what) {
    if (!py::isinstance<JavaList>(list))
        fail(ErrorKind::IllegalArgument, what, " must be a JavaList, got ", type_name(list));
    const auto &items = list.cast<const JavaList &>().items();
    std::vector<long long> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Value &v = items[i];
        if (v.kind() == ValueKind::Long && std::llabs(v.as_long()) <= 9'000'000'000'000'000LL) {
            out.push_back(v.as_long());
            continue;
        }
        const double d = v.is_number() ? v.as_double() : NAN;
        if (!v.is_number() && !v.is_null())
            fail(ErrorKind::IllegalArgument, what, ": element ", i, " is a ",
                 value_kind_name(v.kind()), ", not a number");
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
            fail(ErrorKind::IllegalArgument, what, ": element ", i, "=", d, " is not an integer");
        out.push_back(static_cast<long long>(d));
    }
    return out;
}

}  // namespace tse::gateway

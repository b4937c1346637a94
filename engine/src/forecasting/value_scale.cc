// engine/src/forecasting/value_scale.cc
#include "tse/forecasting/value_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state_check.h"

namespace tse::forecasting {

namespace {

// Beyond this no finite value can be brought back into range (subnormals reach 2^-1074).
constexpr int kMostExponent = 1100;

// The exponent that brings a largest magnitude of binade `binade` into [1, 2), or 0 within
// the band. It never grows with the binade, so the scale of the largest value so far is the
// smallest exponent met so far.
int exponent_for(int binade) {
    return binade < -ValueScale::kBand || binade > ValueScale::kBand ? -binade : 0;
}

}  // namespace

int ValueScale::widen(double value) {
    if (!std::isfinite(value) || value == 0.0) return 0;
    const int wanted = exponent_for(std::ilogb(value));
    const int next = chosen_ ? std::min(exponent_, wanted) : wanted;
    const int shift = next - exponent_;
    exponent_ = next;
    chosen_ = true;
    return shift;
}

double ValueScale::to_model(double value) const { return std::ldexp(value, exponent_); }

double ValueScale::from_model(double value) const { return std::ldexp(value, -exponent_); }

bool ValueScale::overflows(double value) const {
    return std::isfinite(value) && !std::isfinite(to_model(value));
}

Json ValueScale::state() const { return chosen_ ? Json(exponent_) : Json(nullptr); }

void ValueScale::load_state(const Json *json, const char *what) {
    exponent_ = 0;
    chosen_ = false;
    if (json == nullptr || json->is_null()) return;
    // As a double, so that no integer wraps on the way in.
    const double exponent =
        json->is_number_integer() ? json->get<double>() : std::numeric_limits<double>::quiet_NaN();
    detail::check_field(exponent >= -kMostExponent && exponent <= kMostExponent, what, "scale",
                        json->dump(), "must be null or an integer in [-1100, 1100]");
    exponent_ = static_cast<int>(exponent);
    chosen_ = true;
}

}  // namespace tse::forecasting

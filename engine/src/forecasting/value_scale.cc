// engine/src/forecasting/value_scale.cc
#include "tse/forecasting/value_scale.h"

#include <cmath>
#include <limits>

#include "state_check.h"

namespace tse::forecasting {

namespace {

// Beyond this no finite value can be brought back into range (subnormals reach 2^-1074).
constexpr int kMostExponent = 1100;

}  // namespace

double ValueScale::to_model(double value) {
    if (!chosen_ && std::isfinite(value) && value != 0.0) {
        const int binade = std::ilogb(value);
        exponent_ = binade < -kBand || binade > kBand ? -binade : 0;
        chosen_ = true;
    }
    return std::ldexp(value, exponent_);
}

double ValueScale::from_model(double value) const { return std::ldexp(value, -exponent_); }

Json ValueScale::state() const { return chosen_ ? Json(exponent_) : Json(nullptr); }

void ValueScale::load_state(const Json *json, const char *what) {
    exponent_ = 0;
    chosen_ = json == nullptr || !json->is_null();
    if (json == nullptr || json->is_null()) return;
    // As a double, so that no integer wraps on the way in.
    const double exponent =
        json->is_number_integer() ? json->get<double>() : std::numeric_limits<double>::quiet_NaN();
    detail::check_field(exponent >= -kMostExponent && exponent <= kMostExponent, what, "scale",
                        json->dump(), "must be null or an integer in [-1100, 1100]");
    exponent_ = static_cast<int>(exponent);
}

}  // namespace tse::forecasting

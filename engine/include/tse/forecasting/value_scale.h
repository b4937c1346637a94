// engine/include/tse/forecasting/value_scale.h
#pragma once

#include "tse/core/json_io.h"

namespace tse::forecasting {

// The power of two by which a model's values are multiplied before the model sees them, so
// that its sums of squares neither overflow nor underflow (values near 1e+-300). Powers of
// two scale exactly.
//
// The scale follows the largest finite magnitude of the values the model takes before its
// fit, which it brings into [1, 2), and is kept from the fit on. While that magnitude lies
// within kBand binades of 1 the values are left as they are, so a tiny value among ordinary
// ones changes nothing.
class ValueScale {
  public:
    static constexpr int kBand = 128;

    // Takes a value that arrives before the fit. Returns the power of two by which the values
    // already held must be multiplied to stay on the scale (0 when it did not move).
    int widen(double value);
    // The value the model sees.
    double to_model(double value) const;
    // A forecast, or a spread, of the model in the caller's units.
    double from_model(double value) const;
    // Whether a finite value leaves the double range on the scale.
    bool overflows(double value) const;

    // null while no finite non-zero value was taken, else the exponent.
    Json state() const;
    // Restores state(). A text written before scales existed has none (`json` is nullptr):
    // its model took the values as they are.
    void load_state(const Json *json, const char *what);

  private:
    bool chosen_ = false;
    int exponent_ = 0;
};

}  // namespace tse::forecasting

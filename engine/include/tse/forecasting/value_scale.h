// engine/include/tse/forecasting/value_scale.h
#pragma once

#include "tse/core/json_io.h"

namespace tse::forecasting {

// The power of two by which a model's values are multiplied before the model sees them, so
// that its sums of squares neither overflow nor underflow (values near 1e+-300). Powers of
// two scale exactly. Values within kBand binades of 1 are left as they are.
//
// The scale is chosen at the first finite non-zero value, which it brings into [1, 2), and
// then kept: zeros and missing values look the same at every scale.
class ValueScale {
  public:
    static constexpr int kBand = 128;

    // The value the model sees; the first finite non-zero one fixes the scale.
    double to_model(double value);
    // A forecast, or a spread, of the model in the caller's units.
    double from_model(double value) const;

    // null while no scale is chosen, else the exponent.
    Json state() const;
    // Restores state(). A text written before scales existed has none (`json` is nullptr):
    // its model took the values as they are.
    void load_state(const Json *json, const char *what);

  private:
    bool chosen_ = false;
    int exponent_ = 0;
};

}  // namespace tse::forecasting

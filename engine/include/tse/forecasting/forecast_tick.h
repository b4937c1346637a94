// engine/include/tse/forecasting/forecast_tick.h
#pragma once

#include <string>

namespace tse::forecasting {

// A tick to forecast at. A whole tick stays exact at any magnitude (a double near epoch
// nanoseconds is spaced 256 ticks apart); a double may also fall between ticks, as the ticks
// made by stepping a fractional average interval do. Ticks are longs: a double beyond their
// range, or NaN, is refused when it is made, rather than taken for a tick it is not.
class ForecastTick {
  public:
    // Implicit, so that a tick of either kind is simply passed.
    ForecastTick(long long whole) : whole_(whole) {}
    ForecastTick(int whole) : whole_(whole) {}
    ForecastTick(double number);

    // tick - from in ticks: the whole part subtracted exactly, then rounded once.
    double after(long long from) const;
    // The tick as text, for messages; a whole tick in full.
    std::string text() const;

  private:
    long long whole_ = 0;
    double fraction_ = 0.0;  // in [0, 1)
};

}  // namespace tse::forecasting

// engine/include/tse/forecasting/forecast_tick.h
#pragma once

namespace tse::forecasting {

// A tick to forecast at. A whole tick stays exact at any magnitude (a double near epoch
// nanoseconds is spaced 256 ticks apart); a double may also fall between ticks, as the ticks
// made by stepping a fractional average interval do.
class ForecastTick {
  public:
    // Implicit, so that a tick of either kind is simply passed.
    ForecastTick(long long whole) : whole_(whole) {}
    ForecastTick(int whole) : whole_(whole) {}
    ForecastTick(double number);

    bool is_nan() const;
    // tick - from in ticks: the whole part subtracted exactly, then rounded once.
    double after(long long from) const;
    // The tick as a number, for messages.
    double number() const;

  private:
    long long whole_ = 0;
    double fraction_ = 0.0;  // in [0, 1)
    bool beyond_ = false;    // outside the long range or not finite: only `number_` holds it
    double number_ = 0.0;
};

}  // namespace tse::forecasting

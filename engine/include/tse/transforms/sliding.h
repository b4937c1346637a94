// engine/include/tse/transforms/sliding.h
#pragma once

#include <memory>

#include "tse/collections/windows.h"
#include "tse/transforms/transform.h"

namespace tse::transforms {

// What a reducer computes that a window sliding along a column can keep up to date.
enum class Slide { Sum, Average, Min, Max, StandardDeviation, Count };

// A reducer whose value over windows of one collection can follow the windows as they slide:
// a segment series made by a segmentation is reduced in one pass, not window by window, and
// gives what reducing each window does (up to rounding: the sums are compensated, hold only
// the window's own values, and start afresh whenever cancellation would cost digits).
class SlidingReducer final : public UnaryReducer {
  public:
    SlidingReducer(Slide kind, std::shared_ptr<const UnaryReducer> plain)
        : kind_(kind), plain_(std::move(plain)) {}
    Value reduce(const ObservationCollection &c) const override { return plain_->reduce(c); }
    // The value over each window, in window order.
    collections::ValueColumn over(const collections::Windows &windows) const;

  private:
    Slide kind_;
    std::shared_ptr<const UnaryReducer> plain_;
};

}  // namespace tse::transforms

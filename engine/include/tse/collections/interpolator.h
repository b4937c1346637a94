// engine/include/tse/collections/interpolator.h
#pragma once

#include <memory>

#include "tse/collections/collection.h"
#include "tse/core/callbacks.h"

namespace tse::collections {

// Fills the value at `tick` from its neighbours: `history`, up to two non-missing
// observations before it (oldest first), and `future`, up to two after it (nearest first).
// A null answer leaves the value null.
class Interpolator : public Object {
  public:
    virtual Value interpolate(const ObservationCollection::Ptr &history,
                              const ObservationCollection::Ptr &future, long long tick) const = 0;
};

namespace interpolators {

// The latest of the history, else `fallback`.
std::shared_ptr<Interpolator> prev(Value fallback);
// The nearest of the future, else `fallback`.
std::shared_ptr<Interpolator> next(Value fallback);
// The nearer in ticks of the latest history and the nearest future (ties to the history);
// null when there is neither.
std::shared_ptr<Interpolator> nearest();
// Linear in ticks between the two sides; with no future, along the line through the last two
// of the history (or the single one); with no history, the nearest future; else null.
std::shared_ptr<Interpolator> linear();
// The cubic through two observations on each side, evaluated at the tick; `fill` when either
// side has fewer than two.
std::shared_ptr<Interpolator> cubic(double fill);
// Always `value`.
std::shared_ptr<Interpolator> fill(Value value);
// Whether `v` counts as missing under `marker`: a null marker matches null, a NaN marker
// matches NaN (never by ==), any other marker by value equality.
bool matches_marker(const Value &v, const Value &marker);
// A user function called with (history, future, tick): the collections as handles.
std::shared_ptr<Interpolator> calling(std::shared_ptr<Function> function);

}  // namespace interpolators

}  // namespace tse::collections

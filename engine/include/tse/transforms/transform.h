// engine/include/tse/transforms/transform.h
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tse/collections/collection.h"
#include "tse/collections/statistics.h"

namespace tse::transforms {

using collections::ObservationCollection;
using collections::UnaryReducer;

// Maps a whole collection to a new one; series apply it with `transform`.
class Transform : public Object {
  public:
    virtual ObservationCollection::Ptr apply(const ObservationCollection &c) const = 0;
};

// Reduces two collections, aligned by position, to one value; series apply it with `reduce`.
class BinaryReducer : public Object {
  public:
    virtual Value reduce(const ObservationCollection &a, const ObservationCollection &b) const = 0;
};

// The values as doubles: long and bool values are widened, null becomes NaN, and any other
// kind raises IllegalArgument naming `operation`, the tick and the kind.
std::vector<double> numbers(const ObservationCollection &c, const char *operation);
// The same without a copy when the collection holds doubles: the column itself, else `scratch`
// filled by the rule above. The answer lives as long as `c` and `scratch`.
const std::vector<double> &numbers(const ObservationCollection &c, const char *operation,
                                   std::vector<double> &scratch);
// A value as a double, by the same rule.
double number(const Value &v, long long tick, const char *operation);

// A collection at the given ticks (already in order) holding `values`.
ObservationCollection::Ptr collection_of(std::vector<long long> ticks, std::vector<double> values,
                                         const ObservationCollection &like);
ObservationCollection::Ptr collection_of(std::vector<long long> ticks, std::vector<Value> values,
                                         const ObservationCollection &like);

// Refuses a count below 1 (IllegalArgument naming `what`).
long long at_least_one(long long n, const char *what);

}  // namespace tse::transforms

namespace tse::transforms {

// A transform given by a function; the factories below build theirs this way.
class FunctionTransform final : public Transform {
  public:
    using Apply = std::function<ObservationCollection::Ptr(const ObservationCollection &)>;
    explicit FunctionTransform(Apply apply) : apply_(std::move(apply)) {}
    ObservationCollection::Ptr apply(const ObservationCollection &c) const override {
        return apply_(c);
    }

  private:
    Apply apply_;
};

// The same value-by-value: `f` maps the numeric column, ticks unchanged.
std::shared_ptr<Transform> numeric_map(const char *operation,
                                       std::function<std::vector<double>(std::vector<double>)> f);

}  // namespace tse::transforms

namespace tse::transforms {

// Count, mean and sum of squared deviations of the non-NaN values. The rounded mean can miss
// the exact one by much of the spread when the level dwarfs it (1e15 + N(0, 1)); a second pass
// measures what it misses, `correction`, and the deviations are taken from the corrected mean,
// so that they do not depend on the level. Equal values deviate by exactly 0 from it.
struct Moments {
    std::size_t n = 0;
    double mean = 0.0;
    double correction = 0.0;
    double m2 = 0.0;
    double sd(int ddof) const;  // NaN when n <= ddof
    double deviation(double v) const { return (v - mean) - correction; }
};
Moments moments(const std::vector<double> &x);
// The mean and the standard deviation of the present values, NaN when there are none (or too
// few); finite values near the ends of the double range give their finite answers.
double present_mean(const std::vector<double> &x);
double present_sd(const std::vector<double> &x, int ddof);

}  // namespace tse::transforms

namespace tse::transforms {

// Applies a unary reducer to each value of a segment series (each value a collection).
std::shared_ptr<Transform> each_segment(std::shared_ptr<const UnaryReducer> reducer);

}  // namespace tse::transforms

// engine/src/transforms/transform.cc
#include "tse/transforms/transform.h"

#include <cmath>
#include <limits>

#include "tse/core/error.h"
#include "tse/numeric/scaling.h"
#include "tse/transforms/column_math.h"
#include "tse/transforms/sliding.h"

namespace tse::transforms {

// Converts one engine value to a double. A null becomes NaN, so a gap stays in place as a missing
// number instead of ending the calculation; booleans count as 1 and 0. Longs beyond 2^53 can
// round. Other kinds fail, with `operation` and `tick` used only for the message.
double number(const Value &v, long long tick, const char *operation) {
    switch (v.kind()) {
        case ValueKind::Double:
            return v.as_double();
        case ValueKind::Long:
            return static_cast<double>(v.as_long());
        case ValueKind::Bool:
            return v.as_bool() ? 1.0 : 0.0;
        case ValueKind::Null:
            return std::numeric_limits<double>::quiet_NaN();
        default:
            fail(ErrorKind::IllegalArgument, operation, ": the value at tick ", tick, " is a ",
                 value_kind_name(v.kind()), ", not a number");
    }
}

// The reference returned points either into `c` or at `scratch`, so it holds only while both live
// and `scratch` is left untouched. Passing the same scratch again lets its capacity be reused.
const std::vector<double> &numbers(const ObservationCollection &c, const char *operation,
                                   std::vector<double> &scratch) {
    if (c.values().is_double()) {
        // Without a vector of its own, the column still offers its doubles as a span, which has to
        // be copied to be returned as a vector.
        if (const std::vector<double> *own = c.values().own_doubles()) return *own;
        const collections::DoubleSpan doubles = c.values().doubles();
        scratch.assign(doubles.begin(), doubles.end());
        return scratch;
    }
    scratch.resize(c.size());
    for (std::size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = number(c.value(i), c.tick(i), operation);
    return scratch;
}

// Returns by value because the inner call may hand back a reference to the local scratch; the copy
// is made before that scratch is destroyed.
std::vector<double> numbers(const ObservationCollection &c, const char *operation) {
    std::vector<double> scratch;
    return numbers(c, operation, scratch);
}

// `like` lends only its `trs()`; the ticks and values come entirely from the arguments, which are
// moved in rather than copied.
ObservationCollection::Ptr collection_of(std::vector<long long> ticks, std::vector<double> values,
                                         const ObservationCollection &like) {
    return ObservationCollection::sorted(std::move(ticks),
                                         collections::ValueColumn(std::move(values)), like.trs());
}

ObservationCollection::Ptr collection_of(std::vector<long long> ticks, std::vector<Value> values,
                                         const ObservationCollection &like) {
    return ObservationCollection::sorted(std::move(ticks),
                                         collections::ValueColumn(std::move(values)), like.trs());
}

// Hands `n` back unchanged so that a caller can check an argument in the same expression that uses
// it. Zero and negative numbers fail.
long long at_least_one(long long n, const char *what) {
    if (n < 1) fail(ErrorKind::IllegalArgument, what, " must be at least 1, got ", n);
    return n;
}

}  // namespace tse::transforms

namespace tse::transforms {

// The transform keeps the bare `operation` pointer, so the text must outlive it, as a string
// literal does. `f` receives a vector of its own on each call and may change it freely; the ticks
// are those of the input.
std::shared_ptr<Transform> numeric_map(const char *operation,
                                       std::function<std::vector<double>(std::vector<double>)> f) {
    return std::make_shared<FunctionTransform>([operation, f](const ObservationCollection &c) {
        return c.with_values(collections::ValueColumn(f(numbers(c, operation))));
    });
}

}  // namespace tse::transforms

namespace tse::transforms {

double Moments::sd(int ddof) const {
    // The comparison comes before the unsigned subtraction below, which would otherwise give a
    // zero divisor or wrap round. One value with `ddof` 1 therefore gives NaN.
    if (n <= static_cast<std::size_t>(ddof)) return std::numeric_limits<double>::quiet_NaN();
    return std::sqrt(m2 / static_cast<double>(n - ddof));
}

// Works in two passes: first the mean, then the squares of the offsets from it, which loses less
// precision than subtracting large sums of squares. For 1, 2, 3 the mean is 2, the offsets are -1,
// 0, 1, the correction is 0 and `m2` is 2, so `sd(1)` is 1.
Moments moments(const std::vector<double> &x) {
    const PresentSum total = present_sum(x);
    Moments m;
    m.n = total.n;
    if (m.n == 0) {
        m.mean = std::numeric_limits<double>::quiet_NaN();
        return m;
    }
    m.mean = total.sum / static_cast<double>(m.n);
    if (!std::isfinite(m.mean)) {  // an infinity among the values, or a sum that overflowed
        m.m2 = present_squares(x, m.mean).sum;
        return m;
    }
    // Equal values have equal offsets, whose sum is exact: their mean is one of them, and the
    // values deviate by exactly 0 from the corrected mean.
    const PresentOffsets offsets = present_offsets(x, m.mean);
    // The rounding error left in the mean is kept apart in `correction`; `mean` itself is not
    // adjusted.
    m.correction = offsets.sum / static_cast<double>(m.n);
    m.m2 = squares_about(offsets, m.correction);
    // When the offsets give NaN, the squares are summed again from the values themselves, about
    // the same corrected mean.
    if (std::isnan(m.m2)) m.m2 = present_squares(x, m.mean, m.correction).sum;
    return m;
}

double present_mean(const std::vector<double> &x) {
    // A sum that overflows stays infinite, and additions below the normal range are exact, so
    // only a sum that is not finite asks for the values scaled.
    return numeric::rescaled_unless(
        x, 1,
        [](const std::vector<double> &v) {
            const PresentSum total = present_sum(v);
            return total.n ? total.sum / static_cast<double>(total.n)
                           : std::numeric_limits<double>::quiet_NaN();
        },
        [](double mean) { return std::isfinite(mean); });
}

// The check also turns down NaN and an exact 0, so constant input goes on to the rescaled
// calculation too. The bound squared is 2^-900, far above the smallest normal double at 2^-1022.
double present_sd(const std::vector<double> &x, int ddof) {
    // A finite deviation of at least 2^-450 came from squares well inside the normal range.
    return numeric::rescaled_unless(
        x, 1, [ddof](const std::vector<double> &v) { return moments(v).sd(ddof); },
        [](double sd) { return std::isfinite(sd) && sd >= 0x1p-450; });
}

}  // namespace tse::transforms

namespace tse::transforms {

std::shared_ptr<Transform> each_segment(std::shared_ptr<const UnaryReducer> reducer) {
    // The cast is done once, when the transform is built; a reducer that cannot slide leaves
    // `sliding` null and takes the loop below.
    const auto sliding = std::dynamic_pointer_cast<const SlidingReducer>(reducer);
    return std::make_shared<FunctionTransform>([reducer, sliding](const ObservationCollection &c) {
        // A windows column and a sliding reducer are both needed for this route, which hands over
        // all windows in one call instead of reducing segment by segment.
        if (const collections::Windows *windows = c.values().windows(); windows && sliding)
            return c.with_values(sliding->over(*windows));
        std::vector<Value> out(c.size());
        for (std::size_t i = 0; i < c.size(); ++i) {
            const Value v = c.value(i);
            // Both a plain value and a handle to some other object end up as null here, so one
            // check below refuses them.
            const auto segment =
                v.kind() == ValueKind::Handle
                    ? std::dynamic_pointer_cast<ObservationCollection>(v.as_handle())
                    : nullptr;
            if (!segment)
                fail(ErrorKind::IllegalArgument,
                     "transform: a reducer applies to segment series; the value at tick ",
                     c.tick(i), " is a ", value_kind_name(v.kind()), ", not a segment");
            out[i] = reducer->reduce(*segment);
        }
        return c.with_values(collections::ValueColumn(std::move(out)));
    });
}

}  // namespace tse::transforms

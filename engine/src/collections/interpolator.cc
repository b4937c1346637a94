// engine/src/collections/interpolator.cc
#include "tse/collections/interpolator.h"

#include <cmath>

#include "tse/core/error.h"
#include "tse/core/tick_offset.h"

namespace tse::collections::interpolators {

namespace {

// Supplies the interpolators that work out a value at a tick from the observations before it
// (history) and after it (future). Each built-in factory puts a lambda into one adapter class,
// while a caller's function goes into another, and both are used through the same virtual
// interpolate call. The prev, next and fill factories capture a value of the caller and also
// register it with hold. Most lambdas look at the end of history and the start of future, and each
// decides for itself what to answer when a side is empty.
template <class F>
class Builtin final : public Interpolator {
  public:
    explicit Builtin(F f) : f_(std::move(f)) {}
    Value interpolate(const ObservationCollection::Ptr &history,
                      const ObservationCollection::Ptr &future, long long tick) const override {
        return f_(*history, *future, tick);
    }

  private:
    F f_;
};

template <class F>
std::shared_ptr<Interpolator> builtin(F f) {
    return std::make_shared<Builtin<F>>(std::move(f));
}

// A Bool counts as 1.0 or 0.0. Any other kind that is not a number raises an error, in which who
// names the interpolator and the tick shows where the value sits.
double number(const ObservationCollection &c, std::size_t i, const char *who) {
    const Value v = c.value(i);
    if (v.kind() == ValueKind::Bool) return v.as_bool() ? 1.0 : 0.0;
    if (!v.is_number()) {
        fail(ErrorKind::IllegalArgument, "interpolator ", who, ": the value at tick ", c.tick(i),
             " is a ", value_kind_name(v.kind()), ", not a number");
    }
    return v.as_double();
}

// The line through (t0, v0) and (t1, v1) at t. Ticks enter only as exact offsets from t0, so
// that ticks near epoch nanoseconds interpolate as ticks near 0 do.
double line(long long t0, double v0, long long t1, double v1, long long t) {
    // Through (10, 1) and (20, 3), tick 15 gives 1 + 2 * 5 / 10 = 2. A tick outside the pair
    // extends the line, so 25 gives 4. Callers must rule out t0 == t1, which would make the
    // divisor zero.
    return v0 + (v1 - v0) * tick_offset(t, t0) / tick_offset(t1, t0);
}

class Calling final : public Interpolator {
  public:
    explicit Calling(std::shared_ptr<Function> f) : f_(std::move(f)) {}
    Value interpolate(const ObservationCollection::Ptr &history,
                      const ObservationCollection::Ptr &future, long long tick) const override {
        // The answer is handed back as the function gave it, so it need not be a number. The
        // pointer casts share ownership, which lets the function keep either collection beyond the
        // call.
        return (*f_)(List{Value(std::static_pointer_cast<Object>(history)),
                          Value(std::static_pointer_cast<Object>(future)), Value(tick)});
    }

  private:
    std::shared_ptr<Function> f_;
};

// `interpolator`, counting the value it keeps toward the nesting limit.
std::shared_ptr<Interpolator> keeping(std::shared_ptr<Interpolator> interpolator,
                                      const Value &value, const char *what) {
    interpolator->hold(value, what);
    return interpolator;
}

}  // namespace

std::shared_ptr<Interpolator> prev(Value fallback) {
    // The latest earlier value is returned as stored, with no numeric check, so this works for
    // values of every kind.
    return keeping(
        builtin([fallback](const ObservationCollection &h, const ObservationCollection &,
                           long long) { return h.is_empty() ? fallback : h.value(h.size() - 1); }),
        fallback, "Interpolators.prev");
}

std::shared_ptr<Interpolator> next(Value fallback) {
    return keeping(builtin([fallback](const ObservationCollection &, const ObservationCollection &f,
                                      long long) { return f.is_empty() ? fallback : f.value(0); }),
                   fallback, "Interpolators.next");
}

std::shared_ptr<Interpolator> nearest() {
    return builtin([](const ObservationCollection &h, const ObservationCollection &f,
                      long long t) -> Value {
        // With one side empty the other side decides alone, and with both empty the answer is a
        // default Value.
        if (h.is_empty()) return f.is_empty() ? Value() : f.value(0);
        if (f.is_empty()) return h.value(h.size() - 1);
        const long long before = h.tick(h.size() - 1), after = f.tick(0);
        // The comparison is strict, so a tie goes to the earlier observation. Between ticks 10 and
        // 20, tick 15 compares 5 < 5 and takes the value at 10, while 16 compares 4 < 6 and takes
        // the one at 20.
        return tick_offset(after, t) < tick_offset(t, before) ? f.value(0) : h.value(h.size() - 1);
    });
}

std::shared_ptr<Interpolator> linear() {
    return builtin([](const ObservationCollection &h, const ObservationCollection &f,
                      long long t) -> Value {
        if (!h.is_empty() && !f.is_empty()) {
            const std::size_t b = h.size() - 1;
            // Equal ticks on both sides span no distance to divide by, so the history value is
            // used.
            if (h.tick(b) == f.tick(0)) return number(h, b, "linear");
            return line(h.tick(b), number(h, b, "linear"), f.tick(0), number(f, 0, "linear"), t);
        }
        if (!h.is_empty()) {
            const std::size_t b = h.size() - 1;
            // Past the last observation the line through the last two is extended: (10, 1) and
            // (20, 3) give 5 at tick 30. A single observation, or two at one tick, defines no
            // line, and the last value is repeated.
            if (h.size() < 2 || h.tick(b - 1) == h.tick(b)) return number(h, b, "linear");
            return line(h.tick(b - 1), number(h, b - 1, "linear"), h.tick(b),
                        number(h, b, "linear"), t);
        }
        // Before the first observation nothing is extrapolated; the earliest future value is held
        // flat.
        if (!f.is_empty()) return number(f, 0, "linear");
        return Value();
    });
}

std::shared_ptr<Interpolator> cubic(double fill_value) {
    return builtin([fill_value](const ObservationCollection &h, const ObservationCollection &f,
                                long long t) -> Value {
        if (h.size() < 2 || f.size() < 2) return fill_value;
        // Offsets from t, exact, so that the ticks' magnitude does not matter.
        const double xs[4] = {tick_offset(h.tick(0), t), tick_offset(h.tick(1), t),
                              tick_offset(f.tick(0), t), tick_offset(f.tick(1), t)};
        // The values are converted before the ticks are compared, so a value that is not a number
        // fails even where repeated ticks would have led to fill_value.
        const double ys[4] = {number(h, 0, "cubic"), number(h, 1, "cubic"), number(f, 0, "cubic"),
                              number(f, 1, "cubic")};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (xs[i] == xs[j]) return fill_value;  // no cubic through repeated ticks
        // This is the Lagrange form evaluated at offset 0, which is where t lies. For offsets -2,
        // -1, 1, 2 the four weights come out as -1/6, 2/3, 2/3, -1/6, which add up to 1.
        double out = 0.0;
        for (int i = 0; i < 4; ++i) {
            double term = ys[i];
            for (int j = 0; j < 4; ++j)
                if (j != i) term *= -xs[j] / (xs[i] - xs[j]);
            out += term;
        }
        return out;
    });
}

std::shared_ptr<Interpolator> fill(Value value) {
    return keeping(builtin([value](const ObservationCollection &, const ObservationCollection &,
                                   long long) { return value; }),
                   value, "Interpolators.fill");
}

// A NaN double is unequal even to itself, so a NaN marker is tested with isnan instead of ==. It
// matches doubles only, and a null marker matches only null.
bool matches_marker(const Value &v, const Value &marker) {
    if (marker.is_null()) return v.is_null();
    if (marker.kind() == ValueKind::Double && std::isnan(marker.as_double()))
        return v.kind() == ValueKind::Double && std::isnan(v.as_double());
    return v == marker;
}

std::shared_ptr<Interpolator> calling(std::shared_ptr<Function> function) {
    // Checked at creation, because interpolate dereferences the pointer without a test.
    TSE_CHECK(function != nullptr, "an interpolator needs a function");
    return std::make_shared<Calling>(std::move(function));
}

}  // namespace tse::collections::interpolators

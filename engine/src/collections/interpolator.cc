// engine/src/collections/interpolator.cc
#include "tse/collections/interpolator.h"

#include <cmath>

#include "tse/core/error.h"

namespace tse::collections::interpolators {

namespace {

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

double number(const ObservationCollection &c, std::size_t i, const char *who) {
    const Value v = c.value(i);
    if (v.kind() == ValueKind::Bool) return v.as_bool() ? 1.0 : 0.0;
    if (!v.is_number()) {
        fail(ErrorKind::IllegalArgument, "interpolator ", who, ": the value at tick ", c.tick(i),
             " is a ", value_kind_name(v.kind()), ", not a number");
    }
    return v.as_double();
}

double line(double t0, double v0, double t1, double v1, double t) {
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

class Calling final : public Interpolator {
  public:
    explicit Calling(std::shared_ptr<Function> f) : f_(std::move(f)) {}
    Value interpolate(const ObservationCollection::Ptr &history,
                      const ObservationCollection::Ptr &future, long long tick) const override {
        return (*f_)(List{Value(std::static_pointer_cast<Object>(history)),
                          Value(std::static_pointer_cast<Object>(future)), Value(tick)});
    }

  private:
    std::shared_ptr<Function> f_;
};

}  // namespace

std::shared_ptr<Interpolator> prev(Value fallback) {
    return builtin(
        [fallback](const ObservationCollection &h, const ObservationCollection &, long long) {
            return h.is_empty() ? fallback : h.value(h.size() - 1);
        });
}

std::shared_ptr<Interpolator> next(Value fallback) {
    return builtin([fallback](const ObservationCollection &, const ObservationCollection &f,
                              long long) { return f.is_empty() ? fallback : f.value(0); });
}

std::shared_ptr<Interpolator> nearest() {
    return builtin(
        [](const ObservationCollection &h, const ObservationCollection &f, long long t) -> Value {
            if (h.is_empty()) return f.is_empty() ? Value() : f.value(0);
            if (f.is_empty()) return h.value(h.size() - 1);
            const long long before = h.tick(h.size() - 1), after = f.tick(0);
            const double to_before = static_cast<double>(t) - static_cast<double>(before);
            const double to_after = static_cast<double>(after) - static_cast<double>(t);
            return to_after < to_before ? f.value(0) : h.value(h.size() - 1);
        });
}

std::shared_ptr<Interpolator> linear() {
    return builtin(
        [](const ObservationCollection &h, const ObservationCollection &f, long long t) -> Value {
            const auto x = [](long long tick) { return static_cast<double>(tick); };
            if (!h.is_empty() && !f.is_empty()) {
                const std::size_t b = h.size() - 1;
                if (h.tick(b) == f.tick(0)) return number(h, b, "linear");
                return line(x(h.tick(b)), number(h, b, "linear"), x(f.tick(0)),
                            number(f, 0, "linear"), x(t));
            }
            if (!h.is_empty()) {
                const std::size_t b = h.size() - 1;
                if (h.size() < 2 || h.tick(b - 1) == h.tick(b)) return number(h, b, "linear");
                return line(x(h.tick(b - 1)), number(h, b - 1, "linear"), x(h.tick(b)),
                            number(h, b, "linear"), x(t));
            }
            if (!f.is_empty()) return number(f, 0, "linear");
            return Value();
        });
}

std::shared_ptr<Interpolator> cubic(double fill_value) {
    return builtin([fill_value](const ObservationCollection &h, const ObservationCollection &f,
                                long long t) -> Value {
        if (h.size() < 2 || f.size() < 2) return fill_value;
        const double xs[4] = {static_cast<double>(h.tick(0)), static_cast<double>(h.tick(1)),
                              static_cast<double>(f.tick(0)), static_cast<double>(f.tick(1))};
        const double ys[4] = {number(h, 0, "cubic"), number(h, 1, "cubic"), number(f, 0, "cubic"),
                              number(f, 1, "cubic")};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (xs[i] == xs[j]) return fill_value;  // no cubic through repeated ticks
        double out = 0.0;
        for (int i = 0; i < 4; ++i) {
            double term = ys[i];
            for (int j = 0; j < 4; ++j)
                if (j != i) term *= (static_cast<double>(t) - xs[j]) / (xs[i] - xs[j]);
            out += term;
        }
        return out;
    });
}

std::shared_ptr<Interpolator> fill(Value value) {
    return builtin([value](const ObservationCollection &, const ObservationCollection &,
                           long long) { return value; });
}

bool matches_marker(const Value &v, const Value &marker) {
    if (marker.is_null()) return v.is_null();
    if (marker.kind() == ValueKind::Double && std::isnan(marker.as_double()))
        return v.kind() == ValueKind::Double && std::isnan(v.as_double());
    return v == marker;
}

std::shared_ptr<Interpolator> calling(std::shared_ptr<Function> function) {
    TSE_CHECK(function != nullptr, "an interpolator needs a function");
    return std::make_shared<Calling>(std::move(function));
}

}  // namespace tse::collections::interpolators

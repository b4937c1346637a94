// engine/src/transforms/sliding.cc
#include "tse/transforms/sliding.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tse/numeric/scaling.h"

namespace tse::transforms {

using collections::ValueColumn;
using collections::Windows;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kLargest = std::numeric_limits<double>::max();

// A running sum that keeps what rounding drops from it (Neumaier's compensation).
struct CompensatedSum {
    double sum = 0.0, carry = 0.0;
    void add(double v) {
        const double t = sum + v;
        carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    double value() const { return sum + carry; }
};

// Whether plain sums of `n` values of magnitude up to `largest` (and, with `squares`, of their
// squared distances from their mean) can neither overflow nor lose digits to underflow, in
// whatever order they are added. Additions lose nothing to underflow; the squares do: short of
// none, the narrowest spread of such values is about an ulp of the largest, 2^-52 of it, and
// its square, with room for the values' count, stays a normal double from 2^-400 up.
bool sums_hold(std::size_t n, double largest, bool squares) {
    const double count = static_cast<double>(n);
    if (!squares) return largest * count <= 0x1p1022;
    return largest >= 0x1p-400 && largest * largest * count <= 0x1p1018;
}

// The power of two a window's sums are kept at: they sum its values times 2^-exponent, so that
// values near the ends of the double range neither overflow nor underflow them, and their
// answers scale back exactly.
template <bool squares>
class Scale {
  public:
    // Whether sums at this scale suit a window of `n` values up to `largest`, not 0: plain
    // sums wherever they hold, so that such a window gets what plain sums give whatever came
    // before it, and scaled ones where they would not and the scale brings `largest` within
    // their hold.
    bool suits(std::size_t n, double largest) const {
        const bool plain = sums_hold(n, largest, squares);
        return down_ == 1.0 ? plain : !plain && sums_hold(n, largest * down_, squares);
    }
    // Keeps the present scale while it suits; otherwise none where plain sums hold, or the
    // scale that brings `largest` near 1 (none for 0 or an infinity). 2^1022 is the most a value
    // is scaled up, so that both factors are doubles.
    void fit(std::size_t n, double largest) {
        if (suits(n, largest)) return;
        const int exponent =
            sums_hold(n, largest, squares) ? 0 : std::max(numeric::scale_exponent(largest), -1022);
        down_ = std::ldexp(1.0, -exponent);
        up_ = std::ldexp(1.0, exponent);
    }
    void plain() { down_ = up_ = 1.0; }
    double down() const { return down_; }  // 2^-exponent
    double up() const { return up_; }      // 2^exponent

  private:
    double down_ = 1.0, up_ = 1.0;
};

// What a window holds of the sums: its finite values' count and largest magnitude (unscaled),
// the sums of their scaled distances from a shift (and of the squares of those), and the plain
// sum of its infinities, which those leave out: 0 without any, NaN with both signs.
struct WindowSums {
    std::size_t finite = 0;
    double largest = 0.0, sum = 0.0, squares = 0.0, infinities = 0.0;
};

// The sums of a window [lo, hi) of a column, kept without ever taking a value away, so that
// nothing that has left the window lingers in their rounding: the window is split at `mid`;
// each position before it holds the sums from itself up to `mid` (built once, right to left),
// and the positions from `mid` on are summed as they enter. When the window's start passes
// `mid`, what it still holds moves in front, at the scale of the window about to be read.
template <bool keep_squares>
class MomentWindow {
  public:
    explicit MomentWindow(const double *x) : x_(x) {}

    void move_to(std::size_t from, std::size_t to) {
        if (from < lo_ || to < hi_ || from > hi_) lo_ = hi_ = mid_ = from;  // a jump
        if (from == hi_) {
            // Nothing kept: plain sums, which suit the window wherever they hold (each window
            // is checked), spare a pass for its largest value.
            scale_.plain();
            start(from, to);
        } else if (from > mid_) {
            rebuild(from, to, to - from);
        }
        enter(to);
        lo_ = from;
    }
    // Starts afresh from the present window, of `finite` finite values, at a scale that suits
    // it, shifted by its mean when squares are kept. A window that has all entered since the
    // sums began enters again, so that its sums are made alike at every scale.
    void restart(std::size_t finite) {
        if (lo_ < mid_) return rebuild(lo_, hi_, finite);
        const std::size_t to = hi_;
        scale_.fit(finite, back_.largest);
        hi_ = lo_;
        start(lo_, to);
        enter(to);
    }

    const Scale<keep_squares> &scale() const { return scale_; }

    WindowSums sums() const {
        const WindowSums f = lo_ < mid_ ? front_[lo_ - first_] : WindowSums{};
        return {f.finite + back_.finite, std::max(f.largest, back_.largest),
                f.sum + back_.sum.value(), f.squares + back_.squares.value(),
                f.infinities + back_.infinities};
    }

  private:
    // The values up to `to` enter the sums.
    void enter(std::size_t to) {
        Running back = back_;  // a local the compiler need not write back after each value
        for (std::size_t i = hi_; i < to; ++i) back.add(x_[i], scale_.down(), shift_);
        back_ = back;
        hi_ = to;
    }

    struct Running {
        std::size_t finite = 0;
        double largest = 0.0, infinities = 0.0;
        CompensatedSum sum, squares;
        // A missing value adds nothing, without a branch; an infinity, rare, only to its own
        // sum.
        void add(double v, double down, double shift) {
            const double m = std::fabs(v);
            const bool here = m <= kLargest;  // false against NaN too
            finite += here;
            // An infinity counts too: a window holding one is answered before its scale is.
            largest = std::max(largest, m);  // false against NaN: kept
            const double d = here ? v * down - shift : 0.0;
            sum.add(d);
            if (keep_squares) squares.add(d * d);
            if (m > kLargest) infinities += v;
        }
    };

    // [from, hi) moves in front and the sums start anew, at a scale that suits [from, to), the
    // window about to be read, of at most `n` values: of the largest magnitude the sums hold
    // from `from` on (from `mid` on, once `from` has passed it) and of the values that enter.
    // The shift is the mean of the window's finite values.
    void rebuild(std::size_t from, std::size_t to, std::size_t n) {
        double largest = from < hi_ ? back_.largest : 0.0;
        if (from < mid_) largest = std::max(largest, front_[from - first_].largest);
        for (std::size_t i = std::max(from, hi_); i < to; ++i)
            largest = std::max(largest, std::fabs(x_[i]));
        scale_.fit(n, largest);
        start(from, to);
    }

    // [from, hi) moves in front at the present scale and the sums start anew; the shift is the
    // mean of the finite values of [from, to), the window about to be read.
    void start(std::size_t from, std::size_t to) {
        if (keep_squares) {
            CompensatedSum total;
            std::size_t finite = 0;
            for (std::size_t i = from; i < to; ++i)
                if (std::isfinite(x_[i])) total.add(x_[i] * scale_.down()), ++finite;
            shift_ = finite ? total.value() / static_cast<double>(finite) : 0.0;
        }
        front_.resize(hi_ - from);
        Running suffix;
        for (std::size_t i = hi_; i-- > from;) {
            suffix.add(x_[i], scale_.down(), shift_);
            front_[i - from] = {suffix.finite, suffix.largest, suffix.sum.value(),
                                suffix.squares.value(), suffix.infinities};
        }
        first_ = lo_ = from;
        mid_ = hi_;
        back_ = Running{};
    }

    const double *x_;
    std::size_t first_ = 0, lo_ = 0, mid_ = 0, hi_ = 0;
    Scale<keep_squares> scale_;
    double shift_ = 0.0;
    std::vector<WindowSums> front_;  // position first_ + k holds the sums of [first_ + k, mid_)
    Running back_;                   // the sums of [mid_, hi_)
};

// The least (or greatest) present value of a sliding window: the candidates in a queue of
// positions whose values only rise (or fall), so each position enters and leaves once.
template <bool greatest>
class ExtremeWindow {
  public:
    explicit ExtremeWindow(const double *x) : x_(x) {}

    void move_to(std::size_t from, std::size_t to) {
        if (from < lo_ || to < hi_ || from >= hi_) {
            queue_.clear();
            head_ = 0;
            hi_ = from;
        }
        for (; hi_ < to; ++hi_) {
            const double v = x_[hi_];
            if (std::isnan(v)) continue;
            while (queue_.size() > head_ && !beats(x_[queue_.back()], v)) queue_.pop_back();
            queue_.push_back(hi_);
        }
        lo_ = from;
        while (head_ < queue_.size() && queue_[head_] < from) ++head_;
        if (head_ > 1024 && head_ * 2 > queue_.size()) {
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }
    double value() const { return head_ < queue_.size() ? x_[queue_[head_]] : kNaN; }

  private:
    static bool beats(double kept, double v) { return greatest ? kept > v : kept < v; }

    const double *x_;
    std::size_t lo_ = 0, hi_ = 0, head_ = 0;
    std::vector<std::size_t> queue_;
};

using FromScratch = std::function<double(std::size_t)>;

// Windows [first, end) of one base of doubles `x`, by the moments. The sums are kept at a scale
// that suits the window (they start afresh at one that does when it no longer does), so they
// neither overflow nor underflow. They leave infinities out: a window holding one answers what
// the plain reducer makes of it, from their own sum.
template <bool deviation>
void slide_moments(Slide kind, const double *x, const Windows &w, std::size_t first,
                   std::size_t end, const FromScratch &from_scratch, std::vector<double> &out) {
    MomentWindow<deviation> window(x);
    for (std::size_t i = first; i < end; ++i) {
        const Windows::Span &s = w.span(i);
        window.move_to(s.from, s.to);
        WindowSums sums = window.sums();
        const double n = static_cast<double>(sums.finite);
        if (sums.infinities != 0.0) {
            // An infinity's distance from the mean is NaN.
            out[i] = deviation ? kNaN : sums.infinities;
            continue;
        }
        if (sums.finite <= (deviation ? 1u : 0u)) {
            out[i] = kNaN;
            continue;
        }
        // A window of zeros suits any scale; otherwise the sums start afresh at a scale that
        // suits the window, where they hold whatever its values.
        if (sums.largest != 0.0 && !window.scale().suits(sums.finite, sums.largest)) {
            window.restart(sums.finite);
            sums = window.sums();
        }
        if (!deviation) {
            out[i] = (kind == Slide::Sum ? sums.sum : sums.sum / n) * window.scale().up();
        } else {
            // The squares about the mean, when the shifted sums cancel little enough to give
            // them to full precision; otherwise the shift moves to the window's own mean.
            const auto about_mean = [n](const WindowSums &t) {
                const double m2 = t.squares - t.sum * t.sum / n;
                return std::isfinite(m2) && m2 * 1024.0 >= t.squares ? m2 : kNaN;
            };
            double m2 = about_mean(sums);
            if (std::isnan(m2)) {
                window.restart(sums.finite);
                m2 = about_mean(window.sums());
            }
            out[i] =
                std::isnan(m2) ? from_scratch(i) : std::sqrt(m2 / (n - 1)) * window.scale().up();
        }
    }
}

template <bool greatest>
void slide_extreme(const double *x, const Windows &w, std::size_t first, std::size_t end,
                   std::vector<double> &out) {
    ExtremeWindow<greatest> window(x);
    for (std::size_t i = first; i < end; ++i) {
        window.move_to(w.span(i).from, w.span(i).to);
        out[i] = window.value();
    }
}

}  // namespace

ValueColumn SlidingReducer::over(const Windows &w) const {
    if (kind_ == Slide::Count) {
        std::vector<long long> counts(w.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            counts[i] = static_cast<long long>(w.span(i).to - w.span(i).from);
        return ValueColumn(std::move(counts), {});
    }
    std::vector<double> out(w.size());
    const FromScratch from_scratch = [&](std::size_t i) {
        const Windows::Span &s = w.span(i);
        return plain_->reduce(*w.base(s.base).slice(s.from, s.to, nullptr)).as_double();
    };
    for (std::size_t first = 0; first < w.size();) {
        const std::size_t base = w.span(first).base;
        std::size_t end = first + 1;
        while (end < w.size() && w.span(end).base == base) ++end;
        const ObservationCollection &c = w.base(base);
        if (!c.values().is_double()) {
            for (std::size_t i = first; i < end; ++i) out[i] = from_scratch(i);
        } else {
            const double *x = c.values().doubles().data();
            if (kind_ == Slide::Min)
                slide_extreme<false>(x, w, first, end, out);
            else if (kind_ == Slide::Max)
                slide_extreme<true>(x, w, first, end, out);
            else if (kind_ == Slide::StandardDeviation)
                slide_moments<true>(kind_, x, w, first, end, from_scratch, out);
            else
                slide_moments<false>(kind_, x, w, first, end, from_scratch, out);
        }
        first = end;
    }
    return ValueColumn(std::move(out));
}

}  // namespace tse::transforms

// engine/src/transforms/sliding.cc
#include "tse/transforms/sliding.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace tse::transforms {

using collections::ValueColumn;
using collections::Windows;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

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

// The present values of a window [lo, hi) of a column: their count, how many are infinite,
// and compensated sums of the finite ones' distances from a shift (and of their squares).
// Sliding adds what enters and takes away what leaves; the sums start afresh from the window
// itself when it jumps, and after a bounded number of steps, so that rounding cannot pile up.
class MomentWindow {
  public:
    MomentWindow(const double *x, bool squares) : x_(x), squares_(squares) {}

    void move_to(std::size_t from, std::size_t to) {
        if (from < lo_ || to < hi_ || from >= hi_ || steps_ > 2 * (hi_ - lo_) + 64) {
            restart(from, to);
            return;
        }
        for (; hi_ < to; ++hi_) take(x_[hi_], 1);
        for (; lo_ < from; ++lo_) take(x_[lo_], -1);
    }
    // Starts afresh from the window, shifted by its mean when squares are kept.
    void restart(std::size_t from, std::size_t to) {
        *this = MomentWindow(x_, squares_);
        lo_ = from, hi_ = to;
        if (squares_) {
            CompensatedSum total;
            long long finite = 0;
            for (std::size_t i = from; i < to; ++i)
                if (std::isfinite(x_[i])) total.add(x_[i]), ++finite;
            if (finite) shift_ = total.value() / static_cast<double>(finite);
        }
        for (std::size_t i = from; i < to; ++i) take(x_[i], 1);
        steps_ = 0;
    }

    long long present() const { return present_; }
    bool infinite() const { return infinite_ != 0; }
    double sum() const {
        return sum_.value();
    }  // of the distances from the shift (0 unless squares)
    double shift() const { return shift_; }
    // The sum of squared distances from the mean; NaN when the shifted sums cancel too far to
    // give it to full precision.
    double squares_about_mean() const {
        const double s1 = sum_.value(), s2 = squares_sum_.value();
        const double m2 = s2 - s1 * s1 / static_cast<double>(present_);
        return m2 * 1024.0 >= s2 ? m2 : kNaN;
    }

  private:
    void take(double v, int sign) {
        ++steps_;
        if (!std::isfinite(v)) {
            if (std::isnan(v)) return;
            present_ += sign;
            infinite_ += sign;
            return;
        }
        present_ += sign;
        const double d = v - shift_;
        sum_.add(sign * d);
        if (squares_) squares_sum_.add(sign * d * d);
    }

    const double *x_;
    bool squares_;
    std::size_t lo_ = 0, hi_ = 0, steps_ = 0;
    long long present_ = 0, infinite_ = 0;
    double shift_ = 0.0;
    CompensatedSum sum_, squares_sum_;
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

// Windows [first, end) of one base of doubles `x`, by the moments.
void slide_moments(Slide kind, const double *x, const Windows &w, std::size_t first,
                   std::size_t end, const FromScratch &from_scratch, std::vector<double> &out) {
    MomentWindow window(x, kind == Slide::StandardDeviation);
    for (std::size_t i = first; i < end; ++i) {
        const Windows::Span &s = w.span(i);
        window.move_to(s.from, s.to);
        const double n = static_cast<double>(window.present());
        if (window.infinite()) {
            out[i] = from_scratch(i);  // infinities do not cancel when they leave
        } else if (kind != Slide::StandardDeviation) {
            const double sum = window.sum();
            out[i] = n == 0 ? kNaN : kind == Slide::Sum ? sum : sum / n;
        } else if (n <= 1) {
            out[i] = kNaN;
        } else {
            double m2 = window.squares_about_mean();
            if (std::isnan(m2)) {
                window.restart(s.from, s.to);
                m2 = window.squares_about_mean();
            }
            out[i] = std::isnan(m2) ? from_scratch(i) : std::sqrt(m2 / (n - 1));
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
            else
                slide_moments(kind_, x, w, first, end, from_scratch, out);
        }
        first = end;
    }
    return ValueColumn(std::move(out));
}

}  // namespace tse::transforms

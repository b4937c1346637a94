// engine/include/tse/transforms/column_math.h
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

// Passes over a numeric column that skip missing (NaN) values without branching, so that the
// compiler vectorises them. Each keeps several independent running totals, so a sum adds in
// another order than a plain loop would (it differs only by rounding).
namespace tse::transforms {

// The count and sum of the present values.
struct PresentSum {
    std::size_t n = 0;
    double sum = 0.0;
};
PresentSum present_sum(const std::vector<double> &x);
// The count of the present values and the sum of their squared distances from `centre`.
PresentSum present_squares(const std::vector<double> &x, double centre);
// The same about a centre given in two parts, centre + correction: the squares of
// (v - centre) - correction, which keep the digits of a correction far below the centre.
PresentSum present_squares(const std::vector<double> &x, double centre, double correction);

// The sums of the present values' offsets from `centre` and of the squares of those.
struct PresentOffsets {
    double sum = 0.0, squares = 0.0;
};
PresentOffsets present_offsets(const std::vector<double> &x, double centre);
// The sum of squares about centre + correction (the correction is the offsets' mean), from the
// offsets' sums: exact to a few last places when the correction takes at most half of the
// squares; NaN otherwise, when they must be summed again about the corrected centre.
double squares_about(const PresentOffsets &offsets, double correction);
// The sums of the second, third and fourth powers of the present values' deviations
// (v - centre) - correction.
struct CentralPowers {
    double squares = 0.0, cubes = 0.0, fourths = 0.0;
};
CentralPowers present_central_powers(const std::vector<double> &x, double centre,
                                     double correction);

// The least and greatest present values; both NaN when none is present.
struct PresentRange {
    double least;
    double greatest;
};
PresentRange present_range(const std::vector<double> &x);
double present_least(const std::vector<double> &x);     // NaN when none is present
double present_greatest(const std::vector<double> &x);  // NaN when none is present

// Over the positions where both columns (of equal length) hold a value: their count, the
// means, and the sums of squared and of multiplied deviations from the means. The deviations
// are taken from the means as a second pass corrects them, as `moments` takes them.
struct PairedMoments {
    std::size_t n = 0;
    double mean_x = 0.0, mean_y = 0.0;
    double xx = 0.0, yy = 0.0, xy = 0.0;
};
PairedMoments paired_moments(const std::vector<double> &x, const std::vector<double> &y);

// The q-quantile (q in [0, 1]) of the present values, interpolated linearly between the two
// nearest ranks; NaN when none is present.
double present_quantile(const std::vector<double> &x, double q);

// A column of f(0), ..., f(n - 1), each written once (no zero fill first), by a loop the
// compiler can vectorise.
template <class F>
std::vector<double> generated(std::size_t n, const F &f);

// The present values, in their order.
std::vector<double> present_values(const std::vector<double> &x);

// The positions 0..n-1 seen through `f`, for the vector's range constructor.
template <class F>
class Generated {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double *;
    using reference = double;

    Generated(const F *f, std::size_t i) : f_(f), i_(i) {}
    double operator*() const { return (*f_)(i_); }
    Generated &operator++() {
        ++i_;
        return *this;
    }
    difference_type operator-(const Generated &o) const {
        return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
    }
    bool operator==(const Generated &o) const { return i_ == o.i_; }
    bool operator!=(const Generated &o) const { return i_ != o.i_; }

  private:
    const F *f_;
    std::size_t i_;
};

template <class F>
std::vector<double> generated(std::size_t n, const F &f) {
    return std::vector<double>(Generated<F>(&f, 0), Generated<F>(&f, n));
}

}  // namespace tse::transforms

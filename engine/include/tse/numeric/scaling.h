// engine/include/tse/numeric/scaling.h
#pragma once

#include <cmath>
#include <utility>
#include <vector>

// Statistics of values near the ends of the double range. Their sums, squares and products
// would overflow or underflow, but the same statistic of the values scaled by a power of two
// does not, and its answer scales back exactly. Values of ordinary size are left as they are,
// so their answers keep every bit.
namespace tse::numeric {

// Inside [2^-kScaleReach, 2^kScaleReach] the fourth powers of values and of their spacings,
// and sums of them, stay normal doubles.
constexpr int kScaleReach = 192;

// The largest finite magnitude among the values; 0 when there is none.
double largest_magnitude(const std::vector<double> &x);
// The exponent e with magnitude * 2^-e in [1, 2); 0 for 0 or a non-finite magnitude.
int unit_exponent(double magnitude);
// An even exponent e with magnitude * 2^-e in [1, 4), when the magnitude lies outside the
// reach above; 0 inside it, and for 0 or a non-finite magnitude. Even, so that square roots
// scale back exactly too.
int scale_exponent(double magnitude);
int scale_exponent(const std::vector<double> &x);  // of the largest finite magnitude
// Every value times 2^-e.
std::vector<double> scaled(std::vector<double> x, int e);

namespace detail {
inline double scaled_back(double v, int e) { return std::ldexp(v, e); }
inline std::vector<double> scaled_back(std::vector<double> v, int e) {
    return scaled(std::move(v), -e);
}
}  // namespace detail

// The statistic f of x, of the given degree (f(2^k x) = 2^(degree k) f(x)), computed on x
// scaled into the reach when it lies outside, and scaled back. f answers a double or a column.
template <class F>
auto rescaled(const std::vector<double> &x, int degree, const F &f) {
    const int e = scale_exponent(x);
    if (e == 0) return f(x);
    return detail::scaled_back(f(scaled(x, e)), degree * e);
}

// The same for a statistic of two columns, each scaled on its own; f(2^j x, 2^k y) =
// 2^(degree (j + k)) f(x, y). The degree may be a half: the exponents are even.
template <class F>
auto rescaled(const std::vector<double> &x, const std::vector<double> &y, double degree,
              const F &f) {
    const int ex = scale_exponent(x), ey = scale_exponent(y);
    if (ex == 0 && ey == 0) return f(x, y);
    return detail::scaled_back(f(ex ? scaled(x, ex) : x, ey ? scaled(y, ey) : y),
                               static_cast<int>(degree * (ex + ey)));
}

// f(x) as it is when `sound` accepts that answer (it shows that nothing left the range, as a
// finite sum does), which spares cheap statistics the look for the largest value; otherwise
// as `rescaled` gives it.
template <class F, class Sound>
auto rescaled_unless(const std::vector<double> &x, int degree, const F &f, const Sound &sound) {
    auto plain = f(x);
    if (sound(plain)) return plain;
    const int e = scale_exponent(x);
    if (e == 0) return plain;
    return detail::scaled_back(f(scaled(x, e)), degree * e);
}

// For statistics that scaling leaves unchanged: f(x), which may answer their intermediate sums,
// as it is when `sound` accepts it, otherwise f of x scaled into the reach. A cheap statistic
// so spares the look for the largest value.
template <class F, class Sound>
auto scale_free(const std::vector<double> &x, const F &f, const Sound &sound) {
    auto plain = f(x);
    if (sound(plain)) return plain;
    const int e = scale_exponent(x);
    return e == 0 ? plain : f(scaled(x, e));
}
template <class F, class Sound>
auto scale_free(const std::vector<double> &x, const std::vector<double> &y, const F &f,
                const Sound &sound) {
    auto plain = f(x, y);
    if (sound(plain)) return plain;
    const int ex = scale_exponent(x), ey = scale_exponent(y);
    if (ex == 0 && ey == 0) return plain;
    return f(ex ? scaled(x, ex) : x, ey ? scaled(y, ey) : y);
}

// Whether a sum of squares is far enough inside the double range that its square, its square
// root and the squares it summed are all normal numbers.
inline bool well_inside(double sum_of_squares) {
    return sum_of_squares >= 0x1p-500 && sum_of_squares <= 0x1p500;
}

}  // namespace tse::numeric

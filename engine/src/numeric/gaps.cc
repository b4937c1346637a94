// engine/src/numeric/gaps.cc
#include "tse/numeric/gaps.h"

#include <cmath>

namespace tse::numeric {

// Replaces each non-finite value in place. Values before the first or after the last finite one
// copy it, and inner gaps are interpolated linearly: 1, NaN, NaN, 4 becomes 1, 2, 3, 4. Returns
// the original finite count; below two, y stays unchanged.
std::size_t fill_gaps(std::vector<double> &y) {
    std::vector<std::size_t> finite;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::isfinite(y[i])) finite.push_back(i);
    }
    if (finite.size() < 2) return finite.size();
    for (std::size_t i = 0; i < finite.front(); ++i) y[i] = y[finite.front()];
    for (std::size_t i = finite.back() + 1; i < y.size(); ++i) y[i] = y[finite.back()];
    for (std::size_t k = 0; k + 1 < finite.size(); ++k) {
        const std::size_t a = finite[k], b = finite[k + 1];
        for (std::size_t i = a + 1; i < b; ++i) {
            y[i] = y[a] + (y[b] - y[a]) * static_cast<double>(i - a) / static_cast<double>(b - a);
        }
    }
    return finite.size();
}

}  // namespace tse::numeric

// kernels/src/window_select.h
// Selection that leaves the values in the very order numpy's partition leaves them (median-of-3
// quickselect, median-of-medians fallback, a selection sort for small ranks, a pivot stack
// shared by successive ranks), so that a sum over the part between two ranks adds the same
// values in the same order as numpy's does.
#pragma once

#include <cstddef>
#include <utility>

namespace tse_kernels {
namespace window_select {

namespace detail {

using Index = std::ptrdiff_t;

// NaN sorts last
inline bool less(double a, double b) { return a < b || (b != b && a == a); }

constexpr Index kMaxPivots = 50;

struct Pivots {
    Index at[kMaxPivots];
    Index count = 0;
    bool used = true;  // the recursive median-of-medians step keeps none

    void store(Index pivot, Index kth) {
        if (!used) return;
        if (pivot == kth && count == kMaxPivots) {
            at[count - 1] = pivot;
        } else if (pivot >= kth && count < kMaxPivots) {
            at[count++] = pivot;
        }
    }
};

inline void median3_to_low(double *v, Index low, Index mid, Index high) {
    if (less(v[high], v[mid])) std::swap(v[high], v[mid]);
    if (less(v[high], v[low])) std::swap(v[high], v[low]);
    if (less(v[low], v[mid])) std::swap(v[low], v[mid]);
    std::swap(v[mid], v[low + 1]);  // the smallest of the three guards the low end
}

inline Index median5(double *v) {
    if (less(v[1], v[0])) std::swap(v[1], v[0]);
    if (less(v[4], v[3])) std::swap(v[4], v[3]);
    if (less(v[3], v[0])) std::swap(v[3], v[0]);
    if (less(v[4], v[1])) std::swap(v[4], v[1]);
    if (less(v[2], v[1])) std::swap(v[2], v[1]);
    if (less(v[3], v[2])) return less(v[3], v[1]) ? 1 : 3;
    return 2;
}

inline void select_sort(double *v, Index num, Index kth) {
    for (Index i = 0; i <= kth; ++i) {
        Index smallest = i;
        double value = v[i];
        for (Index k = i + 1; k < num; ++k)
            if (less(v[k], value)) {
                smallest = k;
                value = v[k];
            }
        std::swap(v[i], v[smallest]);
    }
}

inline void introselect(double *v, Index num, Index kth, Pivots &pivots);

inline Index median_of_medians5(double *v, Index num) {
    const Index groups = num / 5;
    for (Index i = 0; i < groups; ++i) std::swap(v[5 * i + median5(v + 5 * i)], v[i]);
    if (groups > 2) {
        Pivots none;
        none.used = false;
        introselect(v, groups, groups / 2, none);
    }
    return groups / 2;
}

inline int depth_limit(Index num) {
    int msb = 0;
    for (auto u = static_cast<std::size_t>(num); u >>= 1;) ++msb;
    return 2 * msb;
}

inline void introselect(double *v, Index num, Index kth, Pivots &pivots) {
    Index low = 0, high = num - 1;
    while (pivots.used && pivots.count > 0) {
        const Index top = pivots.at[pivots.count - 1];
        if (top > kth) {
            high = top - 1;
            break;
        }
        if (top == kth) return;  // placed by an earlier rank
        low = top + 1;
        --pivots.count;
    }
    if (kth - low < 3) {
        select_sort(v + low, high - low + 1, kth - low);
        pivots.store(kth, kth);
        return;
    }
    if (kth == num - 1) {  // the maximum: its last occurrence goes to the end
        Index largest = low;
        double value = v[low];
        for (Index k = low + 1; k < num; ++k)
            if (!less(v[k], value)) {
                largest = k;
                value = v[k];
            }
        std::swap(v[kth], v[largest]);
        return;
    }
    int depth = depth_limit(num);
    while (low + 1 < high) {
        Index ll = low + 1, hh = high;
        if (depth > 0 || hh - ll < 5) {
            median3_to_low(v, low, low + (high - low) / 2, high);
        } else {
            const Index mid = ll + median_of_medians5(v + ll, hh - ll);
            std::swap(v[mid], v[low]);
            --ll;  // this pivot guards neither end
            ++hh;
        }
        --depth;
        const double pivot = v[low];
        for (;;) {
            do ++ll;
            while (less(v[ll], pivot));
            do --hh;
            while (less(pivot, v[hh]));
            if (hh < ll) break;
            std::swap(v[ll], v[hh]);
        }
        std::swap(v[low], v[hh]);
        if (hh != kth) pivots.store(hh, kth);
        if (hh >= kth) high = hh - 1;
        if (hh <= kth) low = ll;
    }
    if (high == low + 1 && less(v[high], v[low])) std::swap(v[high], v[low]);
    pivots.store(kth, kth);
}

}  // namespace detail

// Puts the values of ranks `first` <= `last` of v[0, num) in place, as numpy's partition with
// the ranks (first, last) does.
inline void partition_two(double *v, std::size_t num, std::size_t first, std::size_t last) {
    detail::Pivots pivots;
    const auto n = static_cast<detail::Index>(num);
    detail::introselect(v, n, static_cast<detail::Index>(first), pivots);
    detail::introselect(v, n, static_cast<detail::Index>(last), pivots);
}

}  // namespace window_select
}  // namespace tse_kernels

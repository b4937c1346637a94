// kernels/src/entropy.h
// Approximate and permutation entropy, header-only so that the GoogleTest binary needs no
// Python.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kernel_error.h"

namespace tse_kernels {

namespace detail {

// Largest |a[l] - b[l]| for l < len, folded left to right with "replace when
// greater": a NaN in the first place sticks, a later NaN never replaces.
inline double run_distance(const double *a, const double *b, long len) {
    double d = std::fabs(a[0] - b[0]);
    for (long l = 1; l < len; ++l) {
        const double e = std::fabs(a[l] - b[l]);
        d = e > d ? e : d;
    }
    return d;
}

// Mean natural logarithm of the similar-run fractions, summed in run order.
inline double phi(const std::vector<double> &counts) {
    const double runs = static_cast<double>(counts.size());
    double total = 0.0;
    for (double c : counts) total += std::log(c / runs);
    return (1.0 / runs) * total;
}

}  // namespace detail

// Approximate entropy |Phi(m + 1) - Phi(m)| of x[0..n) with run length m and
// absolute tolerance r: Phi(k) is the mean log fraction of runs of length k
// within distance r of each run (itself included). Two runs are similar when
// the largest absolute difference of their paired values is at most r, so a
// pair whose first difference is NaN is never similar. Needs m >= 1 and n > m
// (throws KernelError otherwise). `poll`, when set, runs every 1024
// rows so that a caller can interrupt a long computation by throwing from it.
inline double approximate_entropy(const double *x, std::size_t n, long m, double r,
                                  const std::function<void()> &poll = {}) {
    if (m < 1) throw KernelError("approximate_entropy: m=" + std::to_string(m) + " must be >= 1");
    if (n <= static_cast<std::size_t>(m))
        throw KernelError("approximate_entropy: needs more than m=" + std::to_string(m) +
                          " values, got " + std::to_string(n));
    // Runs of length m start at 0..short_runs-1, runs of length m + 1 at 0..long_runs-1.
    const long short_runs = static_cast<long>(n) - m + 1;
    const long long_runs = short_runs - 1;
    std::vector<double> short_counts(short_runs, 0.0), long_counts(long_runs, 0.0);

    // The distance is symmetric, so each unordered pair is measured once, and a
    // run of length m + 1 extends the run of length m by one more difference.
    for (long i = 0; i < short_runs; ++i) {
        if (poll && (i & 1023) == 0) poll();
        const double *a = x + i;
        double short_row = detail::run_distance(a, a, m) <= r;
        double long_row = i < long_runs && detail::run_distance(a, a, m + 1) <= r;
        for (long j = i + 1; j < long_runs; ++j) {
            const double *b = x + j;
            const double d = detail::run_distance(a, b, m);
            const double e = std::fabs(a[m] - b[m]);
            const double s = d <= r;
            const double t = (e > d ? e : d) <= r;
            short_row += s;
            short_counts[j] += s;
            long_row += t;
            long_counts[j] += t;
        }
        if (i + 1 < short_runs) {  // the last run of length m has no longer twin
            const double s = detail::run_distance(a, x + short_runs - 1, m) <= r;
            short_row += s;
            short_counts[short_runs - 1] += s;
        }
        short_counts[i] += short_row;
        if (i < long_runs) long_counts[i] += long_row;
    }
    return std::fabs(detail::phi(long_counts) - detail::phi(short_counts));
}

// Permutation entropy in bits of the ordinal patterns of three consecutive values: each
// pattern is the stable order of its values (equal values in position order), the shares are
// summed in ascending order of the pattern code sum(rank position i * 3^i). Needs n >= 3.
inline double permutation_entropy(const double *x, std::size_t n) {
    std::array<std::size_t, 27> counts{};
    for (std::size_t j = 0; j + 2 < n; ++j) {
        std::array<std::size_t, 3> order = {0, 1, 2};
        const double *v = x + j;
        std::stable_sort(order.begin(), order.end(),
                         [v](std::size_t a, std::size_t b) { return v[a] < v[b]; });
        ++counts[order[0] + 3 * order[1] + 9 * order[2]];
    }
    const double total = static_cast<double>(n - 2);
    double sum = 0.0;
    for (std::size_t count : counts) {
        if (count == 0) continue;
        const double p = static_cast<double>(count) / total;
        sum += p * std::log2(p);
    }
    return -sum;
}

}  // namespace tse_kernels

// engine/src/ml/mp/windows.h
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tse/ml/matrix_profile.h"

namespace tse::ml::mp {

enum class WindowKind : std::uint8_t { Normal, Constant, Invalid };

// What every profile algorithm needs of the windows of one series. Correlations come from
// centred cross products, which keep their precision when the level is far from zero.
struct Windows {
    Windows(const std::vector<double> &values, std::size_t m);

    std::size_t m = 0;
    std::size_t count = 0;      // L = n - m + 1
    std::size_t exclusion = 0;  // trivial matches: |i - j| < exclusion
    std::vector<double> x;      // the values, with non-finite ones as 0
    std::vector<double> mean;
    std::vector<double> inv_norm;  // 1 / ||window - mean||, 0 for non-normal windows
    std::vector<WindowKind> kind;
    std::vector<double> df, dg;                // the diagonal update terms, for steps i -> i + 1
    std::vector<std::size_t> abnormal_before;  // non-normal windows among [0, i)

    // Centred cross product of windows i and j, summed directly.
    double cov(std::size_t i, std::size_t j) const;
    // cov(i + 1, j + 1) from cov(i, j), and back.
    double next_cov(double c, std::size_t i, std::size_t j) const {
        return c + df[i] * dg[j] + df[j] * dg[i];
    }
    double previous_cov(double c, std::size_t i, std::size_t j) const {
        return c - df[i - 1] * dg[j - 1] - df[j - 1] * dg[i - 1];
    }
    // The clamped Pearson correlation of two windows given their centred cross product, with
    // the rules for constant windows; below -1 (kNoMatch) when either window is invalid.
    double rho(std::size_t i, std::size_t j, double c) const;
    bool all_normal(std::size_t begin, std::size_t end) const {
        return abnormal_before[end] == abnormal_before[begin];
    }
    static constexpr double kNoMatch = -2.0;
};

// Centred cross products of one window with every window, by FFT over the whole series.
class RowCorrelator {
  public:
    explicit RowCorrelator(const Windows &w);
    std::vector<double> cov_row(std::size_t i) const;

  private:
    const Windows &w_;
    std::size_t size_;  // a power of two >= n + m - 1
    std::vector<std::complex<double>> spectrum_;
};

// A profile kept as correlations (the larger the nearer) while it is being built.
struct PartialProfile {
    explicit PartialProfile(std::size_t count) : rho(count, Windows::kNoMatch), index(count, -1) {}

    void offer(std::size_t i, std::size_t j, double r) {
        if (r > rho[i] ||
            (r == rho[i] && r > Windows::kNoMatch && static_cast<long long>(j) < index[i])) {
            rho[i] = r;
            index[i] = static_cast<long long>(j);
        }
    }
    // Both directions: i's neighbour j and j's neighbour i.
    void offer_pair(std::size_t i, std::size_t j, double r) {
        offer(i, j, r);
        offer(j, i, r);
    }
    void merge(const PartialProfile &other) {
        for (std::size_t i = 0; i < rho.size(); ++i)
            if (other.index[i] >= 0)
                offer(i, static_cast<std::size_t>(other.index[i]), other.rho[i]);
    }
    Profile finish(std::size_t m) const;

    std::vector<double> rho;
    std::vector<long long> index;
};

// The cells (i, i + k) for i in [begin, end) of one diagonal, the cross product summed afresh at
// `begin`: every cell's value depends only on its diagonal and its block, never on the order in
// which blocks run.
void run_diagonal_block(const Windows &w, std::size_t k, std::size_t begin, std::size_t end,
                        PartialProfile &out);

// Diagonal blocks are this long, aligned on multiples of it.
constexpr std::size_t kBlock = 4096;

// Every block of the given diagonals, band by band so the touched windows stay in cache.
void run_diagonals(const Windows &w, const std::vector<std::size_t> &diagonals,
                   PartialProfile &out);

// The exact profile over the given diagonals, split over `threads` (0: one per hardware
// thread); the answer does not depend on the split.
Profile all_diagonals(const Windows &w, const std::vector<std::size_t> &diagonals,
                      unsigned threads);

// Row i in both directions, from FFT cross products.
void run_row(const Windows &w, const RowCorrelator &rows, std::size_t i, PartialProfile &out);

}  // namespace tse::ml::mp

// kernels/src/window_complexity.h
// The complexity of a window: fractal dimensions, spectral and singular-value entropies,
// and the logarithmic aggregates.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "window_column.h"
#include "window_entropies.h"
#include "window_numeric.h"

namespace tse_kernels {
namespace window_complexity {

// Below this many bits an entropy is made of rounding noise (a window of one frequency, or
// nearly of rank one), whose digits only the other code's own operations reproduce.
constexpr double kNoiseBits = 1e-4;

// log10(n) / (log10(n) + log10(n / (n + 0.4 sign changes))), the changes counted between
// adjacent differences up to the second-to-last pair
inline double petrosian(const std::vector<double> &diff, std::size_t n) {
    std::size_t changes = 0;
    for (std::size_t i = 0; i + 2 < diff.size(); ++i) changes += diff[i + 1] * diff[i] < 0.0;
    const double count = static_cast<double>(n);
    return std::log10(count) /
           (std::log10(count) + std::log10(count / (count + 0.4 * static_cast<double>(changes))));
}

// log10(L / a) / (log10(L / a) + log10(d / L)): L the path length, a the mean step, d the
// farthest a later value lies from the first
inline double katz(const double *x, std::size_t n, const std::vector<double> &abs_diff) {
    const double length = window_numeric::pairwise_sum(abs_diff.data(), abs_diff.size());
    const double mean_step = length / static_cast<double>(abs_diff.size());
    const double ln = std::log10(length / mean_step);
    double reach = 0.0;
    for (std::size_t i = 1; i < n; ++i) reach = std::max(reach, std::fabs(x[i] - x[0]));
    return ln / (ln + std::log10(reach / length));
}

// The most frequent value, the smallest on a tie, counted in an open-addressing table keyed
// by the bits of the value: equal values have equal bits, as the window holds no NaN and an
// absolute value no negative zero. `slots` holds (value, count) pairs, count 0 when free.
inline double mode(const std::vector<double> &values,
                   std::vector<std::pair<double, std::size_t>> &slots) {
    std::size_t bits = 4;
    while ((std::size_t{1} << bits) < 2 * values.size()) ++bits;
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    slots.assign(mask + 1, {0.0, 0});
    for (double v : values) {
        std::uint64_t key;
        std::memcpy(&key, &v, sizeof key);
        std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
        while (slots[slot].second != 0 && slots[slot].first != v) slot = (slot + 1) & mask;
        slots[slot].first = v;
        ++slots[slot].second;
    }
    std::pair<double, std::size_t> best = {0.0, 0};
    for (const auto &slot : slots)
        if (slot.second > best.second || (slot.second == best.second && slot.first < best.first))
            best = slot;
    return best.first;
}

}  // namespace window_complexity

inline void ColumnFeatures::write_complexity(ComplexityFeature feature, const double *x,
                                             double *out) {
    namespace wc = window_complexity;
    namespace we = window_entropies;
    // an entropy of rounding noise is left to the per-call function
    auto entropy = [this](double bits) {
        if (bits < wc::kNoiseBits) {
            deferred_now_ = true;
            return std::numeric_limits<double>::quiet_NaN();
        }
        return bits;
    };
    switch (feature) {
        case ComplexityFeature::FftSpectralEntropy:
            *out = entropy(we::periodogram_entropy(x, n_, mean_, entropies_));
            break;
        case ComplexityFeature::WelchSpectralEntropy:
            *out = entropy(we::welch_entropy(x, n_, mean_, entropies_));
            break;
        case ComplexityFeature::SvdEntropy:
            *out = entropy(we::svd_entropy(x, n_, entropies_));
            break;
        case ComplexityFeature::PetrosianFd:
            *out = wc::petrosian(diff_, n_);
            break;
        case ComplexityFeature::KatzFd:
            *out = wc::katz(x, n_, abs_diff_);
            break;
        case ComplexityFeature::SumLogValues: {
            // the zeros are left out; with nothing left the sum is 0
            scratch_.clear();
            for (std::size_t j = 0; j < n_; ++j)
                if (x[j] != 0.0) scratch_.push_back(std::log(x[j]));
            *out = window_numeric::pairwise_sum(scratch_.data(), scratch_.size());
            break;
        }
        case ComplexityFeature::GeometricMean:
            // a zero gives log 0 = -inf and so 0; a negative value NaN
            scratch_.resize(n_);
            for (std::size_t j = 0; j < n_; ++j) scratch_[j] = std::log(x[j]);
            *out = std::exp(window_numeric::mean(scratch_.data(), n_));
            break;
        case ComplexityFeature::ModeAbsChange:
            *out = wc::mode(abs_diff_, mode_slots_);
            break;
    }
}

}  // namespace tse_kernels

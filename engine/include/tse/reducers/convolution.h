// engine/include/tse/reducers/convolution.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse::reducers::math {

// Up to this length, convolutions and lag products sum directly: cheaper than transforms, and
// exact.
constexpr std::size_t kDirectUpTo = 64;

// Full linear convolution (by FFT above a small size).
std::vector<double> convolve_full(const std::vector<double> &a, const std::vector<double> &b);

// The same for values of any magnitude: each product that would leave the double range is taken
// with an exponent of its own, so that a huge value does not wipe the products of ordinary ones
// (np.convolve's answers, without its overflow on the way).
std::vector<double> convolve_wide(const std::vector<double> &a, const std::vector<double> &b);

}  // namespace tse::reducers::math

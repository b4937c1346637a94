// engine/include/tse/ml/matrix_profile.h
// Implemented in src/ml/mp/: stomp.cc, stamp.cc, scrimp.cc, and windows.cc (checked_window
// and what the three share).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tse::ml {

// The z-normalised Euclidean matrix profile of a series: for each window start i, the distance
// to its nearest non-trivial neighbour (+inf when it has none) and that neighbour's start
// (-1 when it has none). Ties go to the lowest neighbour start.
struct Profile {
    std::vector<double> distances;
    std::vector<long long> index;
};

// The window length checked against the series: 3 <= m <= n/2. `operation` names the call in
// the error.
std::size_t checked_window(double m, std::size_t n, const char *operation);

// Exact profile over every diagonal. `threads` counts the calling thread (0: one per hardware
// thread); the answer is the same for any number of threads.
Profile stomp(const std::vector<double> &values, std::size_t m, unsigned threads = 0);

// STAMP: `sampling` >= 1 gives the exact profile; below that, ceil(sampling * L) query rows
// taken in seeded random order, so every distance is an upper bound of the exact one.
Profile stamp(const std::vector<double> &values, std::size_t m, double sampling,
              std::optional<std::uint64_t> seed, unsigned threads = 0);

// SCRIMP++: with runtime_seconds <= 0 every diagonal runs and the answer is the exact profile;
// otherwise PreSCRIMP (step max(1, floor(relative_step * m))) then diagonals in seeded random
// order until the time is spent.
Profile scrimp_plus_plus(const std::vector<double> &values, std::size_t m, double relative_step,
                         double runtime_seconds);

}  // namespace tse::ml

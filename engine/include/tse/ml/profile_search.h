// engine/include/tse/ml/profile_search.h
#pragma once

#include <cstddef>
#include <vector>

namespace tse::ml {

// FLUSS corrected arc curve of a profile index: arcs counted over every position, divided by
// the ideal curve 2k(L-k)/L and capped at 1. With m > 0 the first and last 5m positions are 1;
// m == -1 applies no edge correction.
std::vector<double> fluss(const std::vector<long long> &index, long long m);

struct Motifs {
    std::vector<std::vector<long long>> members;  // window starts of each motif
    std::vector<double> distances;                // each motif's pair distance
};

// The exclusion half-width around a match: `exclusion_zone` when it is >= 0, else ceil(m/4).
std::size_t exclusion_width(double exclusion_zone, std::size_t m);

// Up to `max_motifs` motifs: each the unused window with the smallest finite profile value, its
// nearest neighbour, and up to `n_neighbors` (-1: all) more windows within radius * d of it.
Motifs motifs(const std::vector<double> &values, const std::vector<double> &profile,
              const std::vector<long long> &index, long long max_motifs, double radius,
              long long n_neighbors, double exclusion_zone);

// Up to k window starts by decreasing finite profile value, each excluding the windows around
// it.
std::vector<std::size_t> discords(std::size_t n, const std::vector<double> &profile,
                                  double exclusion_zone, long long k);

}  // namespace tse::ml

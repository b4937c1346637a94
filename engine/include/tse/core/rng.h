// engine/include/tse/core/rng.h
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tse {

// One step of SplitMix64: advances `state` and returns the next output. Used to expand seeds.
std::uint64_t splitmix64(std::uint64_t &state);

// The engine's one random generator (xoshiro256**), with its distributions written here
// rather than taken from <random>, so that a seed gives the same numbers on every platform,
// compiler and standard library. Everything that samples draws from one of these.
//
// Reproducible across thread counts: work split over threads takes `stream(i)` for task i;
// a stream depends on the seed and the index only, not on earlier draws or on the thread.
class Rng {
  public:
    // The base of every operation's seed.
    static constexpr std::uint64_t kBaseSeed = 0x7473652d726e6701ULL;

    explicit Rng(std::uint64_t seed);

    // The generator of one engine operation: the base seed, the operation's tag (its name,
    // such as "kshape.starts") and the caller's seed where the call takes one.
    static Rng for_operation(std::string_view tag, std::optional<std::uint64_t> seed = {});

    // A generator in the given raw state (not all zero), for checking against the reference
    // sequence of the algorithm.
    static Rng from_state(const std::array<std::uint64_t, 4> &state);

    // An independent generator for task `index` of a split piece of work.
    Rng stream(std::uint64_t index) const;

    // 64 uniformly random bits.
    std::uint64_t next();
    // Uniform in [0, 1), in steps of 2^-53.
    double uniform();
    // Uniform in [lo, hi).
    double uniform(double lo, double hi);
    // Uniform integer in [0, n), without modulo bias; n must be positive.
    std::uint64_t below(std::uint64_t n);
    // True with probability p (clamped to [0, 1]).
    bool bernoulli(double p);
    // Standard normal (Marsaglia's polar method, one value per call).
    double normal();
    double normal(double mean, double sd) { return mean + sd * normal(); }

    // Fisher-Yates shuffle in place.
    template <class T>
    void shuffle(std::vector<T> &items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            using std::swap;
            swap(items[i - 1], items[static_cast<std::size_t>(below(i))]);
        }
    }

    // k distinct indices of [0, n), in the order drawn; k must not exceed n.
    std::vector<std::size_t> sample(std::size_t n, std::size_t k);

  private:
    Rng() = default;

    std::array<std::uint64_t, 4> state_{};
    std::uint64_t key_ = 0;  // the seed, from which streams derive
};

}  // namespace tse

// engine/src/core/rng.cc
#include "tse/core/rng.h"

#include <cmath>
#include <numeric>
#include <unordered_map>

#include "tse/core/error.h"

namespace tse {

namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ULL;

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// FNV-1a: a fixed, platform-independent hash of an operation's tag (std::hash is neither).
std::uint64_t tag_hash(std::string_view tag) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : tag) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t state = a ^ rotl(b, 32) ^ kGolden;
    splitmix64(state);
    return splitmix64(state);
}

}  // namespace

std::uint64_t splitmix64(std::uint64_t &state) {
    std::uint64_t z = (state += kGolden);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

Rng::Rng(std::uint64_t seed) : key_(seed) {
    std::uint64_t s = seed;
    for (auto &word : state_) word = splitmix64(s);
}

Rng Rng::for_operation(std::string_view tag, std::optional<std::uint64_t> seed) {
    const std::uint64_t base = mix(kBaseSeed, tag_hash(tag));
    return Rng(seed ? mix(base, *seed + 1) : base);
}

Rng Rng::from_state(const std::array<std::uint64_t, 4> &state) {
    if (state[0] == 0 && state[1] == 0 && state[2] == 0 && state[3] == 0)
        fail(ErrorKind::IllegalArgument, "Rng: the all-zero state never changes");
    Rng out;
    out.state_ = state;
    out.key_ = state[0] ^ rotl(state[1], 16) ^ rotl(state[2], 32) ^ rotl(state[3], 48);
    return out;
}

Rng Rng::stream(std::uint64_t index) const { return Rng(mix(key_, index * kGolden + 1)); }

std::uint64_t Rng::next() {
    const std::uint64_t out = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return out;
}

double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

std::uint64_t Rng::below(std::uint64_t n) {
    if (n == 0) fail(ErrorKind::IllegalArgument, "Rng.below: the bound must be positive");
    // Reject the top sliver of the 64-bit range that does not divide evenly by n.
    const std::uint64_t limit = -n % n;  // (2^64 - n) mod n == 2^64 mod n
    while (true) {
        const std::uint64_t x = next();
        if (x >= limit) return x % n;
    }
}

bool Rng::bernoulli(double p) { return uniform() < p; }

double Rng::normal() {
    while (true) {
        const double u = 2.0 * uniform() - 1.0, v = 2.0 * uniform() - 1.0;
        const double s = u * u + v * v;
        if (s > 0.0 && s < 1.0) return u * std::sqrt(-2.0 * std::log(s) / s);
    }
}

std::vector<std::size_t> Rng::sample(std::size_t n, std::size_t k) {
    if (k > n) fail(ErrorKind::IllegalArgument, "Rng.sample: cannot draw ", k, " of ", n);
    // A partial Fisher-Yates over the identity array: held whole when a fair share of it is
    // drawn, otherwise only its swapped slots are stored, so drawing a few of many costs O(k).
    // Both give the same draws.
    std::vector<std::size_t> out(k);
    if (k >= n / 16) {
        std::vector<std::size_t> slots(n);
        std::iota(slots.begin(), slots.end(), std::size_t{0});
        for (std::size_t i = 0; i < k; ++i) {
            std::swap(slots[i], slots[i + static_cast<std::size_t>(below(n - i))]);
            out[i] = slots[i];
        }
        return out;
    }
    std::unordered_map<std::size_t, std::size_t> moved;
    auto at = [&](std::size_t i) {
        auto found = moved.find(i);
        return found == moved.end() ? i : found->second;
    };
    for (std::size_t i = 0; i < k; ++i) {
        const std::size_t j = i + static_cast<std::size_t>(below(n - i));
        out[i] = at(j);
        moved[j] = at(i);
    }
    return out;
}

}  // namespace tse

// engine/src/curation/sampling.cc
#include "tse/curation/sampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tse/core/error.h"
#include "tse/core/rng.h"

namespace tse::curation {

namespace {

// FNV-1a of the key, its kind included, so that 1 and "1" draw differently.
std::uint64_t key_salt(const Record::Key &key) {
    // The key 1 is hashed as "l1" and the key "1" as "s1".
    const std::string text = std::holds_alternative<long long>(key)
                                 ? "l" + std::to_string(std::get<long long>(key))
                                 : "s" + std::get<std::string>(key);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The unsigned type keeps bytes above 127 from being sign-extended into the upper bits of h,
    // which would make the salt depend on the platform's char.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Marks the kept ones among n anchors of one kind, by their rank within that kind.
std::vector<char> kept_ranks(std::size_t n, double share, Rng &rng) {
    // A share of -1.0 marks all ranks and returns before rng is used, so it takes no draws from
    // the stream.
    std::vector<char> kept(n, share == -1.0 ? 1 : 0);
    if (share == -1.0) return kept;
    // Rounds half up: 5 anchors at 0.5 keep 3, while 3 anchors at 0.1 keep none.
    const auto k = static_cast<std::size_t>(std::floor(share * double(n) + 0.5));
    for (std::size_t pick : rng.sample(n, std::min(k, n))) kept[pick] = 1;
    return kept;
}

}  // namespace

// NaN fails all of these comparisons, so it is rejected too.
void check_share(double share, const char *what) {
    if (share == -1.0 || (share >= 0.0 && share <= 1.0)) return;
    fail(ErrorKind::IllegalArgument, "curation: ", what, "=", share,
         " must lie in [0, 1], or be -1.0 to keep every window");
}

// Thins positives and negatives by separate shares, yet returns the survivors in their input
// order. Both draws use one stream, positives first, so swapping the two kept_ranks calls would
// change which anchors are chosen.
std::vector<Anchor> sample(const std::vector<Anchor> &anchors, double positive_share,
                           double negative_share, const Record::Key &key) {
    const auto positives = static_cast<std::size_t>(
        std::count_if(anchors.begin(), anchors.end(), [](const Anchor &a) { return a.positive; }));
    Rng rng = Rng::for_operation("curation.sample").stream(key_salt(key));
    const auto keep_positive = kept_ranks(positives, positive_share, rng);
    const auto keep_negative = kept_ranks(anchors.size() - positives, negative_share, rng);
    std::vector<Anchor> out;
    out.reserve(
        static_cast<std::size_t>(std::count(keep_positive.begin(), keep_positive.end(), 1) +
                                 std::count(keep_negative.begin(), keep_negative.end(), 1)));
    std::size_t positive = 0, negative = 0;
    // The two counters turn an anchor's place in the mixed list into its rank within its kind.
    // Only the counter of the anchor's own kind advances, kept or not.
    for (const Anchor &a : anchors)
        if (a.positive ? keep_positive[positive++] : keep_negative[negative++]) out.push_back(a);
    return out;
}

}  // namespace tse::curation

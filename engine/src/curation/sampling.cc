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
    const std::string text = std::holds_alternative<long long>(key)
                                 ? "l" + std::to_string(std::get<long long>(key))
                                 : "s" + std::get<std::string>(key);
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

void keep_share(const std::vector<std::size_t> &members, double share, Rng &rng,
                std::vector<bool> &kept) {
    if (share == -1.0) {
        for (std::size_t i : members) kept[i] = true;
        return;
    }
    const auto k = static_cast<std::size_t>(std::floor(share * double(members.size()) + 0.5));
    for (std::size_t pick : rng.sample(members.size(), std::min(k, members.size())))
        kept[members[pick]] = true;
}

}  // namespace

void check_share(double share, const char *what) {
    if (share == -1.0 || (share >= 0.0 && share <= 1.0)) return;
    fail(ErrorKind::IllegalArgument, "curation: ", what, "=", share,
         " must lie in [0, 1], or be -1.0 to keep every window");
}

std::vector<Anchor> sample(const std::vector<Anchor> &anchors, double positive_share,
                           double negative_share, const Record::Key &key) {
    std::vector<std::size_t> positives, negatives;
    for (std::size_t i = 0; i < anchors.size(); ++i)
        (anchors[i].positive ? positives : negatives).push_back(i);
    Rng rng = Rng::for_operation("curation.sample").stream(key_salt(key));
    std::vector<bool> kept(anchors.size(), false);
    keep_share(positives, positive_share, rng, kept);
    keep_share(negatives, negative_share, rng, kept);
    std::vector<Anchor> out;
    for (std::size_t i = 0; i < anchors.size(); ++i)
        if (kept[i]) out.push_back(anchors[i]);
    return out;
}

}  // namespace tse::curation

// engine/include/tse/curation/sampling.h
#pragma once

#include <vector>

#include "tse/core/value.h"
#include "tse/curation/windows.h"

namespace tse::curation {

// A share of the windows to keep: in [0, 1], or exactly -1 for all of them.
void check_share(double share, const char *what);

// Keeps round(share * n) of the n positive, and of the n negative anchors, drawn from a
// generator seeded by the key alone; a share of -1 keeps them all. The kept anchors stay in
// tick order.
std::vector<Anchor> sample(const std::vector<Anchor> &anchors, double positive_share,
                           double negative_share, const Record::Key &key);

}  // namespace tse::curation

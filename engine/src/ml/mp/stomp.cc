// engine/src/ml/mp/stomp.cc
#include <algorithm>

#include "tse/core/error.h"
#include "tse/core/workers.h"
#include "windows.h"

namespace tse::ml {

namespace mp {

// Every diagonal, dealt round-robin to one task per thread so each task gets about the same
// number of cells; the merge keeps the lowest-index tie, so the cut does not show.
Profile all_diagonals(const Windows &w, const std::vector<std::size_t> &diagonals,
                      unsigned threads) {
    const Workers workers(threads);
    const std::size_t tasks =
        std::max<std::size_t>(1, std::min<std::size_t>(workers.threads(), diagonals.size()));
    std::vector<PartialProfile> partial(tasks, PartialProfile(w.count));
    workers.for_each(tasks, [&](std::size_t t) {
        std::vector<std::size_t> mine;
        for (std::size_t d = t; d < diagonals.size(); d += tasks) mine.push_back(diagonals[d]);
        run_diagonals(w, mine, partial[t]);
    });
    for (std::size_t t = 1; t < tasks; ++t) partial[0].merge(partial[t]);
    return partial[0].finish(w.m);
}

}  // namespace mp

Profile stomp(const std::vector<double> &values, std::size_t m, unsigned threads) {
    const mp::Windows w(values, checked_window(double(m), values.size(), "MatrixProfiles.stomp"));
    std::vector<std::size_t> diagonals;
    for (std::size_t k = w.exclusion; k < w.count; ++k) diagonals.push_back(k);
    return mp::all_diagonals(w, diagonals, threads);
}

}  // namespace tse::ml

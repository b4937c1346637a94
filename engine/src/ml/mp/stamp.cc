// engine/src/ml/mp/stamp.cc
#include <cmath>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/rng.h"
#include "tse/core/workers.h"
#include "windows.h"

namespace tse::ml {

Profile stamp(const std::vector<double> &values, std::size_t m, double sampling,
              std::optional<std::uint64_t> seed, unsigned threads) {
    checked_window(double(m), values.size(), "MatrixProfiles.stamp");
    // Written as a negation so that NaN is refused as well.
    if (!(sampling > 0)) {
        fail(ErrorKind::IllegalArgument, "MatrixProfiles.stamp: sampling=", sampling,
             " must be above 0");
    }
    // A full sample is the exact profile, which the diagonals give without an FFT per row; the
    // seed plays no part then.
    if (sampling >= 1) return stomp(values, m, threads);

    const mp::Windows w(values, m);
    const mp::RowCorrelator rows(w);
    // Rounded up so that a tiny sampling still runs one row: 0.0005 of 1000 windows is 0.5, which
    // becomes 1.
    const auto count = static_cast<std::size_t>(std::ceil(sampling * double(w.count)));
    auto order = Rng::for_operation("matrix_profile.stamp", seed).sample(w.count, count);

    const Workers workers(threads);
    const auto ranges = split_evenly(order.size(), workers.threads());
    // Each task writes to its own profile, so the rows need no locking.
    std::vector<mp::PartialProfile> partial(ranges.size(), mp::PartialProfile(w.count));
    workers.for_each(ranges.size(), [&](std::size_t t) {
        for (std::size_t r = ranges[t].begin; r < ranges[t].end; ++r) {
            mp::run_row(w, rows, order[r], partial[t]);
            check_cancelled();
        }
    });
    // Merging keeps the larger correlation and, on a tie, the lower index, so the order of merging
    // does not show.
    for (std::size_t t = 1; t < partial.size(); ++t) partial[0].merge(partial[t]);
    return partial[0].finish(m);
}

}  // namespace tse::ml

// engine/src/ml/mp/scrimp.cc
#include <chrono>
#include <cmath>

#include "tse/core/cancel.h"
#include "tse/core/error.h"
#include "tse/core/rng.h"
#include "windows.h"

namespace tse::ml {

namespace {

using Clock = std::chrono::steady_clock;

// PreSCRIMP: every step-th row, then its nearest pair walked step - 1 cells along its diagonal
// in both directions.
void prescrimp(const mp::Windows &w, std::size_t step, Rng &rng, Clock::time_point deadline,
               mp::PartialProfile &out) {
    const mp::RowCorrelator rows(w);
    std::vector<std::size_t> starts;
    // With step 4 the rows are 0, 4, 8 and so on; the walks below reach up to three cells to each
    // side, so they cover the rows skipped between two starts.
    for (std::size_t i = 0; i < w.count; i += step) starts.push_back(i);
    rng.shuffle(starts);
    for (std::size_t i : starts) {
        // The deadline is read only between rows, so a row once begun is finished and everything
        // offered so far stays in `out`.
        if (Clock::now() >= deadline) return;
        mp::run_row(w, rows, i, out);
        check_cancelled();
        // The row found no valid neighbour, as for an invalid window, so there is no pair to walk
        // from.
        if (out.index[i] < 0) continue;
        const auto j = static_cast<std::size_t>(out.index[i]);
        // Kept apart from `c` because both walks must start from the same cell.
        const double c0 = w.cov(i, j);
        double c = c0;
        for (std::size_t q = 1; q < step && i + q < w.count && j + q < w.count; ++q) {
            // The update takes the indices of the cell being left, hence the q - 1.
            c = w.next_cov(c, i + q - 1, j + q - 1);
            out.offer_pair(i + q, j + q, w.rho(i + q, j + q, c));
        }
        c = c0;
        // The bounds q <= i and q <= j keep the unsigned differences below from wrapping.
        for (std::size_t q = 1; q < step && q <= i && q <= j; ++q) {
            c = w.previous_cov(c, i - q + 1, j - q + 1);
            out.offer_pair(i - q, j - q, w.rho(i - q, j - q, c));
        }
    }
}

}  // namespace

Profile scrimp_plus_plus(const std::vector<double> &values, std::size_t m, double relative_step,
                         double runtime_seconds) {
    checked_window(double(m), values.size(), "MatrixProfiles.scrimpPlusPlus");
    if (!std::isfinite(relative_step) || std::isnan(runtime_seconds)) {
        fail(ErrorKind::IllegalArgument,
             "MatrixProfiles.scrimpPlusPlus: relativeStep=", relative_step,
             " and runtime=", runtime_seconds, " must be numbers");
    }
    const mp::Windows w(values, m);
    auto rng = Rng::for_operation("matrix_profile.scrimp");
    std::vector<std::size_t> diagonals;
    // Pairs closer than the exclusion are trivial matches. Offsets k >= 0 are enough, as each cell
    // is offered to both of its windows.
    for (std::size_t k = w.exclusion; k < w.count; ++k) diagonals.push_back(k);
    rng.shuffle(diagonals);
    // Without a budget every diagonal runs: the order cannot change the exact answer, so the
    // approximation PreSCRIMP would give is not needed.
    if (runtime_seconds <= 0) return mp::all_diagonals(w, diagonals, 0);

    // The cap keeps the cast to clock ticks from overflowing, so an infinite runtime is accepted
    // too.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(runtime_seconds, 1e9)));
    mp::PartialProfile out(w.count);
    // At m = 50 a relative step of 0.25 gives 12.5, floored to 12. Zero or negative steps become
    // 1, since a step of 0 would never leave the row loop.
    const auto step = static_cast<std::size_t>(
        std::max(1.0, std::floor(std::min(relative_step * double(m), double(w.count)))));
    prescrimp(w, step, rng, deadline, out);
    for (std::size_t k : diagonals) {
        if (Clock::now() >= deadline) break;
        // Blocks start at the same multiples of kBlock as in run_diagonals, so a cell gets the
        // same value on either path.
        for (std::size_t b = 0; b < w.count - k; b += mp::kBlock)
            mp::run_diagonal_block(w, k, b, std::min(b + mp::kBlock, w.count - k), out);
        check_cancelled();
    }
    return out.finish(m);
}

}  // namespace tse::ml

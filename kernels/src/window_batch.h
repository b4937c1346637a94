// kernels/src/window_batch.h
// The window feature batch over many windows: columns one after another, windows split over
// threads in blocks, Ctrl-C answered between blocks, and the values left to the per-call
// function gathered in table order.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kernel_error.h"
#include "window_features.h"

namespace tse_kernels {

// Asked by the batch whether to stop: `poll` throws to abort it (the binding checks the
// interpreter's signals). It runs on the calling thread only, at the start and then between
// blocks of windows once `every` has passed since the last time.
struct Interruption {
    std::function<void()> poll;
    std::chrono::milliseconds every{100};
};

// A value the batch leaves to the per-call function (NaN in the table): the feature at
// position `feature` of the plan, for column `column` of window `window`.
struct DeferredCell {
    std::size_t window, column, feature;
    bool operator<(const DeferredCell &o) const {
        return window != o.window   ? window < o.window
               : column != o.column ? column < o.column
                                    : feature < o.feature;
    }
};

// The feature table of `windows` (n_windows x length x columns, C order): one row per window,
// columns one after another, `plan` per column. `out` holds n_windows * row_width values.
// Returns the deferred cells in table order. The calling thread works too and polls
// `interruption`; when the poll throws, the other threads stop after their current block and
// the exception reaches the caller.
inline std::vector<DeferredCell> compute_window_features(const double *windows,
                                                         std::size_t n_windows, std::size_t length,
                                                         std::size_t columns,
                                                         const std::vector<WindowFeature> &plan,
                                                         unsigned n_threads, double *out,
                                                         const Interruption &interruption = {}) {
    if (length < kMinWindowLength)
        throw KernelError("window_features: windows need at least " +
                          std::to_string(kMinWindowLength) + " rows, got " +
                          std::to_string(length));
    // nothing to compute, and the block size below divides by the values of a window
    if (n_windows == 0 || columns == 0) return {};
    // sorting and the frequency count need an order on the values: NaN has none
    const std::size_t n_values = n_windows * length * columns;
    for (std::size_t i = 0; i < n_values; ++i)
        if (!std::isfinite(windows[i]))
            throw KernelError("window_features: windows must be finite, got " +
                              std::to_string(windows[i]) + " at flat position " +
                              std::to_string(i));
    using Clock = std::chrono::steady_clock;
    if (interruption.poll) interruption.poll();
    Clock::time_point last_poll = Clock::now();

    const std::size_t width = row_width(plan, length, columns);
    const std::size_t threads =
        std::max<std::size_t>(1, std::min<std::size_t>(n_threads, n_windows));
    // at most about 2^16 values per block, so that a poll is never far away, and at least eight
    // blocks per thread, so that threads finishing early find work
    const std::size_t block = std::max<std::size_t>(
        1, std::min((std::size_t{1} << 16) / (length * columns), n_windows / (8 * threads)));
    std::atomic<std::size_t> next_block{0};
    std::atomic<bool> stop{false};
    std::vector<std::vector<DeferredCell>> deferred_by_thread(threads);
    // Computes the next free block; false when none is left or the batch is stopped.
    auto run_block = [&](ColumnFeatures &features, std::vector<double> &column,
                         std::vector<DeferredCell> &cells) {
        if (stop.load(std::memory_order_relaxed)) return false;
        const std::size_t begin = next_block.fetch_add(1) * block;
        if (begin >= n_windows) return false;
        std::vector<std::size_t> positions;
        for (std::size_t w = begin; w < std::min(n_windows, begin + block); ++w) {
            const double *window = windows + w * length * columns;
            double *row = out + w * width;
            for (std::size_t c = 0; c < columns; ++c) {
                for (std::size_t s = 0; s < length; ++s) column[s] = window[s * columns + c];
                positions.clear();
                row = features.compute(plan, column.data(), row, positions);
                for (std::size_t p : positions) cells.push_back({w, c, p});
            }
        }
        return true;
    };
    // A helper's failure stops the batch and reaches the caller; none may end the process.
    std::vector<std::exception_ptr> failures(threads);
    auto work = [&](std::size_t t) {
        try {
            ColumnFeatures features(length);
            std::vector<double> column(length);
            while (run_block(features, column, deferred_by_thread[t])) {
            }
        } catch (...) {
            failures[t] = std::current_exception();
            stop = true;
        }
    };
    std::vector<std::thread> workers;
    auto finish = [&] {
        for (auto &worker : workers) worker.join();
    };
    try {
        workers.reserve(threads - 1);
        for (std::size_t t = 1; t < threads; ++t) {
            try {
                workers.emplace_back(work, t);
            } catch (const std::system_error &) {
                break;  // no more threads to be had: the ones running share the blocks
            }
        }
        ColumnFeatures features(length);
        std::vector<double> column(length);
        while (run_block(features, column, deferred_by_thread[0])) {
            if (interruption.poll && Clock::now() - last_poll >= interruption.every) {
                interruption.poll();
                last_poll = Clock::now();
            }
        }
    } catch (...) {
        stop = true;
        finish();
        throw;
    }
    finish();
    for (const auto &failure : failures)
        if (failure) std::rethrow_exception(failure);
    std::vector<DeferredCell> deferred;
    for (const auto &cells : deferred_by_thread)
        deferred.insert(deferred.end(), cells.begin(), cells.end());
    std::sort(deferred.begin(), deferred.end());
    return deferred;
}

}  // namespace tse_kernels

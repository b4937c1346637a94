"""compute_prediction_accuracy against the brute-force NaN-padded reference.

The reference builds the padded forecast table of every series and takes
its column means with np.nanmean, then scores with the same metrics; it is
run only on sizes whose table fits in memory. Peak memory of our version
is measured with tracemalloc on a hold-out of 100,000 rows and ph 24.
"""

import tracemalloc
import warnings

import numpy as np
from _harness import report, timed

from tessan_ts_libs.utils.score import compute_prediction_accuracy, prepare_ground_truth
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils


def _padded_means(column, ph):
    rows = column.reshape(-1, ph)
    k = len(rows)
    table = np.full((k, k - 1 + ph), np.nan)
    for i, row in enumerate(rows):
        table[i, i : i + ph] = row
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return np.nanmean(table, axis=0).reshape(-1, 1)


def reference(y, y_pred, ph, ppy):
    results = []
    for i in range(y.shape[1]):
        truth, pred = y[:, [i]], y_pred[:, [i]]
        if ppy == "original":
            truth = prepare_ground_truth(truth, 1, ph).reshape(-1, 1)
            averaged = _padded_means(pred, 1)
        else:
            averaged = _padded_means(pred, ph)
        results.append(ZephcastUtils.compute_metrics(truth, averaged) + (averaged,))
    return results


def make_case(n, ph, n_series, seed=0):
    rng = np.random.default_rng(seed)
    y = rng.normal(size=(n, n_series)).cumsum(axis=0)
    windows = np.lib.stride_tricks.sliding_window_view(y, ph, axis=0)  # (K, series, ph)
    stack = windows.transpose(0, 2, 1).reshape(-1, n_series)
    return y, stack + rng.normal(scale=0.5, size=stack.shape)


def compare(n, ph, n_series, ppy):
    y, stack = make_case(n, ph, n_series)
    ours, ours_time = timed(lambda: compute_prediction_accuracy(y, stack, ph, ppy=ppy), 3)
    ref, ref_time = timed(lambda: reference(y, stack, ph, ppy))
    ours_avg = ours[4].reshape(-1, n_series)
    worst = max(np.nanmax(np.abs(ours_avg[:, i] - r[4].ravel())) for i, r in enumerate(ref))
    print(
        f"{ppy:>8}  n={n:>5} ph={ph:>2} series={n_series}  ours {ours_time * 1e3:8.2f} ms  "
        f"reference {ref_time * 1e3:9.2f} ms  speed-up x{ref_time / ours_time:8.1f}  "
        f"max |diff| {worst:.1e}"
    )
    return ref_time / ours_time


def peak_memory(n, ph, ppy):
    y, stack = make_case(n, ph, 1)
    tracemalloc.start()
    _, elapsed = timed(lambda: compute_prediction_accuracy(y, stack, ph, ppy=ppy))
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    k = n - ph + 1
    width = k - 1 + ph if ppy == "average" else k * ph
    rows = k if ppy == "average" else k * ph
    print(
        f"{ppy:>8}  n={n} ph={ph}: peak {peak / 2**20:7.1f} MiB in {elapsed:.2f} s "
        f"(input stack {stack.nbytes / 2**20:.1f} MiB; the padded table would need "
        f"{rows * width * 8 / 2**30:,.0f} GiB)"
    )


def main():
    print("== against the NaN-padded reference (same answers, one run)")
    speed_ups = [
        compare(n, ph, n_series, "average") for n, ph, n_series in [(500, 12, 2), (2000, 24, 1), (4000, 24, 2)]
    ]
    speed_ups += [compare(n, ph, n_series, "original") for n, ph, n_series in [(200, 6, 2), (400, 8, 1)]]
    print("== peak memory, hold-out of 100,000 rows")
    for ppy in ("average", "original"):
        peak_memory(100_000, 24, ppy)
    report("compute_prediction_accuracy, smallest speed-up over the padded reference", min(speed_ups), 1)


if __name__ == "__main__":
    main()

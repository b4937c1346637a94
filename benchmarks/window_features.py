"""Window feature extraction: the C++ batch path against the per-window path, and flattening.

`TimeSeriesFeatureUnion` and `SummaryStatistics` summarise a 3-column series cut into 10,000
windows of 24 rows. The batch path computes the whole table; the per-window path (a pandas
frame and one call per feature for every window) is timed on the first windows only, since it
needs minutes for all of them, and its rows are checked against the batch's. Both run on one
worker, so the ratio compares the work itself; the batch is also timed on four threads. Then
`Flatten`, `NormalizedFlatten` and `DifferenceFlatten` transform 1,000,000 rows. Last,
`AdvancedSummaryStatistics` runs on 1,000,000 rows of float32 and of bool next to the float64
table of the same values.
Run: scripts/python benchmarks/window_features.py
"""

import numpy as np
from _harness import report, timed

from tessan_ts_libs.ombrel.transformers.preprocessing import _feature_batch, lumbrix

WINDOWS, LOOKBACK, COLUMNS = 10_000, 24, 3
PER_WINDOW_SAMPLE = {"TimeSeriesFeatureUnion": 300, "SummaryStatistics": 1_000}
FLAT_ROWS = 1_000_000
TARGET = 50.0
TYPED_ROWS, TYPED_TARGET = 1_000_000, 1.5


def per_window_table(transformer, X):
    kernels, _feature_batch._kernels = _feature_batch._kernels, None
    try:
        return timed(lambda: transformer.transform(X)[0])
    finally:
        _feature_batch._kernels = kernels


def compare(cls, X):
    batch = cls(list(range(COLUMNS)), [0], LOOKBACK, 1, n_jobs=1).fit(X)
    table, batch_time = timed(lambda: batch.transform(X)[0], 3)
    threaded = cls(list(range(COLUMNS)), [0], LOOKBACK, 1, n_jobs=4).fit(X)
    threaded_table, threaded_time = timed(lambda: threaded.transform(X)[0], 3)
    sample = PER_WINDOW_SAMPLE[cls.__name__]
    X_sample = X[: sample + LOOKBACK]
    reference = cls(list(range(COLUMNS)), [0], LOOKBACK, 1, n_jobs=1).fit(X_sample)
    reference_table, reference_time = per_window_table(reference, X_sample)
    # values that are rounding noise around zero (Fourier bins, flat slopes) differ at 1e-16
    noise = 1e-12 * LOOKBACK * np.abs(X).max()
    equal = np.allclose(table[:sample], reference_table, rtol=1e-12, atol=noise) and np.array_equal(
        table, threaded_table
    )
    batch_rate = WINDOWS / batch_time
    reference_rate = sample / reference_time
    ratio = batch_rate / reference_rate
    print(
        f"{cls.__name__:<24} batch {batch_rate:>12,.0f} windows/s ({batch_time * 1e3:7.1f} ms, "
        f"4 threads {threaded_time * 1e3:6.1f} ms)  per-window {reference_rate:>8,.0f} windows/s "
        f"({sample} windows)  equal {equal}"
    )
    report(f"{cls.__name__} batch speed-up over the per-window path", ratio, TARGET)


def main():
    rng = np.random.default_rng(0)
    X = rng.normal(size=(WINDOWS + LOOKBACK, COLUMNS)).cumsum(axis=0)
    print(f"{WINDOWS} windows of {LOOKBACK} rows x {COLUMNS} columns, one worker unless stated")
    for cls in (lumbrix.TimeSeriesFeatureUnion, lumbrix.SummaryStatistics):
        compare(cls, X)

    flat = rng.normal(size=(FLAT_ROWS, COLUMNS))
    print(f"\nflattening {FLAT_ROWS:,} rows x {COLUMNS} columns, lookback {LOOKBACK}, horizon 1")
    columns = list(range(COLUMNS))
    for cls in (lumbrix.Flatten, lumbrix.NormalizedFlatten, lumbrix.DifferenceFlatten):
        t = cls(columns, columns, LOOKBACK, 1).fit(flat)
        (rows, _), elapsed = timed(lambda t=t: t.transform(flat), 2)
        print(f"{cls.__name__:<24} {elapsed * 1e3:8.0f} ms  output {rows.shape}")
    element_types(rng)


def element_types(rng):
    """float32 and bool tables cost what the float64 table of their values costs."""
    print(f"\nAdvancedSummaryStatistics on {TYPED_ROWS:,} rows x 1 column, lookback {LOOKBACK}")
    values = rng.normal(size=(TYPED_ROWS, 1))
    for name, table in (("float32", values.astype(np.float32)), ("bool", values > 0)):
        t = lumbrix.AdvancedSummaryStatistics([0], [0], LOOKBACK, 1, n_jobs=1).fit(table)
        result, typed = timed(lambda t=t, table=table: t.transform(table)[0], 2)
        wide = table.astype(np.float64)
        expected, plain = timed(lambda t=t, wide=wide: t.transform(wide)[0], 2)
        print(f"{name:<8} {typed:7.2f} s  float64 {plain:7.2f} s  equal {np.array_equal(result, expected)}")
        report(f"AdvancedSummaryStatistics on {name} (time / float64 time)", typed / plain, TYPED_TARGET, at_most=True)


if __name__ == "__main__":
    main()

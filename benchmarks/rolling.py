"""Rolling reductions through the engine against pandas' rolling, on 1,000,000 points.

The engine's road: a stream of the series cut by ``segment(window, step)``, and each polled
segment series reduced with ``transform(reducer)``; the time runs from building the stream to
the values in one NumPy array. The peer is pandas' rolling with the same statistic over the
same windows, whose values must equal the engine's (and sampled windows NumPy's):

- sliding windows ``segment(100, 1)``: average and standard deviation against
  ``rolling(100)``, target at most 2 times pandas' time;
- tumbling windows ``segment(100, 100)``: average and max against ``rolling(100, step=100)``
  (which computes only those windows), target at most 1 times pandas' time.

Each figure is the best of five runs per side, taken in turns; pandas' version is printed beside
its figure (the project pins 1.5.3; later versions time differently).

A second table times sliding standard deviations (of a wandering level) and sums (of zero-mean
noise) over 200,000 points with windows of 5,000 and 10,000 on the same values times 1, 1e-150,
1e160 and 1e305, where squares or sums of plain doubles underflow or overflow: target at most 2
times the time at scale 1, each the best of three runs with the scales taken in turns. The
answers must be the ones at scale 1 times the scale, up to what rounding the scaled values
moves them.
"""

import os
from functools import partial

import numpy as np
import pandas as pd
from _harness import report, timed

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet
from tessan_ts_libs.deps.chronel.functions import reducers

N = 1_000_000
WINDOW = 100
REPEATS = 5

SCALED_N = 200_000
SCALED_WINDOWS = (5_000, 10_000)
SCALES = (1.0, 1e-150, 1e160, 1e305)
SCALED_REPEATS = 3
# (name, reducer, values): the deviation of a wandering level; the sum of zero-mean noise, whose
# window sums stay finite at 1e305.
SCALED_REDUCERS = [
    ("standard deviation", reducers.standard_deviation, lambda rng: 1000.0 + np.cumsum(rng.normal(size=SCALED_N))),
    ("sum", reducers.sum, lambda rng: rng.normal(size=SCALED_N)),
]

CASES = [
    # (name, step, reducer, pandas statistic, target); the step is also pandas' step
    ("sliding segment(100, 1) average", 1, reducers.average, "mean", 2.0),
    ("sliding segment(100, 1) standard deviation", 1, reducers.standard_deviation, "std", 2.0),
    ("tumbling segment(100, 100) average", WINDOW, reducers.average, "mean", 1.0),
    ("tumbling segment(100, 100) max", WINDOW, reducers.max, "max", 1.0),
]


def engine_rolling(tsc, series, step, reducer, window=WINDOW):
    reduce = reducer()
    batches = Rivolet(tsc, series.toStream()).segment(window, step)
    return np.concatenate([batch.transform(reduce).to_numpy()[1] for batch in batches])


def in_turns(runs, repeats=REPEATS):
    """(best seconds, what it gave last) of every run, the runs taken in turns.

    In turns, no run takes the warm-up or a busy spell of the machine alone.
    """
    best, results = [float("inf")] * len(runs), [None] * len(runs)
    for _ in range(repeats):
        for i, run in enumerate(runs):
            results[i], seconds = timed(run)
            best[i] = min(best[i], seconds)
    return list(zip(best, results))


def engine_series(tsc, values):
    return tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries.list(_engine.java_list(values.tolist()))


def at_scales(tsc, rng):
    """Times sliding reductions of the same values at every scale; the verdicts, scale against 1."""
    print(f"\n{SCALED_N:,} points, sliding windows at scales {', '.join(f'{s:g}' for s in SCALES)}")
    verdicts = []
    for name, reducer, make_values in SCALED_REDUCERS:
        values = make_values(rng)
        for window in SCALED_WINDOWS:
            runs = [
                partial(engine_rolling, tsc, engine_series(tsc, values * scale), 1, reducer, window) for scale in SCALES
            ]
            timings = in_turns(runs, SCALED_REPEATS)
            seconds_at_one, at_one = timings[0]
            for scale, (seconds, got) in zip(SCALES, timings):
                # Each scaled value rounds by at most an ulp: a sum that cancels moves by that much
                # of its window's magnitude.
                atol = 1e-15 * window * np.abs(values).max()
                np.testing.assert_allclose(got / scale, at_one, rtol=1e-12, atol=atol)
                ratio = seconds / seconds_at_one
                print(f"{name:18s} window {window:6,} scale {scale:<6g} engine {seconds:8.4f} s   ratio {ratio:6.2f}")
                if scale != 1.0:
                    verdicts.append((f"{name} window {window} scale {scale:g} / scale 1", ratio, 2.0))
    return verdicts


def main():
    tsc = get_or_create()
    rng = np.random.default_rng(7)
    values = 1000.0 + np.cumsum(rng.normal(size=N))
    series = engine_series(tsc, values)
    # pandas' windows with a step end at multiples of it: one value in front makes them end
    # where the engine's tumbling windows do.
    frames = {1: pd.Series(values), WINDOW: pd.Series(np.concatenate([[np.nan], values]))}
    print(f"{N:,} points, windows of {WINDOW}; load average {os.getloadavg()[0]:.1f} " f"on {os.cpu_count()} cores")
    verdicts = []
    for name, step, reducer, statistic, target in CASES:
        (engine_s, got), (peer_s, expected) = in_turns(
            [
                partial(engine_rolling, tsc, series, step, reducer),
                lambda step=step, statistic=statistic: getattr(
                    frames[step].rolling(WINDOW, step=step), statistic
                )().to_numpy(),
            ]
        )
        expected = expected[WINDOW - 1 :] if step == 1 else expected[1:]
        assert len(got) == len(expected), (len(got), len(expected))
        # pandas' online rolling variance drifts by about 1e-8; sampled windows reduced by
        # NumPy from scratch hold the engine to 1e-12.
        np.testing.assert_allclose(got, expected, rtol=1e-6)
        sample = np.arange(0, len(got), 997)
        exact = [
            getattr(np, {"mean": "mean", "std": "std", "max": "max"}[statistic])(
                values[i * step : i * step + WINDOW], **({"ddof": 1} if statistic == "std" else {})
            )
            for i in sample
        ]
        np.testing.assert_allclose(got[sample], exact, rtol=1e-12)
        ratio = engine_s / peer_s
        print(f"{name:46s} engine {engine_s:8.4f} s   pandas {pd.__version__} {peer_s:8.4f} s   ratio {ratio:6.2f}")
        verdicts.append((f"{name} engine / pandas {pd.__version__}", ratio, target))
    verdicts += at_scales(tsc, rng)
    for name, ratio, target in verdicts:
        report(name, ratio, target, at_most=True)


if __name__ == "__main__":
    main()

"""Rolling reductions through the engine against pandas' rolling, on 1,000,000 points.

The engine's road: a stream of the series cut by ``segment(window, step)``, and each polled
segment series reduced with ``transform(reducer)``; the time runs from building the stream to
the values in one NumPy array. The peer is pandas' rolling with the same statistic over the
same windows, whose values must equal the engine's (and sampled windows NumPy's):

- sliding windows ``segment(100, 1)``: average and standard deviation against
  ``rolling(100)``, target at most 2 times pandas' time;
- tumbling windows ``segment(100, 100)``: average and max against ``rolling(100, step=100)``
  (which computes only those windows), target at most 1 times pandas' time.

Each figure is the best of five runs per side, taken in turns.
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

CASES = [
    # (name, step, reducer, pandas statistic, target); the step is also pandas' step
    ("sliding segment(100, 1) average", 1, reducers.average, "mean", 2.0),
    ("sliding segment(100, 1) standard deviation", 1, reducers.standard_deviation, "std", 2.0),
    ("tumbling segment(100, 100) average", WINDOW, reducers.average, "mean", 1.0),
    ("tumbling segment(100, 100) max", WINDOW, reducers.max, "max", 1.0),
]


def engine_rolling(tsc, series, step, reducer):
    reduce = reducer()
    batches = Rivolet(tsc, series.toStream()).segment(WINDOW, step)
    return np.concatenate([batch.transform(reduce).to_numpy()[1] for batch in batches])


def in_turns(engine, peer):
    """The best times of `engine()` and `peer()`, run in turns, and what each gave last."""
    engine_s = peer_s = float("inf")
    for _ in range(REPEATS):
        engine_result, seconds = timed(engine)
        engine_s = min(engine_s, seconds)
        peer_result, seconds = timed(peer)
        peer_s = min(peer_s, seconds)
    return engine_s, engine_result, peer_s, peer_result


def main():
    tsc = get_or_create()
    rng = np.random.default_rng(7)
    values = 1000.0 + np.cumsum(rng.normal(size=N))
    series = tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries.list(_engine.java_list(values.tolist()))
    # pandas' windows with a step end at multiples of it: one value in front makes them end
    # where the engine's tumbling windows do.
    frames = {1: pd.Series(values), WINDOW: pd.Series(np.concatenate([[np.nan], values]))}
    print(f"{N:,} points, windows of {WINDOW}; load average {os.getloadavg()[0]:.1f} " f"on {os.cpu_count()} cores")
    verdicts = []
    for name, step, reducer, statistic, target in CASES:
        engine_s, got, peer_s, expected = in_turns(
            partial(engine_rolling, tsc, series, step, reducer),
            lambda step=step, statistic=statistic: getattr(
                frames[step].rolling(WINDOW, step=step), statistic
            )().to_numpy(),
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
        print(f"{name:46s} engine {engine_s:8.4f} s   pandas {peer_s:8.4f} s   ratio {ratio:6.2f}")
        verdicts.append((f"{name} engine / pandas", ratio, target))
    for name, ratio, target in verdicts:
        report(name, ratio, target, at_most=True)


if __name__ == "__main__":
    main()

"""Rolling reductions through the engine against pandas' rolling, on 1,000,000 points.

The engine's road: a stream of the series cut by ``segment(window, step)``, and each polled
segment series reduced with ``transform(reducer)``; the time runs from building the stream to
the values in one NumPy array. The peer is pandas' rolling with the same statistic over the
same windows, whose values must equal the engine's (and sampled windows NumPy's):

- sliding windows ``segment(100, 1)``: average and standard deviation against
  ``rolling(100)``, target at most 2 times pandas' time;
- tumbling windows ``segment(100, 100)``: average, sum and max against ``rolling(100, step=100)``
  (which computes only those windows), target at most 1 times pandas' time. NumPy's
  ``reshape(-1, 100)`` reduced along its rows, which reads each value once and keeps no state, is
  timed in the same turns and printed beside them as the floor.

Each figure is the best of five runs per side, taken in turns; the verdicts name the pandas they
are judged against (the project pins 1.5.3; later versions time differently, 2.x faster at
tumbling windows).

A second table times sliding standard deviations (of a wandering level) and sums (of zero-mean
noise) over 200,000 points with windows of 5,000 and 10,000 on the same values times 1, 1e-150,
1e160 and 1e305, where squares or sums of plain doubles underflow or overflow: target at most 2
times the time at scale 1, each the best of three runs with the scales taken in turns. The
answers must be the ones at scale 1 times the scale, up to what rounding the scaled values
moves them.

A third table times sliding sums, averages and standard deviations over 200,000 points with
windows of 10,000 holding an infinity (or a NaN) every 2,500 values, against the same values
without them: target at most 2 times, each the best of three runs taken in turns.

``--tumbling`` times only the tumbling windows, which every engine version reduces, to set one
version's figures beside another's on the same CPU (``taskset -c N``).
"""

import argparse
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

SPECIAL_N, SPECIAL_WINDOW, SPECIAL_EVERY = 200_000, 10_000, 2_500
# (name, reducer, its answer with an infinity in the window, NumPy's over the present values)
SPECIAL_REDUCERS = [
    ("sum", reducers.sum, np.inf, np.nansum),
    ("average", reducers.average, np.inf, np.nanmean),
    ("standard deviation", reducers.standard_deviation, np.nan, partial(np.nanstd, ddof=1)),
]

CASES = [
    # (name, step, reducer, pandas statistic, target); the step is also pandas' step
    ("sliding segment(100, 1) average", 1, reducers.average, "mean", 2.0),
    ("sliding segment(100, 1) standard deviation", 1, reducers.standard_deviation, "std", 2.0),
    ("tumbling segment(100, 100) average", WINDOW, reducers.average, "mean", 1.0),
    ("tumbling segment(100, 100) sum", WINDOW, reducers.sum, "sum", 1.0),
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


def with_specials(tsc, rng):
    """Times sliding reductions whose windows hold an infinity or a NaN; the verdicts, against none."""
    print(
        f"\n{SPECIAL_N:,} points, sliding windows of {SPECIAL_WINDOW:,} with an infinity or a NaN "
        f"every {SPECIAL_EVERY:,} values"
    )
    values = rng.normal(size=SPECIAL_N)
    specials = {"none": values}
    for name, special in (("NaN", np.nan), ("inf", np.inf)):
        specials[name] = values.copy()
        specials[name][::SPECIAL_EVERY] = special
    verdicts = []
    for name, reducer, with_infinity, present in SPECIAL_REDUCERS:
        runs = [
            partial(engine_rolling, tsc, engine_series(tsc, v), 1, reducer, SPECIAL_WINDOW) for v in specials.values()
        ]
        timings = dict(zip(specials, in_turns(runs, SCALED_REPEATS)))
        # Every window holds an infinity, or NaN left out of its sums.
        np.testing.assert_array_equal(timings["inf"][1], np.full(SPECIAL_N - SPECIAL_WINDOW + 1, with_infinity))
        sample = np.arange(0, SPECIAL_N - SPECIAL_WINDOW + 1, 997)
        exact = [present(specials["NaN"][i : i + SPECIAL_WINDOW]) for i in sample]
        np.testing.assert_allclose(timings["NaN"][1][sample], exact, rtol=1e-9, atol=1e-12)
        seconds_without = timings["none"][0]
        for special, (seconds, _) in timings.items():
            ratio = seconds / seconds_without
            print(f"{name:18s} {special:4s} engine {seconds:8.4f} s   ratio {ratio:6.2f}")
            if special != "none":
                verdicts.append((f"{name} window {SPECIAL_WINDOW} with {special} / without", ratio, 2.0))
    return verdicts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tumbling", action="store_true", help="time only the tumbling windows")
    tumbling_only = parser.parse_args().tumbling
    tsc = get_or_create()
    rng = np.random.default_rng(7)
    values = 1000.0 + np.cumsum(rng.normal(size=N))
    series = engine_series(tsc, values)
    # pandas' windows with a step end at multiples of it: one value in front makes them end
    # where the engine's tumbling windows do.
    frames = {1: pd.Series(values), WINDOW: pd.Series(np.concatenate([[np.nan], values]))}
    rows = values.reshape(-1, WINDOW)
    print(f"{N:,} points, windows of {WINDOW}; load average {os.getloadavg()[0]:.1f} " f"on {os.cpu_count()} cores")
    verdicts = []
    for name, step, reducer, statistic, target in CASES:
        if tumbling_only and step != WINDOW:
            continue
        runs = [
            partial(engine_rolling, tsc, series, step, reducer),
            lambda step=step, statistic=statistic: getattr(
                frames[step].rolling(WINDOW, step=step), statistic
            )().to_numpy(),
        ]
        if step == WINDOW:
            runs.append(lambda statistic=statistic: getattr(rows, statistic)(axis=1))
        (engine_s, got), (peer_s, expected), *floor = in_turns(runs)
        expected = expected[WINDOW - 1 :] if step == 1 else expected[1:]
        assert len(got) == len(expected), (len(got), len(expected))
        # pandas' online rolling variance drifts by about 1e-8; sampled windows reduced by
        # NumPy from scratch hold the engine to 1e-12.
        np.testing.assert_allclose(got, expected, rtol=1e-6)
        sample = np.arange(0, len(got), 997)
        exact = [
            getattr(np, statistic)(values[i * step : i * step + WINDOW], **({"ddof": 1} if statistic == "std" else {}))
            for i in sample
        ]
        np.testing.assert_allclose(got[sample], exact, rtol=1e-12)
        ratio = engine_s / peer_s
        line = f"{name:46s} engine {engine_s:8.4f} s   pandas {pd.__version__} {peer_s:8.4f} s   ratio {ratio:6.2f}"
        if floor:
            ((floor_s, floor_got),) = floor
            np.testing.assert_allclose(got, floor_got, rtol=1e-12)
            line += f"   numpy reshape floor {floor_s:8.4f} s   engine / floor {engine_s / floor_s:6.2f}"
        print(line)
        verdicts.append((f"{name} engine / pandas {pd.__version__}", ratio, target))
    if not tumbling_only:
        verdicts += at_scales(tsc, rng)
        verdicts += with_specials(tsc, rng)
    for name, ratio, target in verdicts:
        report(name, ratio, target, at_most=True)


if __name__ == "__main__":
    main()

"""Segment streams reduced by sum, average, min, max, standard deviation and count give what
pandas' rolling windows (windows by count) and NumPy over tick masks (windows by time) give,
with missing values, an all-missing run, ties and gaps in ticks, for one series and per key."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.exceptions import EndOfStream
from tessan_ts_libs.deps.chronel.functions import reducers

N = 90
VALUES = 50.0 + 10.0 * np.sin(0.37 * np.arange(N)) + np.cos(1.7 * np.arange(N))
VALUES[[3, 10, 11, 40]] = np.nan
VALUES[60:72] = np.nan  # longer than the windows: some hold no value at all
TICKS = [i // 2 + 7 * (i // 15) for i in range(N)]  # pairs of equal ticks and a gap every 15

# (reducer, pandas' rolling statistic, NumPy over the present values, the fewest present values
# that give a number rather than NaN)
REDUCERS = [
    (reducers.sum, "sum", np.sum, 1),
    (reducers.average, "mean", np.mean, 1),
    (reducers.min, "min", np.min, 1),
    (reducers.max, "max", np.max, 1),
    (reducers.standard_deviation, "std", lambda v: np.std(v, ddof=1), 2),
    (reducers.count, "count", None, 0),
]


def _polls(stream):
    while True:
        try:
            yield stream.poll(1)
        except EndOfStream:
            return


def _reduced(series, reducer):
    ticks, values = series.transform(reducer).to_numpy()
    return list(ticks), list(values)


def _reference(f, least, v):
    if f is None:
        return float(len(v))  # a count counts missing values too
    present = v[~np.isnan(v)]
    return float(f(present)) if len(present) >= least else np.nan


def _rolling(statistic, window, step):
    s = pd.Series(VALUES)
    if statistic == "count":
        rolled = pd.Series(float(window), index=s.index)
    else:
        rolled = getattr(s.rolling(window, min_periods=1), statistic)()
    starts = range(0, N - window + 1, step)
    return [TICKS[i] for i in starts], [rolled[i + window - 1] for i in starts]


def _by_time(f, least, window, step):
    ticks, out = np.asarray(TICKS), ([], [])
    for b in range(TICKS[0], TICKS[-1] + 1, step):
        inside = VALUES[(ticks >= b) & (ticks < b + window)]
        if len(inside):
            out[0].append(b)
            out[1].append(_reference(f, least, inside))
    return out


def _assert_same(got, expected):
    assert got[0] == expected[0]
    np.testing.assert_allclose(np.asarray(got[1], float), np.asarray(expected[1], float), rtol=1e-12, atol=1e-12)


@pytest.mark.parametrize("make, statistic, f, least", REDUCERS, ids=[r[1] for r in REDUCERS])
@pytest.mark.parametrize("window, step", [(1, 1), (5, 1), (5, 5), (4, 7), (20, 3)])
def test_count_windows_reduce_like_pandas_rolling(stream_of, per_poll, make, statistic, f, least, window, step):
    reducer = make()
    got = ([], [])
    for batch in _polls(stream_of(list(zip(TICKS, VALUES.tolist())), per_poll).segment(window, step)):
        ticks, values = _reduced(batch, reducer)
        got[0].extend(ticks)
        got[1].extend(values)
    _assert_same(got, _rolling(statistic, window, step))


@pytest.mark.parametrize("make, statistic, f, least", REDUCERS, ids=[r[1] for r in REDUCERS])
@pytest.mark.parametrize("window, step", [(3, 1), (6, 4), (2, 9)])
def test_time_windows_reduce_like_numpy_over_tick_masks(
    keyed_stream_of, per_poll, make, statistic, f, least, window, step
):
    reducer = make()
    # Key "b" holds the same observations: each key is reduced on its own windows.
    triples = [(k, t, v) for t, v in zip(TICKS, VALUES.tolist()) for k in ("a", "b")]
    got = {"a": ([], []), "b": ([], [])}
    for batch in _polls(keyed_stream_of(triples, per_poll).segment_by_time(window, step)):
        for key in batch.keys():
            ticks, values = _reduced(batch[key], reducer)
            got[key][0].extend(ticks)
            got[key][1].extend(values)
    expected = _by_time(f, least, window, step)
    for key in ("a", "b"):
        _assert_same(got[key], expected)

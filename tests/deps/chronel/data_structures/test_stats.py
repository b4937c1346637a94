"""Series statistics through the real engine, against pandas and numpy."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.Stats import Stats
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale


@pytest.fixture
def factory():
    return Kronvale.Factory(get_or_create())


def _expected_top(values):
    # value_counts breaks ties arbitrarily; the engine gives the value seen first.
    counts = pd.Series(values).value_counts(dropna=False, sort=False)
    best = counts.max()
    firsts = {}
    for i, v in enumerate(values):
        key = "nan" if v != v else v
        firsts.setdefault(key, i)
    tied = [("nan" if v != v else v) for v, c in counts.items() if c == best]
    return min(tied, key=firsts.__getitem__), best, len(counts)


@pytest.mark.parametrize("seed", [0, 1, 2])
def test_describe_agrees_with_pandas_and_numpy(factory, seed):
    rng = np.random.default_rng(seed)
    values = rng.integers(0, 6, 200).astype(float)
    values[rng.random(200) < 0.1] = np.nan
    ticks = np.sort(rng.integers(0, 1000, 200))
    stats = factory.df(pd.DataFrame({"t": ticks, "v": values}), "t", "v").describe()
    top, frequency, unique = _expected_top(values.tolist())
    assert ("nan" if stats.top != stats.top else stats.top) == top
    assert (stats.frequency, stats.unique, stats.count) == (frequency, unique, 200)
    gaps = np.diff(ticks)
    assert stats.min_inter_arrival_time == gaps.min()
    assert stats.max_inter_arrival_time == gaps.max()
    assert stats.mean_inter_arrival_time == pytest.approx(gaps.mean(), rel=1e-12)
    assert (stats.first.time_tick, stats.last.time_tick) == (ticks[0], ticks[-1])


LONG_MIN, LONG_MAX = -(2**63), 2**63 - 1


@pytest.mark.parametrize(
    "ticks",
    [
        [LONG_MIN, LONG_MAX],
        [LONG_MIN, LONG_MIN + 5, LONG_MAX],
        [LONG_MIN, -1, 0, LONG_MAX - 3, LONG_MAX],
        [-(2**62) - 7, 2**62 + 9],
    ],
)
def test_gaps_beyond_the_long_range_are_given_whole(factory, ticks):
    stats = factory.df(pd.DataFrame({"t": np.array(ticks, dtype=np.int64), "v": 1.0}), "t", "v").describe()
    gaps = [b - a for a, b in zip(ticks, ticks[1:])]  # Python ints: no wrap-around
    assert (stats.min_inter_arrival_time, stats.max_inter_arrival_time) == (min(gaps), max(gaps))
    assert f"max inter-arrival-time: {max(gaps)}" in str(stats)
    assert stats.mean_inter_arrival_time == pytest.approx((ticks[-1] - ticks[0]) / (len(ticks) - 1), rel=1e-15)


def test_small_and_mixed_series(factory):
    empty = factory.list([]).describe()
    assert (empty.count, empty.unique, empty.frequency, empty.top) == (0, 0, 0, None)
    assert (empty.min_inter_arrival_time, empty.max_inter_arrival_time) == (-1, -1)
    assert np.isnan(empty.mean_inter_arrival_time)
    assert (empty.first, empty.last) == (None, None)
    one = factory.list(["a"]).describe()
    assert (one.top, one.frequency, one.min_inter_arrival_time) == ("a", 1, -1)
    mixed = factory.list([1, 1.0, "1", True]).describe()
    assert (mixed.unique, mixed.top, mixed.frequency) == (3, 1, 2)


def test_the_wrapper_forwards_and_is_read_only(factory):
    series = factory.list([2.0, 2.0, 5.0])
    stats = series.describe()
    assert str(stats) == stats.toString() == stats._j_stats.toString()
    assert "top: 2.0" in str(stats) and "count: 3" in str(stats)
    first_a, first_b = stats.first, stats.first
    assert first_a is not first_b and first_a == first_b
    for name in (
        "top",
        "unique",
        "frequency",
        "first",
        "last",
        "count",
        "min_inter_arrival_time",
        "max_inter_arrival_time",
        "mean_inter_arrival_time",
    ):
        with pytest.raises(AttributeError):
            setattr(stats, name, 1)
    same = Stats(tsc=stats._tsc, j_stats=stats._j_stats)
    assert same.count == 3 and same != stats
    with pytest.raises(TypeError):
        Stats(stats._tsc)
    reduced = series.reduce(_engine.DescribeReducer())
    assert isinstance(reduced, Stats) and reduced.count == 3

"""Value stages, fills and resampling of a stream of one series, against pandas and plain
Python, with the input arriving one observation per poll and all at once."""

import math

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.functions import interpolators

NAN = float("nan")
TICKS = [0, 1, 3, 4, 5, 8, 9, 12, 13, 15]
VALUES = [1.0, NAN, NAN, 4.0, 2.0, NAN, 7.0, 8.0, NAN, 3.0]


def _assert_same_observations(got, expected):
    assert [t for t, _ in got] == [t for t, _ in expected]
    np.testing.assert_allclose([v for _, v in got], [v for _, v in expected], equal_nan=True)


def test_map_filter_and_flatmap_keep_the_ticks(per_poll, stream_of, drained):
    pairs = list(zip(range(0, 40, 3), range(14)))
    stream = stream_of(pairs, per_poll)
    got = drained(stream.map(lambda v: v * 10).filter(lambda v: v % 20 == 0).flatmap(lambda v: [v, -v]))
    expected = [(t, s * w) for t, v in pairs if (v * 10) % 20 == 0 for w in (1, -1) for s in [v * 10]]
    assert got == expected


@pytest.mark.parametrize(
    "interpolator, pandas_fill",
    [
        (lambda: interpolators.prev(-1.0), lambda s: s.ffill().fillna(-1.0)),
        (lambda: interpolators.next(-1.0), lambda s: s.bfill().fillna(-1.0)),
        (lambda: interpolators.fill(0.5), lambda s: s.fillna(0.5)),
        (lambda: interpolators.linear(), lambda s: s.interpolate(method="index", limit_area="inside")),
    ],
    ids=["prev", "next", "fill", "linear-inside"],
)
def test_fillna_matches_the_pandas_fill(per_poll, interpolator, pandas_fill, stream_of, drained):
    expected_series = pandas_fill(pd.Series(VALUES, index=TICKS))
    got = drained(stream_of(list(zip(TICKS, VALUES)), per_poll).fillna(interpolator(), NAN))
    _assert_same_observations(got, list(expected_series.items()))


def test_fillna_with_a_python_interpolator_sees_two_neighbours_each_side(per_poll, stream_of, drained):
    seen = []

    def interp(h, f, ts):
        seen.append(([o.time_tick for o in h], [o.time_tick for o in f], ts))
        return -ts

    got = drained(stream_of([(0, 0), (1, None), (2, 2), (3, 3), (4, None), (6, 6)], per_poll).fillna(interp))
    assert got == [(0, 0), (1, -1), (2, 2), (3, 3), (4, -4), (6, 6)]
    assert seen == [([0], [2, 3], 1), ([2, 3], [6], 4)]


@pytest.mark.parametrize("period", [1, 2, 3, 5])
def test_resample_with_prev_matches_pandas_forward_fill(per_poll, period, stream_of, drained):
    ticks = [2, 3, 3, 7, 8, 13, 14, 20]
    values = [1.0, 2.0, 9.0, 3.0, 4.0, 5.0, 6.0, 7.0]
    s = pd.Series(values, index=ticks)
    s = s[~s.index.duplicated(keep="last")]
    grid = np.arange(ticks[0], ticks[-1] + 1, period)
    expected = list(s.reindex(grid, method="ffill").items())
    got = drained(stream_of(list(zip(ticks, values)), per_poll).resample(period, interpolators.prev(NAN)))
    _assert_same_observations(got, expected)


def test_resample_with_linear_matches_numpy_interp(per_poll, stream_of, drained):
    ticks = [0, 3, 4, 10, 11, 17]
    values = [0.0, 3.0, 1.0, 7.0, -2.0, 4.0]
    grid = np.arange(0, 18, 2)
    got = drained(stream_of(list(zip(ticks, values)), per_poll).resample(2, interpolators.linear()))
    _assert_same_observations(got, list(zip(grid, np.interp(grid, ticks, values))))


@pytest.mark.parametrize("step", [3, 100])
def test_linear_fills_at_epoch_nanosecond_ticks_match_numpy_on_the_offsets(per_poll, step, stream_of, drained):
    # Doubles near 1.8e18 lie 256 apart: the engine interpolates on exact tick offsets.
    origin = 1_800_000_000_000_000_000
    offsets = np.array(TICKS) * step
    known = ~np.isnan(VALUES)
    expected = np.interp(offsets, offsets[known], np.array(VALUES)[known])
    for start in (0, origin):
        pairs = [(start + int(o), v) for o, v in zip(offsets, VALUES)]
        filled = drained(stream_of(pairs, per_poll).fillna(interpolators.linear(), NAN))
        _assert_same_observations(filled, list(zip(start + offsets, expected)))
        known_pairs = [p for p, k in zip(pairs, known) if k]
        grid = np.arange(0, offsets[-1] + 1, 2 * step)
        resampled = drained(stream_of(known_pairs, per_poll).resample(2 * step, interpolators.linear()))
        _assert_same_observations(
            resampled, list(zip(start + grid, np.interp(grid, offsets[known], np.array(VALUES)[known])))
        )


def test_a_callable_interpolator_object_is_adapted_and_an_engine_one_passed_on(stream_of, drained):
    class Half:
        def __call__(self, h, f, ts):
            return (h.last().value + f.first().value) / 2

    got = drained(stream_of([(0, 0.0), (1, None), (2, 4.0), (3, 6.0)]).fillna(Half()))
    assert got == [(0, 0.0), (1, 2.0), (2, 4.0), (3, 6.0)]
    with pytest.raises(Exception, match="interpolator"):
        stream_of([(0, 0.0)]).fillna(object())


def test_an_integer_valued_marker_is_matched_by_value(stream_of, drained):
    got = drained(stream_of([(0, 1), (1, -999), (2, 3)]).fillna(interpolators.fill(0), -999))
    assert got == [(0, 1), (1, 0), (2, 3)]
    assert not math.isnan(got[1][1])

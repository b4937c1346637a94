"""Segmentations and joins of streams of one series, against numpy windows, pandas masks and
pandas merges, with the input arriving one observation per poll and all at once."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.functions import interpolators

TICKS = [0, 1, 2, 5, 6, 7, 8, 13, 14, 20, 21, 22]
VALUES = [float(v) for v in [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8]]
S = pd.Series(VALUES, index=TICKS)


def _windows(got):
    return [(t, [(o.time_tick, o.value) for o in segment]) for t, segment in got]


@pytest.mark.parametrize("window, step", [(3, 1), (3, 3), (2, 5), (12, 1), (13, 1)])
def test_segment_matches_numpy_sliding_windows(stream_of, drained, per_poll, window, step):
    got = _windows(drained(stream_of(list(zip(TICKS, VALUES)), per_poll).segment(window, step)))
    expected = []
    if window <= len(TICKS):
        for start in range(0, len(TICKS) - window + 1, step):
            expected.append((TICKS[start], list(zip(TICKS[start : start + window], VALUES[start : start + window]))))
    assert got == expected


@pytest.mark.parametrize("window, step", [(3, 3), (5, 2), (2, 7), (1, 1), (30, 4)])
def test_segment_by_time_matches_pandas_masks(stream_of, drained, per_poll, window, step):
    got = _windows(drained(stream_of(list(zip(TICKS, VALUES)), per_poll).segment_by_time(window, step)))
    expected = []
    for b in range(TICKS[0], TICKS[-1] + 1, step):
        inside = S[(S.index >= b) & (S.index < b + window)]
        if len(inside):
            expected.append((b, list(inside.items())))
    assert got == expected


@pytest.mark.parametrize("left, right", [(0, 0), (2, 1), (6, 3), (1, 10)])
def test_segment_by_anchor_matches_pandas_masks(stream_of, drained, per_poll, left, right):
    got = _windows(
        drained(stream_of(list(zip(TICKS, VALUES)), per_poll).segment_by_anchor(lambda v: v >= 5, left, right))
    )
    expected = [(t, list(S[(S.index >= t - left) & (S.index <= t + right)].items())) for t, v in S.items() if v >= 5]
    assert got == expected


def test_segmentation_arguments_are_checked(stream_of):
    stream = stream_of([(0, 1.0)])
    for bad in (
        lambda: stream.segment(0),
        lambda: stream.segment(2, 0),
        lambda: stream.segment_by_time(3, 0),
        lambda: stream.segment_by_anchor(bool, -1, 2),
    ):
        with pytest.raises(Exception, match="must"):
            bad()


L_TICKS, L_VALUES = [1, 2, 4, 6, 7, 9], [10.0, 20.0, 40.0, 60.0, 70.0, 90.0]
R_TICKS, R_VALUES = [0, 2, 3, 6, 9, 11], [-0.0, -2.0, -3.0, -6.0, -9.0, -11.0]


def _pandas_join(how):
    left = pd.DataFrame({"tick": L_TICKS, "l": L_VALUES})
    right = pd.DataFrame({"tick": R_TICKS, "r": R_VALUES})
    merged = left.merge(
        right, on="tick", how="outer" if how in ("full", "left_outer", "right_outer") else how, indicator=True
    ).sort_values("tick")
    if how == "left_outer":
        merged = merged[merged["_merge"] == "left_only"]
    if how == "right_outer":
        merged = merged[merged["_merge"] == "right_only"]
    return [
        (int(t), (None if np.isnan(lv) else lv, None if np.isnan(rv) else rv))
        for t, lv, rv in zip(merged["tick"], merged["l"], merged["r"])
    ]


@pytest.mark.parametrize("how", ["inner", "left", "right", "left_outer", "right_outer", "full"])
def test_temporal_joins_match_pandas_merges(stream_of, drained, per_poll, how):
    left = stream_of(list(zip(L_TICKS, L_VALUES)), per_poll)
    right = stream_of(list(zip(R_TICKS, R_VALUES)), per_poll)
    joined = getattr(left, f"{how}_join")(right, lambda a, b: (a, b))
    got = [(t, tuple(v)) for t, v in drained(joined)]
    assert got == _pandas_join(how)


def test_the_default_join_gives_an_engine_list_left_first(stream_of, drained):
    got = drained(stream_of([(1, "a"), (2, "b")]).inner_join(stream_of([(2, "c")])))
    assert [(t, list(v)) for t, v in got] == [(2, ["b", "c"])]


def test_join_interpolators_fill_the_missing_side_from_its_neighbours(stream_of, drained, per_poll):
    left = stream_of(list(zip(L_TICKS, L_VALUES)), per_poll)
    right = stream_of(list(zip(R_TICKS, R_VALUES)), per_poll)
    got = drained(left.full_join(right, lambda a, b: (a, b), interpolators.linear(), interpolators.prev(-1.0)))
    ticks = sorted(set(L_TICKS) | set(R_TICKS))
    # Inside its range a side is filled like np.interp; linear extends its end lines outside.
    lefts = pd.Series(L_VALUES, index=L_TICKS).reindex(ticks).interpolate(method="index", limit_area="inside")
    rights = pd.Series(R_VALUES, index=R_TICKS).reindex(ticks).ffill().fillna(-1.0)
    assert [t for t, _ in got] == ticks
    inside = [(t, v) for t, v in got if L_TICKS[0] <= t <= L_TICKS[-1]]
    np.testing.assert_allclose([v[0] for _, v in inside], lefts.loc[[t for t, _ in inside]].to_numpy())
    np.testing.assert_allclose([v[1] for _, v in got], rights.to_numpy())
    assert dict(got)[0][0] == 10.0 and dict(got)[11][0] == 110.0  # nearest before; extended line after


def test_equal_ticks_pair_in_order_and_the_surplus_is_missing(stream_of, drained):
    left = stream_of([(1, "a1"), (1, "a2"), (1, "a3"), (2, "b")])
    right = stream_of([(1, "x1"), (1, "x2"), (2, "y")])
    got = drained(left.left_join(right, lambda a, b: (a, b)))
    assert [(t, tuple(v)) for t, v in got] == [(1, ("a1", "x1")), (1, ("a2", "x2")), (1, ("a3", None)), (2, ("b", "y"))]


@pytest.mark.parametrize("left_delta, right_delta", [(0, 0), (1, 2), (3, 0)])
def test_interval_join_matches_pandas_masks(stream_of, drained, per_poll, left_delta, right_delta):
    left = stream_of(list(zip(L_TICKS, L_VALUES)), per_poll)
    right = stream_of(list(zip(R_TICKS, R_VALUES)), per_poll)
    got = drained(left.interval_join(right, lambda v: v >= 40, left_delta, right_delta))
    r = pd.Series(R_VALUES, index=R_TICKS)
    expected = [
        (t, (v, list(r[(r.index >= t - left_delta) & (r.index <= t + right_delta)].items())))
        for t, v in zip(L_TICKS, L_VALUES)
        if v >= 40
    ]
    view = get_or_create()._python_view
    assert [(t, (p.left(), [(o.time_tick, o.value) for o in view(p.right())])) for t, p in got] == expected

"""Segmentation transforms on step and ramp series with known breaks, and against plain-Python
references of each rule."""

import math

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures.transforms import Partolen
from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def factory(ctx):
    return Partolen.Factory(ctx._jvm)


def _starts(segmented):
    return list(segmented.to_numpy()[0])


def _segment_values(segmented):
    return [[o.value for o in segment.value] for segment in segmented]


def dynamic_reference(x, alpha, factor, threshold):
    starts, mu, d = [0], x[0], 0.0
    for i in range(1, len(x)):
        dev = abs(x[i] - mu)
        if dev > factor * d + threshold:
            starts.append(i)
        mu, d = alpha * x[i] + (1 - alpha) * mu, alpha * dev + (1 - alpha) * d
    return starts


def cusum_reference(x, t):
    starts, mean, count, up, down = [0], x[0], 1, 0.0, 0.0
    for i in range(1, len(x)):
        up, down = max(0.0, up + x[i] - mean), min(0.0, down + x[i] - mean)
        if up > t or -down > t:
            starts.append(i)
            mean, count, up, down = x[i], 1, 0.0, 0.0
        else:
            count += 1
            mean += (x[i] - mean) / count
    return starts


def change_point_reference(x, least, t):
    d = np.diff(x)
    sigma = 1.4826 * np.median(np.abs(d - np.median(d))) / math.sqrt(2)
    if sigma == 0:
        return [0]
    starts = [0]

    def split(lo, hi):
        seg = np.asarray(x[lo:hi])
        n = len(seg)
        if n < 2:
            return
        s = np.cumsum(seg)[:-1]
        k = np.arange(1, n)
        stat = np.abs(s - k / n * seg.sum())
        best = int(np.argmax(stat)) + 1
        if stat.max() / (sigma * math.sqrt(n)) > t and best >= least and n - best >= least:
            starts.append(lo + best)
            split(lo, lo + best)
            split(lo + best, hi)

    split(0, len(x))
    return sorted(starts)


def test_segments_cover_the_input_in_order_with_their_first_ticks(series, factory):
    x = [1.0, 2.0, 8.0, 9.0, 2.0, 1.0, 9.0]
    ticks = [10, 11, 13, 20, 21, 30, 31]
    out = series(x, ticks).transform(factory.static_threshold(5))
    assert _starts(out) == [10, 13, 21, 31]
    assert _segment_values(out) == [[1.0, 2.0], [8.0, 9.0], [2.0, 1.0], [9.0]]
    assert len(series([]).transform(factory.static_threshold(5))) == 0


def test_static_threshold_counts_the_threshold_itself_as_above(series, factory):
    out = series([4.0, 5.0, 5.0, 4.9]).transform(factory.static_threshold(5.0))
    assert _starts(out) == [0, 1, 3]


@pytest.mark.parametrize("alpha,factor,threshold", [(0.5, 2.0, 1.0), (0.2, 3.0, 0.5), (1.0, 1.0, 2.0)])
def test_dynamic_threshold_follows_its_rule(series, factory, rng, alpha, factor, threshold):
    x = np.concatenate([rng.normal(0, 0.3, 30), rng.normal(6, 0.3, 30), rng.normal(-3, 0.3, 30)])
    out = series(x).transform(factory.dynamic_threshold(alpha, factor, threshold))
    assert _starts(out) == dynamic_reference(x, alpha, factor, threshold)
    assert {30, 60} <= set(_starts(out))


@pytest.mark.parametrize("threshold", [3.0, 8.0])
def test_cusum_finds_the_steps_and_follows_its_rule(series, factory, rng, threshold):
    x = np.concatenate([rng.normal(0, 0.2, 25), rng.normal(4, 0.2, 25), rng.normal(1, 0.2, 25)])
    out = series(x).transform(factory.cusum(threshold))
    assert _starts(out) == cusum_reference(x, threshold)
    starts = _starts(out)
    assert any(25 <= s <= 28 for s in starts) and any(50 <= s <= 53 for s in starts)


def test_statistical_change_point_splits_at_changes_in_mean(series, factory, rng):
    x = np.concatenate([rng.normal(0, 1, 40), rng.normal(5, 1, 40), rng.normal(2, 1, 40)])
    out = series(x).transform(factory.statistical_changepoint())
    assert _starts(out) == change_point_reference(x, 2, 2.0)
    assert {40, 80} <= set(_starts(out))
    big = series(x).transform(factory.statistical_changepoint(50, 2.0))
    assert _starts(big) == change_point_reference(x, 50, 2.0)
    flat = series([1.0, 1.0, 1.0, 1.0]).transform(factory.statistical_changepoint())
    assert _starts(flat) == [0]  # no spread, no splits


def test_regression_cuts_a_piecewise_linear_series_at_its_knots(series, factory):
    t = np.arange(30)
    y = np.where(t < 10, 2.0 * t, np.where(t < 20, 20.0 - 3 * (t - 10), -10.0 + 0.5 * (t - 20)))
    out = series(y).transform(factory.regression(1e-6, 1))
    assert _starts(out) == [0, 11, 21]  # each knot lies on both lines: the earlier keeps it
    coarse = series(y).transform(factory.regression(1e-6, 4))
    assert all(s in range(0, 30) for s in _starts(coarse))
    assert sum(len(v) for v in _segment_values(coarse)) == 30
    assert _starts(series(y).transform(factory.regression(100.0, 1))) == [0]


def test_relative_regression_error_scales_by_the_values(series, factory):
    y = np.array([100.0, 101.0, 102.0, 103.5, 104.0])  # 0.5 off a line: 0.5% relative
    assert _starts(series(y).transform(factory.regression(0.1, 1))) != [0]
    assert _starts(series(y).transform(factory.regression(0.01, 1, use_relative=True))) == [0]


@pytest.mark.parametrize(
    "make,message",
    [
        (lambda f: f.dynamic_threshold(0.0, 1.0, 1.0), "alpha"),
        (lambda f: f.dynamic_threshold(1.5, 1.0, 1.0), "alpha"),
        (lambda f: f.regression(0.1, 0), "skip"),
        (lambda f: f.regression(-1.0, 1), "negative"),
        (lambda f: f.statistical_changepoint(0, 2.0), "minimum segment size"),
    ],
)
def test_bad_parameters_fail_when_built(factory, make, message):
    with pytest.raises(EngineError, match=message):
        make(factory)

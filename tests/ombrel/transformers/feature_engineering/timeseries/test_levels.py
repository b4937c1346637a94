"""Level features (tiles, crossings, flat spots, high-low ratio, piecewise aggregates) against
worked examples and brute-force references."""

import itertools

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tests.ombrel.transformers.feature_engineering.timeseries.conftest import a, check

NAN = float("nan")
RANDOM = [np.random.default_rng(seed).normal(size=n) for seed, n in [(10, 9), (11, 50), (12, 333)]]
RANDOM_IDS = ["n9", "n50", "n333"]
PIECEWISE = [("piecewise_aggregate_mean", np.mean), ("piecewise_aggregate_median", np.median)]


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("lumpiness", a(1, 3, 2, 2, 5, 9), {}, 52 / 3, np.floating),
        ("lumpiness", a(1, 3, 2, 2, 5), {}, 2.0, np.floating),
        ("lumpiness", a(1, 3, 2, 2, 5, 9, np.nan), {"ignore_nan": False}, 52 / 3, np.floating),
        ("lumpiness", a(1, np.nan, 2, 2, 5, 9), {"ignore_nan": False}, NAN, np.floating),
        ("lumpiness", a(1, 3, 2), {}, 0, int),
        ("lumpiness", a(1.0), {}, 0, int),
        ("lumpiness", np.full(3, 7.0), {}, 0, int),
        ("lumpiness", np.full(4, 7.0), {}, 0.0, np.floating),
        ("lumpiness", a(1, 3, 2, 2, 5, 9), {"width": 0}, 0, int),
        ("lumpiness", a(1, 3, 2, 2, 5, 9), {"width": -2}, 0, int),
        # a one-value tile has no sample variance
        ("lumpiness", a(1, 3, 2, 2), {"width": 1}, NAN, np.floating),
        ("stability", a(1, 3, 2, 2, 5, 9), {"width": 2}, 25 / 3, np.floating),
        ("stability", a(1, 3, 2, 2, 5, 9), {}, 26 / 3, np.floating),
        ("stability", a(4.0), {}, 0, int),
        ("stability", np.full(2, 7), {}, 0.0, np.floating),
        # the test of the width's size comes before the test of its type
        ("stability", a(1, 2, 3), {"width": 2.0}, 0, int),
        ("median_crossing_points", a(1, 3, 2, 4), {}, 3, np.integer),
        ("mean_crossing_points", a(1, 3, 2, 4), {}, 3, np.integer),
        ("median_crossing_points", a(1, 2, 3), {}, 1, np.integer),
        ("mean_crossing_points", a(1, 2, 3), {}, 1, np.integer),
        ("median_crossing_points", np.full(5, 2.0), {}, 0, np.integer),
        ("mean_crossing_points", a(8.0), {}, 0, np.integer),
        ("mean_crossing_points", a(1, 3, np.nan, 2, 4), {"ignore_nan": False}, 0, np.integer),
        ("flat_spots", a(1, 1, 1, 10, 10), {}, 3, int),
        ("flat_spots", np.full(6, 0.3), {}, 6, int),
        ("flat_spots", a(2.0), {}, 1, int),
        ("flat_spots", a(1, 2, np.inf, 3), {}, NAN, float),
        # a NaN bin equals nothing: the runs around it are cut
        ("flat_spots", a(1, 1, np.nan, 1, 10), {"ignore_nan": False}, 2, int),
        ("high_low_mu", a(1, 2, 3, 10), {}, 3.0, np.floating),
        ("high_low_mu", a(-1, 1), {}, 1.0, np.floating),
        ("high_low_mu", a(1, 2, 2, 3), {}, 1.0, np.floating),
        ("high_low_mu", a(5.0), {}, NAN, np.floating),
        ("high_low_mu", np.full(4, 2), {}, NAN, np.floating),
        ("high_low_mu", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
        # numpy's mean of an empty side keeps the floating type of the values
        ("high_low_mu", np.full(4, 2, dtype=np.float32), {}, NAN, np.float32),
        ("high_low_mu", np.array([1, np.nan, 3], np.float32), {"ignore_nan": False}, NAN, np.float32),
    ],
)
def test_level_features_on_worked_examples(name, x, kwargs, expected, kind):
    check(getattr(F, name)(x, **kwargs), expected, kind)


@pytest.mark.parametrize("name", ["lumpiness", "stability"])
def test_tiled_features_refuse_a_width_that_is_no_integer(name):
    with pytest.raises(TypeError, match=r"width must be an integer, got 2\.0"):
        getattr(F, name)(np.arange(10.0), width=2.0)


def _tiled_reference(x, width, per_tile):
    k = len(x) // width
    return np.var([per_tile(x[i * width : (i + 1) * width]) for i in range(k)], ddof=1)


def _crossings_reference(x, midline):
    flags = [value <= midline for value in x]
    return sum(1 for first, second in zip(flags, flags[1:]) if first != second)


def _flat_spots_reference(x):
    try:
        bins = pd.cut(x, 10, include_lowest=True, labels=False)
    except ValueError:
        return NAN
    return max(len(list(run)) for _, run in itertools.groupby(bins))


def _high_low_mu_reference(x):
    mu = sum(x) / len(x)
    hi = [v for v in x if v > mu]
    lo = [v for v in x if v < mu]
    return (sum(hi) / len(hi) - mu) / (mu - sum(lo) / len(lo))


@pytest.mark.parametrize(
    "name, kwargs, reference",
    [
        ("lumpiness", {}, lambda x: _tiled_reference(x, 2, lambda t: np.var(t, ddof=1))),
        ("lumpiness", {"width": 4}, lambda x: _tiled_reference(x, 4, lambda t: np.var(t, ddof=1))),
        ("stability", {}, lambda x: np.var(x, ddof=1)),
        ("stability", {"width": 4}, lambda x: _tiled_reference(x, 4, np.mean)),
        ("median_crossing_points", {}, lambda x: _crossings_reference(x, np.median(x))),
        ("mean_crossing_points", {}, lambda x: _crossings_reference(x, np.mean(x))),
        ("flat_spots", {}, _flat_spots_reference),
        ("high_low_mu", {}, _high_low_mu_reference),
    ],
)
@pytest.mark.parametrize("x", RANDOM + [np.cumsum(RANDOM[2]), np.arange(40) % 6], ids=RANDOM_IDS + ["walk", "ints"])
def test_level_features_match_brute_force_references(name, kwargs, reference, x):
    assert getattr(F, name)(x, **kwargs) == pytest.approx(reference(x), rel=1e-9)


@pytest.mark.parametrize("name, statistic", PIECEWISE)
@pytest.mark.parametrize(
    "x, n_segments, expected",
    [
        # the pieces cover the whole series, the longer ones first
        (np.arange(10), 3, [1.5, 5.0, 8.0]),
        (np.arange(5), 3, [0.5, 2.5, 4.0]),
        (np.arange(6.0), 1, [2.5]),
        (np.arange(6.0), 6, [0.0, 1.0, 2.0, 3.0, 4.0, 5.0]),
        (np.arange(6.0), 0, []),
        (np.arange(6.0), -2, []),
    ],
)
def test_piecewise_aggregates_split_the_whole_series(name, statistic, x, n_segments, expected):
    result = getattr(F, name)(x, n_segments=n_segments)
    assert isinstance(result, np.ndarray) and result.dtype == np.float64
    np.testing.assert_allclose(result, expected, rtol=1e-12)


@pytest.mark.parametrize("name, statistic", PIECEWISE)
@pytest.mark.parametrize("n_segments", [3, 7, 50])
@pytest.mark.parametrize("x", RANDOM[1:], ids=RANDOM_IDS[1:])
def test_piecewise_aggregates_match_array_split(name, statistic, n_segments, x):
    expected = [statistic(piece) for piece in np.array_split(x, n_segments)]
    np.testing.assert_allclose(getattr(F, name)(x, n_segments=n_segments), expected, rtol=1e-12)


@pytest.mark.parametrize("name", ["piecewise_aggregate_mean", "piecewise_aggregate_median"])
def test_piecewise_aggregates_of_a_short_series_are_one_scalar(name):
    result = getattr(F, name)(a(0, 1))
    assert isinstance(result, np.floating) and result == 0.5
    # a numeric n_segments larger than the series is not looked at further
    assert getattr(F, name)(a(4.0), n_segments=2.5) == 4.0


@pytest.mark.parametrize("name", ["piecewise_aggregate_mean", "piecewise_aggregate_median"])
def test_piecewise_aggregates_refuse_a_segment_count_that_is_no_integer(name):
    with pytest.raises(TypeError, match=r"n_segments must be an integer, got 2\.0"):
        getattr(F, name)(np.arange(10.0), n_segments=2.0)


def test_piecewise_aggregate_keeps_a_nan_to_its_own_piece():
    result = F.piecewise_aggregate_mean(a(1, np.nan, 3, 4, 5, 6), ignore_nan=False)
    np.testing.assert_array_equal(result, [NAN, 3.5, 5.5])


@pytest.mark.parametrize(
    "x",
    [
        a(1.0, np.nextafter(1.0, 2.0), 1.0),
        np.zeros(4),
        np.full(3, -5.0),
        a(1e308, -1e308, 0.0),
        a(1, 2, np.nan, 2, 2, np.nan, np.nan),
        a(np.nan, np.nan),
        np.linspace(0.0, 1.0, 11),
        np.arange(21) % 11,
        np.round(np.random.default_rng(13).normal(size=80) * 2) / 2,
    ],
    ids=[
        "narrow",
        "zeros",
        "negative_constant",
        "huge",
        "nan_kept",
        "all_nan_kept",
        "edges",
        "ints",
        "halves",
    ],
)
def test_flat_spots_bins_as_pandas_cut_does(x):
    with np.errstate(all="ignore"):
        expected = _flat_spots_reference(x)
    np.testing.assert_equal(F.flat_spots(x, ignore_nan=False), expected)

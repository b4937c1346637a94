"""Spread and flux-percentile features against worked examples and independent references."""

import math

import numpy as np
import pytest
from statsmodels.tsa.stattools import acf

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tests.ombrel.transformers.feature_engineering.timeseries.conftest import a, check

NAN = float("nan")
INF = float("inf")
SEEDED = [np.random.default_rng(seed).normal(3.0, 2.0, size=n) for seed, n in [(0, 5), (1, 37), (2, 400)]]
# a moving average decorrelates slowly, over a dozen lags or so
SMOOTH = np.convolve(SEEDED[2], np.ones(25), mode="valid")


def shuffled(n):
    return np.random.default_rng(n).permutation(n)


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("amplitude", a(4.0), {}, 0.0, np.floating),
        ("amplitude", np.random.default_rng(3).permutation(np.arange(1, 21)), {}, 9.5, np.floating),
        ("amplitude", np.arange(1, 22), {}, (20.5 - 1.5) / 2, np.floating),
        ("amplitude", a(1, 5, np.nan, 2), {"ignore_nan": False}, NAN, np.floating),
        ("rate_of_cumulative_sum", a(1, 2, 3), {}, 1 / (3 * math.sqrt(2 / 3)), np.floating),
        ("rate_of_cumulative_sum", a(7.0), {}, NAN, np.floating),
        ("rate_of_cumulative_sum", np.full(5, 3), {}, NAN, np.floating),
        ("mean_variance", a(1, 2, 3), {}, math.sqrt(2 / 3) / 2, np.floating),
        ("mean_variance", a(-1, 1), {}, INF, np.floating),
        ("mean_variance", a(5.0), {}, 0.0, np.floating),
        ("mean_variance", a(0.0), {}, NAN, np.floating),
        ("autocor_length", np.arange(1, 11), {}, 3, int),
        ("autocor_length", np.arange(1, 21), {}, 5, int),
        ("autocor_length", np.tile([1.0, -1.0], 5), {}, 1, int),
        ("autocor_length", np.arange(1, 11), {"lags": 0}, 1, int),
        ("autocor_length", np.arange(1, 11), {"lags": 2}, 1, int),
        ("autocor_length", np.arange(1, 11), {"lags": 50}, 3, int),
        # a negative count drops that many lags less one from the end: lags 0 to 7 here
        ("autocor_length", np.arange(1, 11), {"lags": -3}, 3, int),
        ("autocor_length", np.arange(1, 11), {"lags": -8}, 1, int),
        ("autocor_length", np.arange(1, 11), {"lags": -1}, 1, int),
        # a whole number of another type counts as that many lags
        ("autocor_length", np.arange(1, 11), {"lags": 3.0}, 3, int),
        ("autocor_length", np.arange(1, 11), {"lags": np.float64(2.0)}, 1, int),
        ("autocor_length", np.full(6, 2.0), {}, 1, int),
        ("autocor_length", a(4.0), {}, 1, int),
        ("autocor_length", a(1, 2, np.nan, 4, 5, 6), {"ignore_nan": False}, 1, int),
        ("small_kurtosis", a(1, 2, 3, 4), {}, 6.56 * 10 / 3 - 13.5, np.floating),
        ("small_kurtosis", a(1, 2, 3, 4, 5), {}, 2.625, np.floating),
        ("small_kurtosis", np.full(4, 2), {}, NAN, np.floating),
        # too few values for the correction terms
        ("small_kurtosis", a(1, 2, 3), {}, NAN, float),
        ("small_kurtosis", a(1.0), {}, NAN, float),
        ("median_abs_dev", a(1, 2, 3, 4, 100), {}, 1.0, np.floating),
        ("median_abs_dev", a(6.0), {}, 0.0, np.floating),
        ("median_abs_dev", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
        # no length test: the median of no float32 values is a float32 NaN
        ("median_abs_dev", np.array([np.nan, np.nan], np.float32), {}, NAN, np.float32),
        ("pair_slope_trend", np.arange(1, 9), {}, 0.5, float),
        ("pair_slope_trend", np.arange(1, 8), {}, 0.0, float),
        ("pair_slope_trend", np.arange(1, 5), {}, 0.0, float),
        ("pair_slope_trend", np.full(8, 2.0), {}, -0.5, float),
        ("pair_slope_trend", a(9, 9, 3, 2, 2, 5), {"n": 4}, -0.25, float),
        # a window longer than the series uses the whole series and still divides by n
        ("pair_slope_trend", a(1, 2, 3), {"n": 10}, 0.2, float),
        ("pair_slope_trend", a(4.0), {"n": 1}, 0.0, float),
        # the default window is empty below four values
        ("pair_slope_trend", a(1, 2, 3), {}, NAN, float),
        ("pair_slope_trend", a(4.0), {}, NAN, float),
        # steps next to the NaN count neither way (0 is a false ignore_nan)
        ("pair_slope_trend", a(1, 2, np.nan, 4, 3, 5, 7), {"ignore_nan": 0, "n": 7}, 2 / 7, float),
        # a step of 255 is a rise, also between int8 values
        ("pair_slope_trend", np.array([-128, 127, -128, 127], np.int8), {"n": 4}, 0.25, float),
    ],
)
def test_spread_features_on_worked_examples(name, x, kwargs, expected, kind):
    check(getattr(F, name)(x, **kwargs), expected, kind, abs=1e-12)


def test_pair_slope_trend_refuses_an_empty_window():
    with pytest.raises(ZeroDivisionError, match="n=0"):
        F.pair_slope_trend(np.arange(10.0), n=0)


@pytest.mark.parametrize("lags", [2.5, "3", True])
def test_autocor_length_refuses_a_lag_count_that_is_no_integer(lags):
    with pytest.raises(TypeError, match="lags"):
        F.autocor_length(np.arange(10.0), lags=lags)


def _amplitude_reference(x):
    ordered = sorted(x)
    k = math.ceil(0.05 * len(x))
    return (np.median(ordered[-k:]) - np.median(ordered[:k])) / 2.0


def test_autocor_length_of_a_slow_decay_is_past_the_first_lags():
    assert 5 < _autocor_length_reference(SMOOTH) < 100
    assert F.autocor_length(SMOOTH) == _autocor_length_reference(SMOOTH)


def _autocor_length_reference(x):
    ac = acf(x, nlags=min(len(x) // 2, 100))
    below = [lag for lag, value in enumerate(ac) if value < math.exp(-1)]
    return below[0] if below else 1


def _small_kurtosis_reference(x):
    n = len(x)
    m, s = np.mean(x), np.std(x)
    total = 0
    # numpy raises the whole array to the fourth power, then the powers are added one by one
    for value in ((x - m) / s) ** 4:
        total += value
    c1 = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3))
    return c1 * total - 3 * (n - 1) ** 2 / ((n - 2) * (n - 3))


def _rate_of_cumulative_sum_reference(x):
    running, path = 0.0, []
    for value in x:
        running += value - np.mean(x)
        path.append(running / (len(x) * np.std(x)))
    return max(path) - min(path)


def _pair_slope_trend_reference(x):
    w = len(x) // 4
    tail = list(x[len(x) - w :])
    steps = [b - c for c, b in zip(tail, tail[1:])]
    return (sum(s > 0 for s in steps) - sum(s <= 0 for s in steps)) / w


@pytest.mark.parametrize(
    "name, reference",
    [
        ("amplitude", _amplitude_reference),
        ("rate_of_cumulative_sum", _rate_of_cumulative_sum_reference),
        ("mean_variance", lambda x: np.std(x, ddof=0) / np.mean(x)),
        ("autocor_length", _autocor_length_reference),
        ("small_kurtosis", _small_kurtosis_reference),
        ("median_abs_dev", lambda x: np.median(np.abs(x - np.median(x)))),
        ("pair_slope_trend", _pair_slope_trend_reference),
    ],
)
@pytest.mark.parametrize(
    "x",
    SEEDED + [np.arange(60) % 7, np.cumsum(SEEDED[2]), SMOOTH],
    ids=["n5", "n37", "n400", "ints", "walk", "smooth"],
)
def test_spread_features_match_independent_references(name, reference, x):
    assert getattr(F, name)(x) == pytest.approx(reference(x), rel=1e-9)


@pytest.mark.parametrize(
    "x",
    [
        SEEDED[1].astype(np.float32),
        SEEDED[2].astype(np.float16),
        np.round(SEEDED[1] * 30).astype(np.int8),
    ],
    ids=["float32", "float16", "int8"],
)
def test_small_kurtosis_runs_its_sum_in_the_type_of_integer_plus_power(x):
    expected = _small_kurtosis_reference(x)
    result = F.small_kurtosis(x)
    assert result == expected and type(result) is type(expected)


FLUX_RANKS = {
    "flux_percentile_ratio_mid20": (40, 60),
    "flux_percentile_ratio_mid35": (32.5, 67.5),
    "flux_percentile_ratio_mid50": (25, 75),
    "flux_percentile_ratio_mid65": (17.5, 82.5),
    "flux_percentile_ratio_mid80": (10, 90),
}


@pytest.mark.parametrize("name", list(FLUX_RANKS))
@pytest.mark.parametrize("x", SEEDED + [np.arange(60) % 7, np.arange(21)], ids=["n5", "n37", "n400", "ints", "n21"])
def test_flux_ratios_match_nearest_rank_percentiles(name, x):
    lower, upper = FLUX_RANKS[name]

    def p(q):
        return np.percentile(x, q, method="nearest")

    expected = (p(upper) - p(lower)) / (p(95) - p(5))
    assert getattr(F, name)(x) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize(
    "name, x, expected, kind",
    [
        ("flux_percentile_ratio_mid80", np.arange(1, 11), 7 / 9, np.floating),
        ("flux_percentile_ratio_mid65", np.arange(1, 11), 5 / 9, np.floating),
        ("flux_percentile_ratio_mid50", np.arange(1, 11), 5 / 9, np.floating),
        # the order of the values does not matter
        ("flux_percentile_ratio_mid20", shuffled(21), 4 / 18, np.floating),
        ("flux_percentile_ratio_mid35", shuffled(41), 14 / 36, np.floating),
        ("flux_percentile_ratio_mid20", a(1, 5), 1.0, np.floating),
        ("flux_percentile_ratio_mid35", a(1, 5, 9), 0.0, np.floating),
        ("flux_percentile_ratio_mid50", np.full(4, 3.0), NAN, np.floating),
        ("flux_percentile_ratio_mid80", a(2.0), NAN, np.floating),
        ("percent_difference_flux_percentile", np.arange(1, 11), 9 / 5.5, np.floating),
        ("percent_difference_flux_percentile", a(-1, 0, 2), INF, np.floating),
        ("percent_difference_flux_percentile", np.full(3, 4.0), 0.0, np.floating),
        ("percent_difference_flux_percentile", np.zeros(3), NAN, np.floating),
        ("percent_amplitude", a(1, 2, 3, 10), 3.0, np.floating),
        ("percent_amplitude", a(-1, 0, 2), INF, np.floating),
        ("percent_amplitude", a(-4, -2, -3), -1 / 3, np.floating),
        ("percent_amplitude", a(4.0), 0.0, np.floating),
        ("percent_amplitude", a(0.0), NAN, np.floating),
        ("median_buffer_range_percentage", np.arange(1, 11), 0.2, float),
        ("median_buffer_range_percentage", np.full(5, 2.0), 0.0, float),
        ("median_buffer_range_percentage", a(2.0), 0.0, float),
    ],
)
def test_flux_features_on_worked_examples(name, x, expected, kind):
    check(getattr(F, name)(x), expected, kind, abs=1e-12)


@pytest.mark.parametrize("name", list(FLUX_RANKS) + ["percent_difference_flux_percentile", "percent_amplitude"])
def test_flux_features_give_nan_for_a_kept_nan(name):
    assert np.isnan(getattr(F, name)(a(1, 2, np.nan, 4, 9), ignore_nan=False))


def test_median_buffer_range_percentage_counts_nothing_beside_a_kept_nan():
    assert F.median_buffer_range_percentage(a(1, 2, np.nan, 4, 9), ignore_nan=False) == 0.0

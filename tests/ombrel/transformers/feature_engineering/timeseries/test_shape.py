"""Burstiness, skewness, normality, histogram-mode and moment features against worked examples
and scipy."""

import math

import numpy as np
import pytest
from scipy import stats

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tests.ombrel.transformers.feature_engineering.timeseries.conftest import a, check

NAN = float("nan")
INF = float("inf")
RANDOM = [np.random.default_rng(seed).gamma(2.0, 3.0, size=n) for seed, n in [(20, 6), (21, 45)]]
RANDOM.append(np.random.default_rng(22).gamma(2.0, 3.0, size=500))
RANDOM_IDS = ["n6", "n45", "n500"]


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("burstiness", a(1, 2, 3), {}, -0.420204, np.floating),
        ("burstiness", a(4.0), {}, -1.0, np.floating),
        ("burstiness", np.full(3, 2), {}, -1.0, np.floating),
        ("burstiness", np.zeros(3), {}, NAN, np.floating),
        ("improved_burstiness", a(1, 2, 3), {}, -0.422650, np.floating),
        ("improved_burstiness", a(4.0), {}, NAN, np.floating),
        ("improved_burstiness", np.full(2, 3), {}, -1.0, np.floating),
        ("improved_burstiness", np.zeros(4), {}, NAN, np.floating),
        ("pearson_skewness", a(1, 2, 3), {}, 4.898979, np.floating),
        ("pearson_skewness", a(1, 2, 10), {}, 2.731099, np.floating),
        ("pearson_skewness", a(2.0), {}, INF, np.floating),
        ("pearson_skewness", a(-2.0), {}, -INF, np.floating),
        ("pearson_skewness", a(0.0), {}, NAN, np.floating),
        # the textbook ratio (q75 + q25 - 2 q50) / (q75 - q25)
        ("bowley_skewness", a(1, 2, 3, 4, 10), {}, 0.0, np.floating),
        ("bowley_skewness", a(1, 2, 3, 10, 20), {}, 0.75, np.floating),
        ("bowley_skewness", a(20, 10, 3, 2, 1, np.nan), {}, 0.75, np.floating),
        ("bowley_skewness", a(1, 2, 9, 10, 11), {}, -0.75, np.floating),
        ("bowley_skewness", a(5, 5, 5), {}, NAN, np.floating),
        ("bowley_skewness", a(-1, -1), {}, NAN, np.floating),
        ("bowley_skewness", a(3.0), {}, NAN, np.floating),
        ("bowley_skewness", a(1, 2, np.nan, 10, 20), {"ignore_nan": False}, NAN, np.floating),
        ("g_skew", a(1, 2, 3, 4, 100), {}, 95.0, np.floating),
        ("g_skew", np.arange(1, 11), {}, 0.0, np.floating),
        ("g_skew", a(7.0), {}, 0.0, np.floating),
        ("g_skew", np.full(5, 0.3), {}, 0.0, np.floating),
        ("g_skew", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
        ("anderson_darling", a(7.0), {}, NAN, np.floating),
        ("anderson_darling", a(5, 5, 5), {}, NAN, np.floating),
        ("anderson_darling", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
        ("histogram_mode", a(1, 2, 2, 3), {"num_bins": 3}, 2.0, np.floating),
        ("histogram_mode", a(0, 0, 1, 1), {"num_bins": 2}, 0.5, np.floating),
        ("histogram_mode", a(6.0), {}, 6.0, np.floating),
        ("histogram_mode", np.full(5, 3), {}, 3.0, np.floating),
        # a range that is not finite cannot be binned
        ("histogram_mode", a(1, np.inf, 3), {}, NAN, float),
        ("histogram_mode", a(1, np.nan, 3), {"ignore_nan": False}, NAN, float),
        # ranges numpy cannot split: too wide for "auto", too narrow for the magnitude
        ("histogram_mode", a(1, -1e300, 0, 0, 1), {}, NAN, float),
        ("histogram_mode", a(-1e300), {}, NAN, float),
        # a range beyond the double range: numpy counts infinitely many bins
        ("histogram_mode", a(-1.7e308, 1.7e308, 0, 1), {}, NAN, float),
        ("moments", a(1, 2, 10), {"mom": 3}, 10.942789, np.floating),
        ("moments", a(1, 2, 10), {"mom": 2}, np.std([1, 2, 10]), np.floating),
        ("moments", a(1, 2, 10), {}, 0.0, np.floating),
        ("moments", a(4.0), {}, NAN, np.floating),
        ("moments", np.full(3, 2), {"mom": 3}, NAN, np.floating),
        ("moments", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
    ],
)
def test_shape_features_on_worked_examples(name, x, kwargs, expected, kind):
    check(getattr(F, name)(x, **kwargs), expected, kind, rel=1e-6)


@pytest.mark.parametrize("x, expected", [(a(1, 2, 3, 4, 5), 0.1731), (a(1, 2, 3, 4, 10), 0.8466)])
def test_anderson_darling_maps_the_statistic_onto_a_logistic_curve(x, expected):
    # the worked examples are given to four digits
    assert F.anderson_darling(x) == pytest.approx(expected, abs=1e-4)


def _bowley_reference(x):
    q25, q50, q75 = np.quantile(x, [0.25, 0.5, 0.75])
    return (q75 + q25 - 2 * q50) / (q75 - q25)


def _g_skew_reference(x):
    ordered = sorted(x)
    low = [v for v in ordered if v <= np.percentile(x, 3)]
    high = [v for v in ordered if v >= np.percentile(x, 97)]
    return np.median(low) + np.median(high) - 2 * np.median(x)


def _anderson_reference(x):
    statistic = stats.anderson(x).statistic
    return 1 / (1.0 + math.exp(-10 * (statistic - 0.3)))


def _histogram_mode_reference(x):
    counts, edges = np.histogram(x, bins="auto")
    top = max(counts)
    centres = [(edges[i] + edges[i + 1]) / 2 for i in range(len(counts)) if counts[i] == top]
    return sum(centres) / len(centres)


@pytest.mark.parametrize(
    "name, kwargs, reference",
    [
        ("burstiness", {}, lambda x: (stats.variation(x) - 1) / (stats.variation(x) + 1)),
        ("pearson_skewness", {}, lambda x: (3 * np.mean(x) - np.median(x)) / np.std(x)),
        ("bowley_skewness", {}, _bowley_reference),
        ("g_skew", {}, _g_skew_reference),
        ("anderson_darling", {}, _anderson_reference),
        ("histogram_mode", {}, _histogram_mode_reference),
        ("moments", {"mom": 2}, lambda x: stats.moment(x, moment=2) / np.std(x)),
        ("moments", {"mom": 3}, lambda x: stats.moment(x, moment=3) / np.std(x)),
        ("moments", {"mom": 5}, lambda x: stats.moment(x, moment=5) / np.std(x)),
    ],
)
@pytest.mark.parametrize("x", RANDOM + [np.arange(30) % 4 - 1.5, -RANDOM[1]], ids=RANDOM_IDS + ["ints", "negative"])
def test_shape_features_match_scipy_and_numpy(name, kwargs, reference, x):
    assert getattr(F, name)(x, **kwargs) == pytest.approx(reference(x), rel=1e-9, abs=1e-12)


@pytest.mark.parametrize(
    "name, kwargs, reference",
    [
        ("anderson_darling", {}, lambda x: 1 / (1.0 + np.exp(-10 * (stats.anderson(x)[0] - 0.3)))),
        ("moments", {}, lambda x: stats.moment(x, moment=1) / np.std(x)),
        ("moments", {"mom": 3}, lambda x: stats.moment(x, moment=3) / np.std(x)),
    ],
)
@pytest.mark.parametrize("dtype", [np.float32, np.float16, np.int8])
def test_shape_features_follow_scipy_on_other_element_types(name, kwargs, reference, dtype):
    x = (RANDOM[1] * 4).astype(dtype)
    with np.errstate(all="ignore"):
        # scipy's float16 powers overflow on their way
        expected = reference(x)
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is type(expected)
    assert result == pytest.approx(expected, rel=1e-12, abs=1e-12)


@pytest.mark.parametrize("dtype", [np.int8, np.uint8, np.int64])
def test_histogram_mode_of_small_integers_does_not_overflow(dtype):
    x = np.array([-105, 90, 122, 90, 91, 0, 3], dtype=np.int64)
    x = x - x.min() if dtype == np.uint8 else x
    assert F.histogram_mode(x.astype(dtype)) == _histogram_mode_reference(x.astype(np.float64))


def test_improved_burstiness_reduces_to_its_length_corrected_form():
    x = RANDOM[1]
    n, r = len(x), stats.variation(x)
    a, b = math.sqrt(n + 1), math.sqrt(n - 1)
    expected = (a * r - b) / ((a - 2) * r + b)
    assert F.improved_burstiness(x) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize(
    "name, kwargs, error",
    [
        ("moments", {"mom": 1.5}, ValueError),
        ("histogram_mode", {"num_bins": "no-such-rule"}, ValueError),
        ("histogram_mode", {"num_bins": -1}, ValueError),
    ],
)
def test_shape_features_pass_argument_errors_on(name, kwargs, error):
    with pytest.raises(error):
        getattr(F, name)(np.arange(10.0), **kwargs)

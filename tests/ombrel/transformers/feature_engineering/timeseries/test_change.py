import math
from fractions import Fraction

import numpy as np
import pytest

import tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.functions as F

pytestmark = pytest.mark.filterwarnings("error")  # results must not depend on the global filter

NAN = math.nan
A = np.array
ONE = A([3.0])


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("rate_of_change", A([2, 4, 8]), {}, 2.0, np.float64),
        ("rate_of_change", ONE, {}, NAN, float),
        ("rate_of_change", A([5.0, NAN, 1.0]), {}, -2.0, np.float64),
        ("rate_of_change", A([5.0, NAN, 1.0]), {"ignore_nan": False}, -4.0 / 3, np.float64),
        ("rate_of_change", A([NAN, 5.0, 1.0]), {"ignore_nan": False}, NAN, np.float64),
        ("sum_of_change", A([1, 4, 2]), {}, 1, np.int64),
        ("sum_of_change", ONE, {}, NAN, float),
        ("absoluate_sum_of_changes", A([1, 4, 2]), {}, 5, np.int64),
        ("absoluate_sum_of_changes", ONE, {}, NAN, float),
        ("abs_energy", A([1, -2, 3]), {}, 14, np.int64),
        ("abs_energy", ONE, {}, 9.0, np.float64),
        ("mean_change", A([1.0, 4.0, 2.0]), {}, 0.5, np.float64),
        ("mean_change", ONE, {}, NAN, np.float64),  # the mean of no change, not the empty NaN
        ("mean_change", A([]), {}, NAN, float),
        ("mean_abs_change", A([1.0, 4.0, 2.0]), {}, 2.5, np.float64),
        ("mean_abs_change", ONE, {}, NAN, np.float64),
        ("mean_abs_change", A([NAN, 2.0]), {}, NAN, np.float64),
        ("mean_abs_change", A([]), {}, NAN, float),
        ("mean_second_derivative_central", A([1.0, 4.0, 2.0, 8.0]), {}, 0.75, np.float64),
        ("mean_second_derivative_central", A([1.0, 4.0, 2.0]), {}, -2.5, np.float64),
        ("mean_second_derivative_central", A([1.0, 3.0, 5.0, 7.0]), {}, 0.0, np.float64),
        ("mean_second_derivative_central", A([1.0, 4.0]), {}, NAN, np.float64),
        ("mean_second_derivative_central", ONE, {}, NAN, np.float64),
        ("mean_second_derivative_central", A([NAN]), {}, NAN, float),
        ("trend_slop", A([1.0, 3.0, 5.0]), {}, 2.0, np.float64),
        ("trend_slop", A([5.0, 3.0, 1.0]), {}, -2.0, np.float64),
        ("trend_slop", A([2.0, 2.0, 2.0]), {}, 0.0, np.float64),
        ("trend_slop", A([1.0, 6.0]), {}, 5.0, np.float64),
        ("trend_slop", ONE, {}, NAN, float),
        ("corr_coefficient", A([1.0, 3.0, 5.0]), {}, 1.0, np.float64),
        ("corr_coefficient", A([5.0, 3.0, 1.0]), {}, -1.0, np.float64),
        ("corr_coefficient", A([2.0, 2.0, 2.0]), {}, 0.0, float),  # scipy gives a plain 0.0
        ("corr_coefficient", A([6.0, 1.0]), {}, -1.0, np.float64),
        ("corr_coefficient", A([6.0, 6.0]), {}, 0.0, float),
        ("corr_coefficient", ONE, {}, NAN, float),
        ("delta_diff", A([1, 4, 2]), {}, 1, np.int64),
        ("delta_diff", ONE, {}, 0.0, np.float64),
        ("past_value", A([7, 1, 2]), {}, 7, np.int64),
        ("past_value", A([NAN, 7.0, 1.0]), {}, 7.0, np.float64),
        ("past_value", A([NAN, 7.0, 1.0]), {"ignore_nan": False}, NAN, np.float64),
    ],
)
def test_worked_examples(name, x, kwargs, expected, kind):
    result = getattr(F, name)(x, **kwargs)
    assert type(result) is kind
    if math.isnan(expected):
        assert math.isnan(result)
    else:
        assert result == pytest.approx(expected, rel=1e-12, abs=1e-15)


MIDDLE_NAN = A([1.0, 4.0, NAN, 2.0, 8.0])


@pytest.mark.parametrize(
    "name",
    [
        "sum_of_change",
        "absoluate_sum_of_changes",
        "trend_slop",
        "abs_energy",
        "mean_abs_change",
        "mean_change",
        "mean_second_derivative_central",
        "corr_coefficient",
    ],
)
def test_a_nan_left_in_spreads(name):
    assert math.isnan(getattr(F, name)(MIDDLE_NAN, ignore_nan=False))


@pytest.mark.parametrize("name, expected", [("rate_of_change", 7.0 / 5), ("delta_diff", 7.0), ("past_value", 1.0)])
def test_end_value_features_read_only_the_ends(name, expected):
    assert getattr(F, name)(MIDDLE_NAN, ignore_nan=False) == pytest.approx(expected)


def test_random_series_against_loops():
    rng = np.random.default_rng(7)
    x = rng.normal(size=200)
    n = len(x)
    diffs = [x[i + 1] - x[i] for i in range(n - 1)]
    second = [(x[i - 1] - 2 * x[i] + x[i + 1]) / 2 for i in range(1, n - 1)]
    slope, _ = np.polyfit(np.arange(n), x, 1)
    assert F.sum_of_change(x) == pytest.approx(math.fsum(diffs), rel=1e-9)
    assert F.absoluate_sum_of_changes(x) == pytest.approx(math.fsum(map(abs, diffs)), rel=1e-12)
    assert F.mean_change(x) == pytest.approx(math.fsum(diffs) / (n - 1), rel=1e-9)
    assert F.mean_abs_change(x) == pytest.approx(math.fsum(map(abs, diffs)) / (n - 1), rel=1e-12)
    assert F.mean_second_derivative_central(x) == pytest.approx(math.fsum(second) / (n - 2), rel=1e-9, abs=1e-12)
    assert F.trend_slop(x) == pytest.approx(slope, rel=1e-9)
    assert F.corr_coefficient(x) == pytest.approx(np.corrcoef(np.arange(n), x)[0, 1], rel=1e-9)


@pytest.mark.parametrize(
    "x",
    [np.random.default_rng(8).normal(size=333) * 1e3, np.random.default_rng(9).uniform(size=10_000)],
    ids=["n333", "n10000"],
)
def test_abs_energy_is_the_sum_of_squares_to_rounding(x):
    result = F.abs_energy(x)
    assert type(result) is np.float64
    assert result == pytest.approx(math.fsum(v * v for v in x.tolist()), rel=1e-12)


def test_regression_failure_gives_nan():
    for name in ("trend_slop", "corr_coefficient"):
        result = getattr(F, name)(A(["1", "2"], dtype=object), ignore_nan=False)
        assert type(result) is float and math.isnan(result)


@pytest.mark.parametrize(
    "x, expected",
    [
        (A([1.0, 2.0, 4.0, 5.0]), 1.0),
        (A([0.0, 1.0, 3.0]), 1.0),
        (A([3.0, 1.0, 3.0, 1.0]), 2.0),
        (A([3.0, NAN, 1.0, 3.0]), 2.0),
    ],
)
def test_mode_abs_change(x, expected):
    result = F.mode_abs_change(x)
    assert type(result) is np.ndarray and result.shape == (1,)
    assert result[0] == expected


def test_mode_abs_change_of_one_value_has_no_change():
    result = F.mode_abs_change(A([4.0]))
    assert result.shape == (1,) and math.isnan(result[0])


def _exact_mean(terms):
    return float(sum(terms, Fraction(0)) / len(terms))


@pytest.mark.parametrize(
    "x",
    [
        np.random.default_rng(10).uniform(0.01, 0.99, size=1000),
        np.random.default_rng(11).normal(size=10_000) * 1e6 + 3e9,
        np.cumsum(np.random.default_rng(12).normal(size=500)),
    ],
    ids=["uniform", "offset", "walk"],
)
def test_mean_changes_match_exact_arithmetic(x):
    # the mean of the changes is the exact rational mean of the float differences' terms
    v = [Fraction(value) for value in x.tolist()]
    changes = [b - a for a, b in zip(v, v[1:])]
    second = [(a - 2 * b + c) / 2 for a, b, c in zip(v, v[1:], v[2:])]
    assert F.mean_change(x) == pytest.approx(_exact_mean(changes), rel=1e-12)
    assert F.mean_second_derivative_central(x) == pytest.approx(_exact_mean(second), rel=1e-12)


@pytest.mark.parametrize(
    "name, x, expected",
    [
        ("mean_change", A([1.0, np.inf, 3.0]), np.float64(NAN)),  # inf - inf, as the changes give
        ("mean_change", A([1e308, -1e308, 1e308]), np.float64(0.0)),
        ("mean_second_derivative_central", A([1.0, np.inf, 3.0, 4.0]), np.float64(NAN)),
        ("mean_change", A([1.0, 4.0, 2.0], dtype=np.float32), np.float32(0.5)),
    ],
)
def test_mean_changes_of_unusual_values(name, x, expected):
    result = getattr(F, name)(x)
    assert type(result) is type(expected)
    np.testing.assert_array_equal(result, expected)

"""Proportion, fit and duplicate features against worked examples, scipy and counting loops.

The proportions count the values that pass their test (they do not sum them)."""

import numpy as np
import pytest
from scipy import stats
from scipy.stats import iqr

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tests.ombrel.transformers.feature_engineering.timeseries.conftest import a, check

NAN = float("nan")
INF = float("inf")
RANDOM = [np.random.default_rng(seed).normal(0.5, 2.0, size=n) for seed, n in [(40, 7), (41, 64)]]
RANDOM.append(np.random.default_rng(42).normal(0.5, 2.0, size=700))
ROUNDED = np.round(RANDOM[1])
CASES = RANDOM + [ROUNDED, np.arange(-10, 25) % 9]
CASE_IDS = ["n7", "n64", "n700", "rounded", "ints"]


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("proportion_values_positive", a(1, 2, -3), {}, 2 / 3, np.floating),
        ("proportion_values_positive", a(1, np.nan), {"ignore_nan": False}, 0.5, np.floating),
        ("proportion_values_positive", a(0.25), {}, 1.0, np.floating),
        ("proportion_values_positive", a(-2.0), {}, 0.0, np.floating),
        ("proportion_values_positive", np.full(4, 3), {}, 1.0, np.floating),
        ("proportion_values_zero", a(0, 0, 5), {}, 2 / 3, np.floating),
        ("proportion_values_zero", a(1, 2), {}, 0.0, np.floating),
        ("proportion_values_zero", a(0, np.nan, 0, 1), {"ignore_nan": False}, 0.5, np.floating),
        ("trimmed_mean", np.arange(1, 11), {}, 5.5, np.floating),
        ("trimmed_mean", a(1, 2, 3, 100), {}, 26.5, np.floating),
        ("trimmed_mean", a(1, 2, 3, 100), {"n": 0.25}, 2.5, np.floating),
        ("trimmed_mean", a(4.0), {}, 4.0, np.floating),
        ("unique_prop", a(1, 1, 2, 3), {}, 0.75, float),
        ("unique_prop", a(2.0), {}, 1.0, float),
        ("unique_prop", np.full(8, 5), {}, 1 / 8, float),
        ("proportion_within_std_mean", a(1, 2, 3, 10), {}, 0.75, np.floating),
        ("proportion_within_std_mean", a(1, 2, 3, 10), {"p": 2}, 1.0, np.floating),
        ("proportion_within_std_mean", a(1, 2, 3, 6), {"p": 0}, 1 / 4, np.floating),
        ("proportion_within_std_mean", a(1, 2, 3, 10), {"p": -1}, 0.0, np.floating),
        ("proportion_within_std_mean", a(1, 2, 3, 10), {"p": "wide"}, NAN, float),
        ("proportion_within_std_mean", a(3.0), {}, 1.0, np.floating),
        ("proportion_within_std_mean", np.full(5, 4), {}, 1.0, np.floating),
        ("proportion_within_std_mean", a(1, np.nan, 3), {"ignore_nan": False}, 0.0, np.floating),
        # median 3, interquartile range 2, band 3 -+ 2.7
        ("proportion_within_std_median", a(1, 2, 3, 4, 100), {}, 0.8, np.floating),
        ("proportion_within_std_median", a(1, 2, 3, 4, 100), {"p": 0}, 0.2, np.floating),
        ("proportion_within_std_median", a(1, 2, 3, 4, 100), {"p": None}, NAN, float),
        ("proportion_within_std_median", a(3.0), {}, 1.0, np.floating),
        ("proportion_within_std_median", a(1, np.nan, 3), {"ignore_nan": False}, 0.0, np.floating),
        ("coefficient_variation", a(2, 4), {}, 1 / 3, np.floating),
        ("coefficient_variation", a(2, 4), {"k": 2}, 1 / 9, np.floating),
        ("coefficient_variation", a(2, 4), {"k": 0.5}, (1 / 3) ** 0.5, np.floating),
        ("coefficient_variation", a(2, 4), {"k": -1}, NAN, float),
        ("coefficient_variation", a(-1, 1), {"k": 0}, 1.0, np.floating),
        ("coefficient_variation", a(-1, 1), {}, INF, np.floating),
        ("coefficient_variation", a(-1, -3), {"k": 0.5}, NAN, np.floating),
        ("coefficient_variation", a(5.0), {}, 0.0, np.floating),
        ("coefficient_variation", a(0.0), {}, NAN, np.floating),
        ("coefficient_variation", a(1, np.nan), {"ignore_nan": False}, NAN, np.floating),
        ("variance_larger_than_standard_deviation", a(0, 2), {}, 0, int),
        ("variance_larger_than_standard_deviation", a(0, 1), {}, 0, int),
        ("variance_larger_than_standard_deviation", a(0, 4), {}, 1, int),
        ("variance_larger_than_standard_deviation", a(3.0), {}, 0, int),
        ("variance_larger_than_standard_deviation", a(0, 4, np.nan), {"ignore_nan": False}, 0, int),
        ("has_duplicate_max", a(1, 3, 3), {}, 1, int),
        ("has_duplicate_max", a(3, 1, 1), {}, 0, int),
        ("has_duplicate_min", a(1, 3, 3), {}, 0, int),
        ("has_duplicate_min", a(3, 1, 1), {}, 1, int),
        ("has_duplicate", a(1, 3, 3), {}, 1, int),
        ("has_duplicate", a(3, 1, 1), {}, 1, int),
        ("has_duplicate", a(3, 1, 2), {}, 0, int),
        ("has_duplicate_max", a(3.0), {}, 0, int),
        ("has_duplicate_min", np.full(3, 2), {}, 1, int),
        ("has_duplicate_max", a(3, 3, np.nan), {"ignore_nan": False}, 0, int),
        ("has_duplicate_min", a(1, 1, np.nan), {"ignore_nan": False}, 0, int),
    ],
)
def test_proportion_features_on_worked_examples(name, x, kwargs, expected, kind):
    check(getattr(F, name)(x, **kwargs), expected, kind)


def _share(x, passes):
    return sum(1 for v in x if passes(v)) / len(x)


def _within(x, centre, spread):
    return _share(x, lambda v: centre - spread <= v <= centre + spread)


@pytest.mark.parametrize(
    "name, kwargs, reference",
    [
        ("proportion_values_positive", {}, lambda x: _share(x, lambda v: v > 0)),
        ("proportion_values_zero", {}, lambda x: _share(x, lambda v: v == 0)),
        ("trimmed_mean", {}, lambda x: stats.trim_mean(x, 0.1)),
        ("trimmed_mean", {"n": 0.3}, lambda x: stats.trim_mean(x, 0.3)),
        ("unique_prop", {}, lambda x: len(set(x.tolist())) / len(x)),
        ("proportion_within_std_mean", {}, lambda x: _within(x, np.mean(x), np.std(x))),
        ("proportion_within_std_mean", {"p": 0.5}, lambda x: _within(x, np.mean(x), np.std(x) / 2)),
        ("proportion_within_std_median", {}, lambda x: _within(x, np.median(x), 1.35 * iqr(x))),
        ("coefficient_variation", {"k": 3}, lambda x: stats.variation(x) ** 3),
        ("variance_larger_than_standard_deviation", {}, lambda x: int(np.var(x) > 1)),
        ("has_duplicate_max", {}, lambda x: int(x.tolist().count(max(x)) > 1)),
        ("has_duplicate_min", {}, lambda x: int(x.tolist().count(min(x)) > 1)),
        ("has_duplicate", {}, lambda x: int(len(set(x.tolist())) < len(x))),
    ],
)
@pytest.mark.parametrize("x", CASES, ids=CASE_IDS)
def test_proportion_features_match_independent_references(name, kwargs, reference, x):
    assert getattr(F, name)(x, **kwargs) == pytest.approx(reference(x), rel=1e-12)


@pytest.mark.parametrize("name, distribution", [("mle_gaussian", stats.norm), ("mle_uniform", stats.uniform)])
@pytest.mark.parametrize("x", CASES + [a(2.5)], ids=CASE_IDS + ["one_value"])
def test_fits_match_scipy(name, distribution, x):
    result = getattr(F, name)(x)
    assert isinstance(result, np.ndarray) and result.dtype == np.float64 and result.shape == (2,)
    np.testing.assert_allclose(result, distribution.fit(x), rtol=1e-14)


@pytest.mark.parametrize("name", ["mle_gaussian", "mle_uniform"])
@pytest.mark.parametrize(
    "x, ignore_nan",
    [(a(1, np.inf, 3), True), (a(1, np.nan, 3), False)],
    ids=["infinite", "nan_kept"],
)
def test_fits_of_values_that_are_not_finite_are_a_nan_pair(name, x, ignore_nan):
    result = getattr(F, name)(x, ignore_nan=ignore_nan)
    assert result.shape == (2,) and np.isnan(result).all()


@pytest.mark.parametrize(
    "name, kwargs, error, message",
    [
        ("trimmed_mean", {"n": 0.6}, ValueError, "Proportion too big"),
        ("coefficient_variation", {"k": "one"}, TypeError, "not supported"),
    ],
)
def test_proportion_features_pass_argument_errors_on(name, kwargs, error, message):
    with pytest.raises(error, match=message):
        getattr(F, name)(np.arange(10.0), **kwargs)
    # an empty series never looks at the parameter
    assert np.isnan(getattr(F, name)(np.array([]), **kwargs))

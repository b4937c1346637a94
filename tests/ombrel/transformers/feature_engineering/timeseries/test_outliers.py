"""Deviation and outlier features against worked examples and brute-force references."""

import math

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions as F
from tests.ombrel.transformers.feature_engineering.timeseries.conftest import a, check

NAN = float("nan")


def with_tail(zeros, value, count):
    return np.concatenate((np.zeros(zeros), np.full(count, float(value))))


@pytest.mark.parametrize(
    "name, x, kwargs, expected, kind",
    [
        ("mean_abs_dev", a(1, 2, 3, 4, 10), {}, 2.4, np.floating),
        ("mean_abs_dev", a(3.0), {}, 0.0, np.floating),
        ("mean_abs_dev", np.full(4, 7), {}, 0.0, np.floating),
        ("mean_abs_dev", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
        ("outlier_segment_count", a(1, 9), {}, 0, int),
        ("outlier_segment_count", with_tail(17, 10, 3), {}, 1 / 18, float),
        ("outlier_segment_count", with_tail(26, 10, 4), {}, 2 / 28, float),
        ("outlier_segment_count", with_tail(26, -10, 4), {}, 2 / 28, float),
        # the tens lie exactly on the band limit 2 + 2 * 4
        ("outlier_segment_count", with_tail(16, 10, 4), {}, 0.0, float),
        ("outlier_segment_count", with_tail(26, 10, 4), {"consecutive": 1}, 4 / 30, float),
        ("outlier_segment_count", with_tail(26, 10, 4), {"consecutive": 0}, 0.0, float),
        ("outlier_segment_count", with_tail(26, 10, 4), {"consecutive": -2}, 0.0, float),
        (
            "outlier_segment_count",
            np.append(with_tail(26, 10, 4), np.nan),
            {"ignore_nan": False},
            0.0,
            float,
        ),
        # a numeric run length longer than the series is not looked at further
        ("outlier_segment_count", a(1, 2, 3), {"consecutive": 3.5}, 0, int),
        ("std_outlier_test", np.arange(1, 11), {}, math.sqrt(5.25 / 8.25), np.floating),
        # per 0 keeps the values strictly between the extremes
        ("std_outlier_test", a(1, 2, 3, 4, 9), {"per": 0}, 0.816497 / 2.785678, np.floating),
        ("std_outlier_test", np.arange(1, 11), {"per": 50}, NAN, np.floating),
        ("std_outlier_test", np.arange(1, 11), {"per": 80}, NAN, np.floating),
        ("std_outlier_test", np.arange(1, 11), {"per": -1}, NAN, float),
        ("std_outlier_test", np.arange(1, 11), {"per": 101}, NAN, float),
        ("std_outlier_test", np.arange(1, 11), {"per": "two"}, NAN, float),
        ("std_outlier_test", np.full(5, 2.0), {}, NAN, np.floating),
        ("std_outlier_test", a(2.0), {}, NAN, np.floating),
        ("std_outlier_test", a(1, np.nan, 3, 4), {"ignore_nan": False}, NAN, np.floating),
        ("mean_outlier_test", np.arange(1, 101), {}, 50.5, np.floating),
        ("mean_outlier_test", np.arange(1, 101), {"per": 50}, NAN, np.floating),
        ("mean_outlier_test", np.arange(1, 101), {"per": -1}, NAN, float),
        ("mean_outlier_test", np.arange(1, 101), {"per": 101}, NAN, float),
        ("mean_outlier_test", a(1, 1, 5, 9, 9), {"per": 0}, 5.0, np.floating),
        ("mean_outlier_test", np.full(3, 4.0), {}, NAN, np.floating),
        ("mean_outlier_test", a(1, np.nan, 3, 4), {"ignore_nan": False}, NAN, np.floating),
        ("p_left", a(1, 2, 3, 4, 5), {}, math.sqrt(2), np.floating),
        ("p_left", a(1, 2, 3, 4, 5), {"th": 0.5}, 1 / math.sqrt(2), np.floating),
        ("p_left", a(4.0), {}, NAN, np.floating),
        ("p_left", np.full(3, 2), {}, NAN, np.floating),
        ("p_left", a(1, np.nan, 3), {"ignore_nan": False}, NAN, np.floating),
    ],
)
def test_outlier_features_on_worked_examples(name, x, kwargs, expected, kind):
    check(getattr(F, name)(x, **kwargs), expected, kind, rel=1e-6)


def _outlier_segment_count_reference(x, consecutive):
    n, m, sigma = len(x), np.mean(x), np.std(x)
    count = 0
    for i in range(n - consecutive + 1):
        flag = False
        for j in range(consecutive):
            if x[i + j] > m + 2 * sigma or x[i + j] < m - 2 * sigma:
                flag = True
            else:
                flag = False
                break
        count += flag
    return count * 1.0 / (n - consecutive + 1)


def _spiky(seed, n):
    rng = np.random.default_rng(seed)
    x = rng.normal(size=n)
    starts = rng.choice(n - 5, size=n // 15, replace=False)
    for start in starts:
        x[start : start + rng.integers(1, 5)] = rng.choice([-6.0, 6.0])
    return x


@pytest.mark.parametrize("consecutive", [1, 2, 3, 4])
@pytest.mark.parametrize("seed, n", [(30, 40), (31, 300)])
def test_outlier_segment_count_matches_the_window_loop(consecutive, seed, n):
    x = _spiky(seed, n)
    expected = _outlier_segment_count_reference(x, consecutive)
    assert expected > 0
    assert F.outlier_segment_count(x, consecutive=consecutive) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize("per", [0, 2, 10, 33.3])
@pytest.mark.parametrize("seed", [32, 33])
def test_trimmed_tests_match_a_loop_over_the_kept_values(per, seed):
    x = _spiky(seed, 120)
    lower, upper = np.percentile(x, per), np.percentile(x, 100 - per)
    kept = [v for v in x if lower < v < upper]
    assert F.mean_outlier_test(x, per=per) == pytest.approx(sum(kept) / len(kept), rel=1e-12)
    assert F.std_outlier_test(x, per=per) == pytest.approx(np.std(kept) / np.std(x), rel=1e-12)


def test_p_left_takes_the_quantile_of_the_deviations_in_standard_deviations():
    x = _spiky(34, 200)
    deviations = np.abs(x - np.mean(x))
    expected = np.quantile(deviations, 0.95) / np.std(x)
    assert F.p_left(x, th=0.05) == pytest.approx(expected, rel=1e-12)


@pytest.mark.parametrize(
    "name, kwargs, error, message",
    [
        ("outlier_segment_count", {"consecutive": 2.0}, TypeError, r"integer, got 2\.0"),
        ("p_left", {"th": 1.5}, ValueError, "Quantiles must be in the range"),
    ],
)
def test_outlier_features_pass_argument_errors_on(name, kwargs, error, message):
    with pytest.raises(error, match=message):
        getattr(F, name)(np.arange(10.0), **kwargs)

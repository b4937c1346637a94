"""Petrosian and Katz fractal dimensions."""

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions

NAN = np.nan


def brute_petrosian(x):
    n = len(x)
    d = [b - a for a, b in zip(x, x[1:])]
    changes = sum(1 for i in range(n - 3) if d[i + 1] * d[i] < 0)  # the last pair is not examined
    return np.log10(n) / (np.log10(n) + np.log10(n / (n + 0.4 * changes)))


@pytest.mark.parametrize(
    "x, expected",
    [
        pytest.param([1, 3, 2, 4], 1.07383, id="one-change"),
        pytest.param([1, 3, 2, 4, 3], 1.10159, id="last-pair-not-examined"),
        pytest.param([4, 1, 7], 1.0, id="three-values"),
        pytest.param([2.0, 2.0, 2.0, 2.0], 1.0, id="constant"),
        pytest.param([5.0], NAN, id="single-value"),
    ],
)
def test_petrosian_fd_examples(x, expected):
    np.testing.assert_allclose(functions.petrosian_fd(np.array(x)), expected, atol=5e-6)


@pytest.mark.filterwarnings("error")
def test_petrosian_fd_of_overflowing_differences():
    # the differences -inf, inf, -inf make two sign changes, as finite ones would
    x = np.array([1e308, -1e308, 1e308, -1e308, 0.0])
    assert functions.petrosian_fd(x) == pytest.approx(brute_petrosian([1.0, -1.0, 1.0, -1.0, 0.0]))


def test_petrosian_fd_matches_sign_change_count():
    x = np.random.default_rng(2).normal(size=50)
    assert functions.petrosian_fd(x) == pytest.approx(brute_petrosian(list(x)))


@pytest.mark.parametrize(
    "x, expected",
    [
        pytest.param([0, 1, 3], 1.0, id="straight-away"),
        pytest.param([0, 2, 1], 2.40942, id="turn-back"),
        pytest.param([0, 1, -1, 1, -1], -2.47723, id="negative-denominator"),
        pytest.param([1.0, 4.0], NAN, id="two-values"),
        pytest.param([3.0, 3.0, 3.0], NAN, id="constant"),
        pytest.param([3.0], NAN, id="single-value"),
    ],
)
def test_katz_fd_examples(x, expected):
    np.testing.assert_allclose(functions.katz_fd(np.array(x)), expected, atol=5e-6)


def test_katz_fd_matches_path_formula():
    x = np.random.default_rng(8).normal(size=30)
    steps = np.abs(np.diff(x))
    length, mean_step, reach = steps.sum(), steps.mean(), max(abs(v - x[0]) for v in x[1:])
    expected = np.log10(length / mean_step) / np.log10(reach / mean_step)
    assert functions.katz_fd(x) == pytest.approx(expected)


def test_kept_nan_makes_katz_nan_and_counts_in_petrosian_length():
    x = np.array([1.0, 3.0, NAN, 2.0, 4.0])
    assert np.isnan(functions.katz_fd(x, ignore_nan=False))
    assert functions.petrosian_fd(x, ignore_nan=False) == pytest.approx(1.0)

"""Lag statistics: time-reversal asymmetry, c3, complexity estimate and symmetry."""

import numpy as np
import pytest

from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions

NAN = np.nan
RNG = np.random.default_rng(21)
NOISE = RNG.normal(size=41)


@pytest.mark.parametrize("shift", [-7, -1, 0, 1, 3, 4, 100])
def test_roll_matches_numpy_roll(shift):
    a = np.array([1, 2, 3])
    np.testing.assert_array_equal(functions._roll(a, shift), np.roll(a, shift))


def brute_tras(x, lag):
    terms = [x[i + 2 * lag] ** 2 * x[i + lag] - x[i + lag] * x[i] ** 2 for i in range(len(x) - 2 * lag)]
    return np.mean(terms)


def brute_c3(x, lag):
    return np.mean([x[i + 2 * lag] * x[i + lag] * x[i] for i in range(len(x) - 2 * lag)])


@pytest.mark.parametrize("lag", [None, 0, 1, 5, 20])
def test_lag_statistics_match_brute_force(lag):
    used = len(NOISE) // 2 if lag is None else lag
    tras = functions.time_reversal_asymmetry_statistic(NOISE, lag)
    assert tras == pytest.approx(brute_tras(NOISE, used))
    assert functions.c3(NOISE, lag) == pytest.approx(brute_c3(NOISE, used))


def test_negative_lag_averages_all_wrapped_terms():
    x, n = NOISE[:9], 9
    expected = np.mean([x[(i - 4) % n] * x[(i - 2) % n] * x[i] for i in range(n)])
    assert functions.c3(x, -2) == pytest.approx(expected)


@pytest.mark.parametrize(
    "x, lag, tras, c3",
    [
        pytest.param([1, 2, 3, 4, 5], None, 72.0, 15.0, id="odd-length-default"),
        pytest.param([1, 2, 3, 4, 5], 1, 116 / 3, 30.0, id="lag-one"),
        pytest.param([1, 2, 3, 4, 5], 3, 0, 0, id="lag-too-large"),
        pytest.param([1, 2, 3, 4], None, 0, 0, id="even-length-default"),
        pytest.param([2.0], None, 0.0, 8.0, id="single-value"),
    ],
)
def test_lag_statistic_examples(x, lag, tras, c3):
    assert functions.time_reversal_asymmetry_statistic(np.array(x), lag) == pytest.approx(tras)
    assert functions.c3(np.array(x), lag) == pytest.approx(c3)


def test_lag_statistics_answer_integer_zero_when_twice_the_lag_reaches_the_length():
    for feature in (functions.time_reversal_asymmetry_statistic, functions.c3):
        result = feature(np.array([1.0, 2.0, 3.0, 4.0]))
        assert result == 0 and type(result) is int


def test_roll_is_looked_up_on_the_module_at_call_time(monkeypatch):
    calls = []
    monkeypatch.setattr(functions, "_roll", lambda a, shift: calls.append(shift) or np.roll(a, shift))
    functions.c3(np.arange(7.0), 2)
    assert sorted(calls) == [-4, -2]


@pytest.mark.parametrize(
    "x, normalize, expected",
    [
        pytest.param([1, 2, 4], False, np.sqrt(5.0), id="small"),
        pytest.param([3.0], False, 0.0, id="single-value"),
        pytest.param([3.0] * 4, False, 0.0, id="constant"),
        pytest.param([3.0] * 4, True, 0.0, id="constant-normalized"),
        pytest.param([1.0, NAN, 2.0], False, 1.0, id="nan-dropped"),
    ],
)
def test_cid_ce_examples(x, normalize, expected):
    assert functions.cid_ce(np.array(x), normalize) == pytest.approx(expected)


def test_cid_ce_matches_path_length_and_normalized_is_scale_free():
    expected = np.sqrt(sum((b - a) ** 2 for a, b in zip(NOISE, NOISE[1:])))
    assert functions.cid_ce(NOISE) == pytest.approx(expected)
    assert functions.cid_ce(NOISE, True) == pytest.approx(functions.cid_ce(-7.5 * NOISE + 3.0, True))


@pytest.mark.parametrize(
    "x, r, expected",
    [
        pytest.param([5.0, 5.0, 5.0], 0.5, 0, id="constant"),
        pytest.param([1, 2, 3], 0.5, 1, id="symmetric"),
        pytest.param([1, 1, 1, 10], 0.5, 1, id="skewed-default-r"),
        pytest.param([1, 1, 1, 10], 0.2, 0, id="skewed-small-r"),
        pytest.param([1, 2, 3], 0.0, 0, id="r-zero"),
    ],
)
def test_symmetry_looking(x, r, expected):
    result = functions.symmetry_looking(np.array(x), r)
    assert result == expected and type(result) is int


@pytest.mark.parametrize(
    "feature, expected",
    [
        (functions.time_reversal_asymmetry_statistic, NAN),
        (functions.c3, NAN),
        (functions.cid_ce, NAN),
        (functions.symmetry_looking, 0),
    ],
)
def test_kept_nan_reaches_the_arithmetic(feature, expected):
    np.testing.assert_equal(feature(np.array([1.0, 2.0, NAN, 4.0, 5.0]), ignore_nan=False), expected)

"""Autoregressive coefficient, augmented Dickey-Fuller features, Friedrich and Langevin."""

import re
from fractions import Fraction

import numpy as np
import pytest
from statsmodels.tsa.ar_model import AutoReg
from statsmodels.tsa.stattools import adfuller

from tessan_ts_libs import _kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions

NAN = np.nan
RNG = np.random.default_rng(17)
NOISE = RNG.normal(size=120)
AR2 = np.zeros(200)
for t in range(2, 200):
    AR2[t] = 0.5 + 0.6 * AR2[t - 1] - 0.3 * AR2[t - 2] + RNG.normal()


def lstsq_parameters(x, k):
    rows = [[1.0] + [x[t - lag] for lag in range(1, k + 1)] for t in range(k, len(x))]
    return np.linalg.lstsq(np.array(rows), x[k:], rcond=None)[0]


@pytest.mark.parametrize(
    "x, k",
    [(AR2, 2), (AR2, 5), (NOISE, 1), (NOISE[:20], 10), (NOISE[:12], 9)],
    ids=["ar2", "ar5", "ar1", "half", "wide"],
)
def test_ar_coefficient_matches_least_squares(x, k):
    expected = lstsq_parameters(x, k)
    result = [functions.ar_coefficient(x, coeff, k) for coeff in range(k + 1)]
    np.testing.assert_allclose(result, expected, rtol=1e-7, atol=1e-9)
    assert functions.ar_coefficient(x, -1, k) == pytest.approx(expected[-1])


def test_ar_coefficient_agrees_with_autoreg_where_it_applies():
    expected = AutoReg(AR2, lags=2, trend="c").fit().params
    result = [functions.ar_coefficient(AR2, coeff, 2) for coeff in range(3)]
    np.testing.assert_allclose(result, expected, rtol=1e-9)
    assert result[1] == pytest.approx(0.6, abs=0.15) and result[2] == pytest.approx(-0.3, abs=0.15)


def test_ar_coefficient_default_order_comes_from_the_cleaned_length():
    x = NOISE[:10].copy()
    x[[1, 4, 6, 8]] = NAN
    clean = x[~np.isnan(x)]
    assert functions.ar_coefficient(x, 3) == pytest.approx(lstsq_parameters(clean, 3)[3])


@pytest.mark.parametrize(
    "x, coeff, k, ignore_nan",
    [
        pytest.param(NOISE[:5], 0, 5, True, id="order-equal-to-length"),
        pytest.param(NOISE[:5], 5, 5, True, id="highest-lag-of-failed-fit"),
        pytest.param(NOISE[:5], 7, 9, True, id="order-beyond-length"),
        pytest.param(np.array([1.0, 2.0, NAN, 4.0, 3.0, 5.0]), 0, 2, False, id="kept-nan"),
        pytest.param(np.array([1.0, 2.0, np.inf, 4.0, 3.0, 5.0]), 2, 2, True, id="infinite"),
        pytest.param(AR2, 3, 2, True, id="coeff-above-order"),
        pytest.param(np.array([4.0]), 1, None, True, id="single-value-default"),
    ],
)
def test_ar_coefficient_without_a_fit_is_nan_for_every_index(capfd, x, coeff, k, ignore_nan):
    assert np.isnan(functions.ar_coefficient(x, coeff, k, ignore_nan))
    assert capfd.readouterr() == ("", "")  # no complaint of the linear algebra printed


@pytest.mark.parametrize("k, error", [(-1, ValueError), (1.5, TypeError)])
def test_ar_coefficient_refuses_bad_order(k, error):
    with pytest.raises(error, match="k"):
        functions.ar_coefficient(AR2, 1, k)


ADF = [
    functions.augmented_dickey_fuller_teststat,
    functions.augmented_dickey_fuller_p_value,
    functions.augmented_dickey_fuller_used_lag,
]


@pytest.mark.parametrize("x", [NOISE, np.cumsum(NOISE), AR2, NOISE[:12]], ids=["noise", "walk", "ar2", "short"])
def test_adf_features_match_statsmodels(x):
    expected = adfuller(x)[:3]
    assert [feature(x) for feature in ADF] == pytest.approx(list(expected), rel=1e-12)
    assert functions.augmented_dickey_fuller_used_lag(x) == int(expected[2])


@pytest.mark.parametrize(
    "x, ignore_nan",
    [
        pytest.param(np.full(30, 2.5), True, id="constant"),
        pytest.param(np.full(30, 0.1), True, id="constant-inexact"),
        pytest.param(np.array([1.0, 3.0, 2.0]), True, id="too-short"),
        pytest.param(np.r_[NOISE[:20], NAN, NOISE[20:40]], False, id="kept-nan"),
        pytest.param(np.r_[NOISE[:20], np.inf, NOISE[20:40]], True, id="infinite"),
    ],
)
def test_adf_features_of_untestable_series_are_nan(x, ignore_nan):
    for feature in ADF:
        result = feature(x, ignore_nan)
        assert type(result) is float and np.isnan(result)


EXPONENTIAL = np.array([0, 1, 3, 7, 15, 31, 63, 127, 255], dtype=float)


@pytest.mark.parametrize("coeff, expected", [(0, 0.0), (1, 1.0), (2, 1.0), (3, NAN), (-1, NAN)])
def test_friedrich_coefficients_of_a_drift_linear_in_the_level(coeff, expected):
    # bin means (0.5, 1.5), (5, 6), (23, 24), (95, 96) lie on change = 1 + level
    result = functions.friedrich_coefficients(EXPONENTIAL, coeff=coeff)
    np.testing.assert_allclose(result, expected, atol=1e-9)


WALK = np.cumsum(np.random.default_rng(29).normal(size=400))


def _binned_polyfit(x, m, r):
    """``np.polyfit`` of degree ``m`` through the mean change against the mean level of ``r``
    quantile bins of the levels; NaN levels are left out, and bins without a known change."""
    levels, changes = x[:-1], np.diff(x)
    kept = ~np.isnan(levels)
    edges = np.quantile(levels[kept], np.linspace(0, 1, r + 1))
    bins = np.clip(np.searchsorted(edges, levels, side="left") - 1, 0, r - 1)
    means = []
    for b in range(r):
        members = kept & (bins == b)
        known = members & ~np.isnan(changes)
        if known.any():
            means.append((levels[members].mean(), changes[known].mean()))
    return np.polyfit(*zip(*means), deg=m)


@pytest.mark.parametrize(
    "x, m, r, ignore_nan",
    [
        pytest.param(WALK, 3, 5, True, id="more-points-than-coefficients"),
        pytest.param(WALK, 2, 2, True, id="two-points-quadratic"),
        pytest.param(WALK, 3, 3, True, id="three-points-cubic"),
        pytest.param(WALK, 2, 1, True, id="one-bin"),
        pytest.param(np.array([1.0, NAN, 2.0, NAN, 3.0, NAN, 4.0, 5.0]), 2, 4, False, id="one-bin-with-a-change"),
    ],
)
@pytest.mark.filterwarnings("ignore:Polyfit may be poorly conditioned")  # the reference's, below full rank
def test_friedrich_coefficients_match_binned_polyfit(capfd, x, m, r, ignore_nan):
    # with no more points than coefficients, polyfit's minimum-norm answer is the one expected
    expected = _binned_polyfit(x, m, r)
    result = [functions.friedrich_coefficients(x, m, r, coeff, ignore_nan) for coeff in range(m + 1)]
    np.testing.assert_allclose(result, expected, rtol=1e-8)
    fixed_point = functions.max_langevin_fixed_point(x, r, m, ignore_nan)
    assert fixed_point == pytest.approx(max(np.roots(expected).real), rel=1e-9)
    assert capfd.readouterr() == ("", "")  # no complaint of the linear algebra printed


# 33 values, multiples of 2**-10 below 2**5: moved by the levels below or scaled by a power of
# two, every value and change stays exact in doubles, and the bin means (eight levels per
# quartile bin) need three bits more
DRIFTING = np.round(np.random.default_rng(23).normal(size=33).cumsum() * 1024) / 1024


def _exact_drift(x):
    """The drift of ``x`` in exact arithmetic: the quartile bins of its 32 levels (distinct, so
    eight per bin), their mean level and change, and the least-squares quadratic through the
    four means from the normal equations. Returns the coefficients, constant first."""
    values = [Fraction(v) for v in x]
    order = sorted(range(32), key=values.__getitem__)
    points = [
        (sum(values[t] for t in members) / 8, sum(values[t + 1] - values[t] for t in members) / 8)
        for members in (order[8 * b : 8 * b + 8] for b in range(4))
    ]
    system = [
        [sum(p**i * p**j for p, _ in points) for j in range(3)] + [sum(p**i * d for p, d in points)] for i in range(3)
    ]
    for i in range(3):  # Gauss-Jordan elimination
        system[i] = [value / system[i][i] for value in system[i]]
        for k in range(3):
            if k != i:
                system[k] = [a - system[k][i] * b for a, b in zip(system[k], system[i])]
    return [row[3] for row in system]


def _drift_features(x, batch):
    """(friedrich_coefficients, max_langevin_fixed_point) of ``x``: per call, or from the kernel,
    which must then answer them itself."""
    if not batch:
        return functions.friedrich_coefficients(x), functions.max_langevin_fixed_point(x)
    names = ["friedrich_coefficients", "max_langevin_fixed_point"]
    table, deferred = _kernels.window_features(x[None, :, None], names, [], 1)
    assert len(deferred) == 0
    return tuple(table[0])


@pytest.mark.parametrize("batch", [False, True], ids=["per-call", "batch"])
@pytest.mark.parametrize(
    "level, scale",
    [
        (0.0, 1.0),
        (1e7, 1.0),
        (1e8, 1.0),
        (1e9, 1.0),
        (-1e9, 1.0),
        (0.0, 2.0**-1030),
        # the values four spacings of the level (or of the subnormals) apart: their bin means
        # fall between the doubles there
        (1e8, 2.0**-14),
        (1e9, 2.0**-11),
        (1e12, 2.0**-1),
        (-1e12, 2.0**-1),
        (1e15, 2.0**9),
        (0.0, 2.0**-1062),
    ],
    ids=[
        "ordinary",
        "1e7",
        "1e8",
        "1e9",
        "-1e9",
        "subnormal",
        "1e8-fine",
        "1e9-fine",
        "1e12",
        "-1e12",
        "1e15",
        "subnormal-fine",
    ],
)
def test_drift_features_equal_the_exact_fit_at_any_level_and_scale(level, scale, batch):
    x = level + DRIFTING * scale
    assert len(set(x[:-1])) == 32 and np.array_equal((x - level) / scale, DRIFTING)
    constant, linear, square = _exact_drift(x)
    friedrich, fixed_point = _drift_features(x, batch)
    assert friedrich == pytest.approx(float(linear), rel=1e-10)
    # the kernel answers the linear coefficient only; the subnormal windows' x^2 coefficient
    # lies beyond the double range
    if not batch and scale > 2.0**-1000:
        assert functions.friedrich_coefficients(x, coeff=0) == pytest.approx(float(square), rel=1e-10)
    # the largest root in u, the level plus the scale times u: the exact quadratic in u, brought
    # to coefficients of ordinary size, has roots that numpy finds to their last digits
    in_u = [
        square * Fraction(scale) ** 2,
        (linear + 2 * square * Fraction(level)) * Fraction(scale),
        constant + linear * Fraction(level) + square * Fraction(level) ** 2,
    ]
    largest = max(map(abs, in_u))
    root = max(np.roots([float(c / largest) for c in in_u]).real)
    # the fixed point is a double at the level: it holds the root to its spacing there
    tolerance = 4 * np.spacing(abs(fixed_point)) / scale + 1e-12 * abs(root)
    assert (fixed_point - level) / scale == pytest.approx(root, abs=tolerance)


@pytest.mark.parametrize(
    "x, ignore_nan",
    [
        pytest.param(np.full(10, 3.0), True, id="constant"),
        pytest.param(np.array([2.0]), True, id="one"),
        pytest.param(np.array([1.0, 2.0]), True, id="two"),
        pytest.param(np.array([NAN, NAN, NAN]), False, id="kept-nan-levels"),
        pytest.param(np.array([1.0, NAN, 2.0, NAN, 3.0, NAN, 4.0, NAN]), False, id="kept-nan-changes"),
    ],
)
def test_friedrich_and_langevin_without_bins_are_nan(x, ignore_nan):
    assert all(np.isnan(functions.friedrich_coefficients(x, 2, 4, c, ignore_nan)) for c in range(3))
    assert np.isnan(functions.max_langevin_fixed_point(x, ignore_nan=ignore_nan))


@pytest.mark.parametrize("feature", [functions.friedrich_coefficients, functions.max_langevin_fixed_point])
def test_non_positive_order_is_an_assertion_error(feature):
    message = "Order of polynomial need to be positive integer, found 0"
    with pytest.raises(AssertionError, match=re.escape(message)):
        feature(EXPONENTIAL, m=0)


@pytest.mark.parametrize(
    "coefficients, expected",
    [
        pytest.param([-1.0, 4.0, -3.0], 3.0, id="roots-one-and-three"),
        pytest.param([1.0, -2.0, 5.0], 1.0, id="complex-roots-real-part"),
        pytest.param([0.0, 0.0, 5.0], NAN, id="no-root"),
        pytest.param([NAN, NAN, NAN], NAN, id="failed-estimate"),
    ],
)
def test_max_langevin_fixed_point_is_the_largest_real_root(monkeypatch, coefficients, expected):
    monkeypatch.setattr(functions, "_estimate_friedrich_coefficients", lambda x, m, r: coefficients)
    np.testing.assert_allclose(functions.max_langevin_fixed_point(NOISE), expected)


def test_max_langevin_fixed_point_of_a_fitted_drift():
    coefficients = functions._estimate_friedrich_coefficients(AR2, 2, 4)
    assert functions.max_langevin_fixed_point(AR2) == pytest.approx(max(np.roots(coefficients).real))

"""Statistics at the ends of the double range, at high levels and at epoch-scale ticks.

The oracle for values near 1e308 or 1e-308 is numpy's, scipy's or statsmodels' answer on the
same values scaled by a power of two (exactly), scaled back by the statistic's degree."""

import math
import warnings
from fractions import Fraction

import numpy as np
import pytest
import scipy.fft
import scipy.stats
from sklearn.metrics import mutual_info_score
from sklearn.preprocessing import MinMaxScaler
from statsmodels.stats.diagnostic import acorr_ljungbox
from statsmodels.tsa.seasonal import seasonal_decompose
from statsmodels.tsa.stattools import acf, adfuller, grangercausalitytests

from tessan_ts_libs.deps.chronel.functions import reducers, transformers

# Values are base * 2^k; a binary statistic's second series is base * 2^partner.
SCALES = {"1e308": (1020, -1000), "1e-308": (-1034, 1000)}
BOUND = 12.0  # the largest base magnitude: 12 * 2^1020 is about 1.3e308


@pytest.fixture
def bases(rng):
    """Two base series whose scaled sums overflow on their way (runs of +-BOUND), held to
    multiples of 2^-20 so that they stay exact as subnormals at 2^-1034."""

    def base(n_noise):
        noise = np.clip(rng.normal(0, 3, n_noise), -BOUND / 2, BOUND / 2)
        noise -= noise.mean()  # so that the sum, and the mean, are finite once scaled
        return np.round(np.concatenate([np.full(16, BOUND), np.full(16, -BOUND), noise]) * 2**20) / 2**20

    return base(33), base(33)


def _dcov2(a, b):
    def centred(v):
        d = np.abs(v[:, None] - v[None, :])
        return d - d.mean(0) - d.mean(1)[:, None] + d.mean()

    return (centred(a) * centred(b)).mean()


def _labels(v):
    bins = math.ceil(math.sqrt(len(v)))
    return np.minimum(np.floor((v - v.min()) / (v.max() - v.min()) * bins), bins - 1)


def _fit_regression(b, period=7.0):
    t = np.arange(len(b), dtype=float)
    design = np.column_stack([np.ones_like(t), t, np.sin(2 * np.pi * t / period), np.cos(2 * np.pi * t / period)])
    return design @ np.linalg.lstsq(design, b, rcond=None)[0]


def _decomposed(b):
    d = seasonal_decompose(b, period=4, model="additive")
    return np.concatenate([d.trend, d.seasonal, d.resid])


def _granger_f(b, c):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return grangercausalitytests(np.column_stack([b, c]), [2], verbose=False)[2][0]["ssr_ftest"][0]


def _line(b):
    fit = scipy.stats.linregress(np.arange(len(b)), b)
    return [fit.slope, fit.intercept, fit.rvalue**2]


def _records(keys):
    return lambda values: np.concatenate([[r[k] for r in values] for k in keys])


# (name, reducer or transform given k, oracle on the base values, degree, how to read the answer)
UNARY = [
    ("sum", lambda k: reducers.sum(), np.sum, 1),
    ("average", lambda k: reducers.average(), np.mean, 1),
    ("median", lambda k: reducers.median(), np.median, 1),
    ("percentile", lambda k: reducers.percentile(0.37), lambda b: np.quantile(b, 0.37), 1),
    ("standard_deviation", lambda k: reducers.standard_deviation(), lambda b: np.std(b, ddof=1), 1),
    ("skewness", lambda k: reducers.skewness(), lambda b: scipy.stats.skew(b, bias=False), 0),
    ("kurtosis", lambda k: reducers.kurtosis(), lambda b: scipy.stats.kurtosis(b, bias=False), 0),
    ("integral", lambda k: reducers.integral(), lambda b: np.trapz(b, np.arange(len(b))), 1),
    ("fft", lambda k: reducers.fft(), lambda b: np.abs(np.fft.rfft(b)), 1),
    ("auto_correlation", lambda k: reducers.auto_correlation(), lambda b: acf(b, nlags=len(b) - 1, fft=False), 0),
    ("distance_variance", lambda k: reducers.distance_variance(), lambda b: math.sqrt(_dcov2(b, b)), 1),
    (
        "histogram",
        lambda k: reducers.histogram(-math.ldexp(BOUND, k), math.ldexp(BOUND, k), 10),
        lambda b: np.histogram(b, 10, (-BOUND, BOUND))[0],
        0,
    ),
    (
        "cdf",
        lambda k: reducers.cdf(-math.ldexp(BOUND, k), math.ldexp(BOUND, k), 7),
        lambda b: np.searchsorted(np.sort(b), np.linspace(-BOUND, BOUND, 8)[1:], side="right") / len(b),
        0,
    ),
    (
        "adf",
        lambda k: reducers.adf(1, 0.05),
        lambda b: adfuller(b, maxlag=1, autolag=None)[0],
        0,
        lambda r: r["statistic"],
    ),
    (
        "regression",
        lambda k: reducers.regression(),
        _line,
        np.array([1, 1, 0]),
        lambda r: [r["slope"], r["intercept"], r["r_squared"]],
    ),
]


TRANSFORMS = [
    ("z_score", lambda k: transformers.z_score(), scipy.stats.zscore, 0),
    (
        "min_max_scaler",
        lambda k: transformers.min_max_scaler(),
        lambda b: MinMaxScaler().fit_transform(b[:, None]).ravel(),
        0,
    ),
    (
        "min_max_scaler(-2, 5)",
        lambda k: transformers.min_max_scaler(-2, 5),
        lambda b: MinMaxScaler(feature_range=(-2, 5)).fit_transform(b[:, None]).ravel(),
        0,
    ),
    ("paa", lambda k: transformers.paa(6), lambda b: [p.mean() for p in np.array_split(b, 6)], 1),
    (
        "sax",
        lambda k: transformers.sax(-math.ldexp(BOUND, k), math.ldexp(BOUND, k), 8),
        lambda b: np.digitize(b, np.linspace(-BOUND, BOUND, 9)[1:-1]),
        0,
    ),
    ("discrete_cosine", lambda k: transformers.discrete_cosine(), lambda b: scipy.fft.dct(b, norm="ortho"), 1),
    ("fit_regression", lambda k: transformers.fit_regression(7.0), _fit_regression, 1),
    (
        "decompose",
        lambda k: transformers.decompose(4, False),
        _decomposed,
        1,
        _records(["trend", "seasonal", "residual"]),
    ),
    (
        "ljung_box",
        lambda k: transformers.ljung_box(65, 1, 5, 1),
        lambda b: acorr_ljungbox(b, lags=[5])["lb_stat"].iloc[0],
        0,
        lambda values: values[0]["statistic"],
    ),
]

BINARY = [
    ("correlation", reducers.correlation, lambda b, c: np.corrcoef(b, c)[0, 1], 0),
    (
        "cross_correlation",
        reducers.cross_correlation,
        lambda b, c: np.correlate(b - b.mean(), c - c.mean(), "full") / (len(b) * b.std() * c.std()),
        0,
    ),
    ("convolve", reducers.convolve, np.convolve, 1),
    ("distance_covariance", reducers.distance_covariance, lambda b, c: math.sqrt(_dcov2(b, c)), 0.5),
    (
        "distance_correlation",
        reducers.distance_correlation,
        lambda b, c: math.sqrt(_dcov2(b, c) / math.sqrt(_dcov2(b, b) * _dcov2(c, c))),
        0,
    ),
    ("mutual_information", reducers.mutual_information, lambda b, c: mutual_info_score(_labels(b), _labels(c)), 0),
    (
        "sbd",
        reducers.sbd,
        lambda b, c: 1 - np.max(np.correlate(b, c, "full")) / (np.linalg.norm(b) * np.linalg.norm(c)),
        0,
    ),
    ("granger", lambda: reducers.granger(2), _granger_f, 0, lambda r: r["F"]),
]


def _read(answer, row):
    read = row[4] if len(row) > 4 else (lambda a: a)
    return np.asarray(read(answer), dtype=float)


def _assert_scaled(actual, oracle, shift):
    """actual == oracle * 2^shift: exactly where that overflows, to 1e-9 elsewhere."""
    oracle = np.asarray(oracle, dtype=float)
    shift = np.broadcast_to(np.asarray(shift), oracle.shape).astype(int)
    expected = np.ldexp(oracle, shift)
    beyond = np.isinf(expected) & np.isfinite(oracle)
    np.testing.assert_array_equal(actual[beyond], expected[beyond])
    np.testing.assert_allclose(np.ldexp(actual, -shift)[~beyond], oracle[~beyond], rtol=1e-9, atol=1e-12)


@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize("row", UNARY, ids=[r[0] for r in UNARY])
def test_unary_statistics_give_the_scaled_answer(series, bases, scale, row):
    k = SCALES[scale][0]
    b = bases[0]
    actual = _read(series(np.ldexp(b, k)).reduce(row[1](k)), row)
    _assert_scaled(actual, row[2](b), np.asarray(row[3]) * k)


@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize("row", TRANSFORMS, ids=[r[0] for r in TRANSFORMS])
def test_transforms_give_the_scaled_answer(series, bases, scale, row):
    k = SCALES[scale][0]
    b = bases[0]
    values = series(np.ldexp(b, k)).transform(row[1](k)).to_numpy()[1]
    if len(row) == 4:
        values = np.asarray(values, dtype=float)
    _assert_scaled(_read(values, row), row[2](b), row[3] * k)


@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize("row", BINARY, ids=[r[0] for r in BINARY])
def test_binary_statistics_scale_each_series_on_its_own(series, bases, scale, row):
    k, partner = SCALES[scale]
    b, c = bases
    answer = series(np.ldexp(b, k)).reduce(series(np.ldexp(c, partner)), row[1]())
    _assert_scaled(_read(answer, row), row[2](b, c), row[3] * (k + partner))


@pytest.mark.parametrize(
    "make,oracle,degree,k",
    [
        (lambda: reducers.c3(2), lambda b: np.mean(b[4:] * b[2:-2] * b[:-4]), 3, 337),
        (lambda: reducers.energy_ratio(2.0**1000), lambda b: np.sum(b * b) / 2.0**1000, 2, 600),
    ],
    ids=["c3", "energy_ratio"],
)
def test_products_whose_sums_overflow_give_the_finite_answer(series, bases, make, oracle, degree, k):
    b = bases[0]
    actual = np.asarray(series(np.ldexp(b, k)).reduce(make()), dtype=float)
    _assert_scaled(actual, oracle(b), degree * k)


def _rounded(q):
    """An exact fraction as the nearest double, infinite beyond the range."""
    try:
        return float(q)
    except OverflowError:
        return math.inf if q > 0 else -math.inf


def _exact_c3(x, lag):
    q = [Fraction(v) for v in x]
    terms = [q[i + 2 * lag] * q[i + lag] * q[i] for i in range(len(q) - 2 * lag)]
    return _rounded(sum(terms) / len(terms))


def _exact_convolution(a, b):
    out = [Fraction(0)] * (len(a) + len(b) - 1)
    for i, u in enumerate(a):
        for j, v in enumerate(b):
            out[i + j] += Fraction(u) * Fraction(v)
    return [_rounded(c) for c in out]


def _spiked(n, at, spike):
    x = np.arange(1.0, n + 1.0)
    x[list(at)] = spike
    return x


@pytest.mark.parametrize(
    "x,lag",
    [
        ([1, 2, 1e250, 3, 4, 5, 6], 1),
        ([1e120, -1e120, 1.0], 0),  # the cubes cancel beyond the range, leaving 1/3
        (_spiked(200, [17, 150], 1e200), 3),
        (_spiked(50, [20], 1e-200) * 1e-100, 2),  # every value below the reach
    ],
    ids=["1e250", "cancelling", "spikes", "tiny"],
)
def test_c3_of_huge_and_ordinary_values_is_exact(series, x, lag):
    assert series(x).reduce(reducers.c3(lag)) == pytest.approx(_exact_c3(x, lag), rel=1e-13)


# The long rows go through the transform, whose error is relative to the largest ordinary output.
@pytest.mark.parametrize(
    "a,b,atol",
    [
        ([1e300, 1, 2, 3], [1e300, 1, 1, 1], 0),
        ([1e-300, 5.0, -1e300], [1e300, 3.0, 1e-300], 0),
        ([1.0, 2.0, 3.0, *np.where(np.arange(140) % 2, 1e300, np.arange(140.0))], [3.0, 2.0, 1e-300, 1e60], 0),
        (_spiked(101, [0], 1e300), _spiked(101, [0], 1e300) ** 0.5, 1e-9),
        (_spiked(150, [40, 41, 149], -1e250), _spiked(90, [3], 1e-250), 1e-9),
    ],
    ids=["short", "both ends", "short with many huge values", "long", "long with spikes"],
)
def test_convolutions_of_huge_and_ordinary_values_are_exact(series, a, b, atol):
    actual = list(series(a).reduce(series(b), reducers.convolve()))
    np.testing.assert_allclose(actual, _exact_convolution(a, b), rtol=1e-12, atol=atol)


def _noise(n, seed, at):
    """n normal values, with the values of `at` ({position: value}) put in."""
    x = np.random.default_rng(seed).normal(size=n)
    x[list(at)] = list(at.values())
    return x


# Runs of infinities of both signs, a NaN and an infinity that meets a zero: more than a few
# non-finite values in long columns.
_MANY = {
    **{i: math.inf for i in range(0, 60, 2)},
    **{i: -math.inf for i in range(41, 101, 2)},
    300: math.nan,
    **{i: math.inf for i in range(450, 470, 2)},
}


# Each non-finite value reaches the outputs np.convolve's direct sums give it: +-inf, or NaN
# where it meets a NaN, a zero or an infinity of the other sign; the rest stay finite.
@pytest.mark.parametrize(
    "a,b",
    [
        (_noise(100, 1, {5: math.inf}), _noise(100, 2, {})),
        (_noise(100, 1, {5: math.inf, 60: -math.inf}), _noise(90, 2, {0: 0.0, 70: math.nan})),
        (_noise(150, 3, {10: 1e300, 40: -math.inf}), _noise(120, 4, {7: math.inf})),
        (_noise(600, 5, _MANY), _noise(100, 6, {10: 0.0})),
        (_noise(300, 7, {i: math.inf for i in range(0, 140, 2)}), _noise(100, 8, {3: 0.0, 50: -math.inf})),
    ],
    ids=["one infinity", "both signs, zero and NaN", "beside a huge value", "many", "many on both sides"],
)
def test_convolutions_with_non_finite_values_follow_numpy(series, a, b):
    expected = np.convolve(a, b)
    assert np.isfinite(expected).any() and np.isinf(expected).any()
    actual = list(series(a).reduce(series(b), reducers.convolve()))
    np.testing.assert_allclose(actual, expected, rtol=1e-9, atol=1e-9)


@pytest.mark.parametrize(
    "values,expected",
    [([1e308, -1e308], 0.0), ([1.7e308] * 3, 1.7e308), ([1.5e308, 1.5e308, -1.5e308], 5e307)],
)
def test_the_reported_means_and_medians_stay_finite(series, values, expected):
    s = series(values)
    assert s.reduce(reducers.average()) == pytest.approx(expected, rel=1e-15)
    assert s.reduce(reducers.median()) == np.median(np.ldexp(values, -1000)) * 2.0**1000


T0S = [0, 10**9, 10**12, 1_700_000_000_000, 1_797_521_017_157_000_000]


@pytest.mark.parametrize("t0", T0S)
@pytest.mark.parametrize("noise", [0.0, 0.3])
def test_regression_does_not_depend_on_where_the_ticks_start(series, rng, t0, noise):
    offsets = np.cumsum(rng.integers(1, 1000, 60))
    y = 2 + 0.5 * offsets + rng.normal(0, noise, 60) * offsets.std()
    fit = scipy.stats.linregress(offsets, y)
    out = series(y, [t0 + int(o) for o in offsets]).reduce(reducers.regression())
    assert out["slope"] == pytest.approx(fit.slope, rel=1e-12)
    assert out["r_squared"] == pytest.approx(fit.rvalue**2, rel=1e-12) and 0 <= out["r_squared"] <= 1
    # The intercept is at tick 0: the fitted value there.
    assert out["intercept"] == pytest.approx(fit.intercept - fit.slope * t0, rel=1e-12, abs=1e-8)


@pytest.fixture
def stationary(rng):
    e = rng.normal(size=240)
    ar = np.zeros_like(e)
    for i in range(1, len(e)):
        ar[i] = 0.4 * ar[i - 1] + e[i]
    return ar, np.concatenate([[0.0, 0.0], 0.6 * ar[:-2]]) + rng.normal(0, 0.5, 240)


@pytest.mark.parametrize("level", [0.0, 1e6, 1e8, 1e9, 1e12])
def test_adf_and_granger_do_not_depend_on_the_level(series, stationary, level):
    x, y = (v + level for v in stationary)
    centred_x, centred_y = x - x.mean(), y - y.mean()
    out = series(x).reduce(reducers.adf(2, 0.05))
    assert out["statistic"] == pytest.approx(adfuller(centred_x, maxlag=2, autolag=None)[0], rel=1e-8)
    granger = series(y).reduce(series(x), reducers.granger(2))
    assert granger["F"] == pytest.approx(_granger_f(centred_y, centred_x), rel=1e-8)

"""Moment statistics against exact answers on the same doubles.

The references take the values as fractions: the exact mean, the exact deviations from it and
their exact sums, rounded once at the end. A statistic that does not depend on the level must
give the same digits at 1e15 as at 0, and equal values have no spread at all, however their
computed mean rounds."""

import math
from fractions import Fraction

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.functions import reducers, transformers


def _deviations(values):
    q = [Fraction(v) for v in values]
    mean = sum(q) / len(q)
    return [v - mean for v in q]


def _signed_root(square, sign):
    """sqrt(square), negative when the fraction `sign` is: both may lie beyond the double range."""
    shift = (square.numerator.bit_length() - square.denominator.bit_length()) // 2
    root = math.ldexp(math.sqrt(square / Fraction(4) ** shift), shift)
    return -root if sign < 0 else root


def _sd(x):
    d = _deviations(x)
    return _signed_root(sum(v * v for v in d) / (len(d) - 1), 1)


def _skewness(x):
    d, n = _deviations(x), len(x)
    m2, m3 = (sum(v**k for v in d) / n for k in (2, 3))
    return _signed_root(m3 * m3 / m2**3, m3) * math.sqrt(n * (n - 1)) / (n - 2)


def _kurtosis(x):
    d, n = _deviations(x), len(x)
    m2, m4 = (sum(v**k for v in d) / n for k in (2, 4))
    return float(Fraction(n - 1, (n - 2) * (n - 3)) * ((n + 1) * (m4 / m2**2 - 3) + 6))


def _auto_correlation(x):
    d = _deviations(x)
    total = sum(v * v for v in d)
    return [float(sum(d[i] * d[i + k] for i in range(len(d) - k)) / total) for k in range(len(d))]


def _z_score(x):
    d = _deviations(x)
    m2 = sum(v * v for v in d) / len(d)
    return [_signed_root(v * v / m2, v) for v in d]


def _correlation(x, y):
    dx, dy = _deviations(x), _deviations(y)
    xy = sum(a * b for a, b in zip(dx, dy))
    return _signed_root(xy * xy / (sum(a * a for a in dx) * sum(b * b for b in dy)), xy)


def _cross_correlation(x, y):
    """np.correlate(x - mean, y - mean, "full") / (n sd_x sd_y), ddof 0."""
    dx, dy = _deviations(x), _deviations(y)
    scale = sum(a * a for a in dx) * sum(b * b for b in dy) * len(dx) / len(dy)
    out = []
    for k in range(len(dx) + len(dy) - 1):
        c = sum(dx[i] * dy[i - k + len(dy) - 1] for i in range(len(dx)) if 0 <= i - k + len(dy) - 1 < len(dy))
        out.append(_signed_root(c * c / scale, c))
    return out


UNARY = [
    ("standard_deviation", lambda s: s.reduce(reducers.standard_deviation()), _sd),
    ("skewness", lambda s: s.reduce(reducers.skewness()), _skewness),
    ("kurtosis", lambda s: s.reduce(reducers.kurtosis()), _kurtosis),
    ("auto_correlation", lambda s: list(s.reduce(reducers.auto_correlation())), _auto_correlation),
    ("z_score", lambda s: s.transform(transformers.z_score()).to_numpy()[1].astype(float), _z_score),
]
# (name, reducer, reference, the partner's length)
BINARY = [
    ("correlation", reducers.correlation, _correlation, 120),
    ("cross_correlation", reducers.cross_correlation, _cross_correlation, 70),
]

# Columns made from standard normal noise, rounded to doubles as they fall.
LEVELS = {
    "ordinary": lambda noise: noise,
    "1e15 + 10 N": lambda noise: 1e15 + 10 * noise,
    "1e12 + N": lambda noise: 1e12 + noise,
    "-3e9 + 1e-4 N": lambda noise: -3e9 + 1e-4 * noise,
    "1e300 + 1e288 N": lambda noise: 1e300 + 1e288 * noise,
    "3e-300 + 1e-310 N": lambda noise: 3e-300 + 1e-310 * noise,
    "1 or 1 + 2^-52": lambda noise: 1.0 + np.ldexp((noise > 0).astype(float), -52),  # one last place
}


@pytest.fixture(params=LEVELS, ids=list(LEVELS))
def levelled(request, rng):
    noise = rng.normal(size=(2, 120))
    noise[1] = 0.6 * noise[0] + 0.8 * noise[1]  # a partner that correlates with the first
    return LEVELS[request.param](noise)


def _assert_exact(actual, expected):
    np.testing.assert_allclose(np.asarray(actual, dtype=float), expected, rtol=1e-11, atol=1e-13)


@pytest.mark.parametrize("name,statistic,exact", UNARY, ids=[u[0] for u in UNARY])
def test_moments_do_not_depend_on_the_level(series, levelled, name, statistic, exact):
    x = levelled[0]
    _assert_exact(statistic(series(x)), exact(x))


@pytest.mark.parametrize("name,make,exact,length", BINARY, ids=[b[0] for b in BINARY])
def test_correlations_do_not_depend_on_the_level(series, levelled, name, make, exact, length):
    x, y = levelled[0], levelled[1][:length]
    _assert_exact(series(x).reduce(series(y), make()), exact(x, y))


EQUAL = {
    "0.1 x 3": [0.1] * 3,
    "0.1 x 6": [0.1] * 6,
    "0.3 x 10": [0.3] * 10,
    "0.1 x 997 with gaps": [0.1] * 500 + [math.nan] + [0.1] * 497,
    "1.7e308 x 3": [1.7e308] * 3,
    "1e300 / 3 x 7": [1e300 / 3] * 7,
    "subnormal x 5": [3 * 5e-324] * 5,
}


@pytest.mark.parametrize("values", EQUAL.values(), ids=list(EQUAL))
def test_equal_values_have_no_spread(series, values):
    s = series(values)
    assert s.reduce(reducers.standard_deviation()) == 0.0
    assert math.isnan(s.reduce(reducers.skewness()))
    assert math.isnan(s.reduce(reducers.kurtosis()))
    assert np.isnan(list(s.reduce(reducers.auto_correlation()))).all()
    assert np.isnan(s.transform(transformers.z_score()).to_numpy()[1].astype(float)).all()
    assert math.isnan(s.reduce(series(np.arange(len(values), dtype=float)), reducers.correlation()))

"""The batch kernel and the per-call functions on windows whose answer cancels a level or a huge
value: both equal the answer of exact rational arithmetic on the same doubles, or the answer of
the window without its level."""

from fractions import Fraction

import numpy as np
import pytest

from tessan_ts_libs import _kernels as kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries import functions
from tests._numeric import assert_equal_within_ulps

TINY = 2.0**-1074  # the least subnormal

# cos(2 pi t) at the turns t where a window of 3, 4 or 6 values takes it: all rational
_COSINES = {
    Fraction(0): Fraction(1),
    Fraction(1, 6): Fraction(1, 2),
    Fraction(1, 4): Fraction(0),
    Fraction(1, 3): Fraction(-1, 2),
    Fraction(1, 2): Fraction(-1),
    Fraction(2, 3): Fraction(-1, 2),
    Fraction(3, 4): Fraction(0),
    Fraction(5, 6): Fraction(1, 2),
}


def _exact_real_parts(window):
    n = len(window)
    return [
        float(sum(Fraction(v) * _COSINES[Fraction(j * k % n, n)] for j, v in enumerate(window)))
        for k in range(n // 2 + 1)
    ]


def _exact_slope(window):
    offsets = [Fraction(2 * i - (len(window) - 1), 2) for i in range(len(window))]
    return float(sum(d * Fraction(v) for d, v in zip(offsets, window)) / sum(d * d for d in offsets))


def _kernel(window, name):
    table, deferred = kernels.window_features(np.asarray(window, dtype=float)[None, :, None], [name], [], 1)
    assert len(deferred) == 0
    return table[0]


_FOUR = [0.0, 1.0, 3.0, 2.0]
_SIX = [0.0, 1.0, 3.0, 2.0, 5.0, 4.0]

FOURIER_WINDOWS = [
    pytest.param(_FOUR, id="level-0"),
    *(pytest.param([level + v for v in _FOUR], id=f"level-{level:g}") for level in (1e8, 1e12, 1e15, -1e15)),
    pytest.param([1e12 + v for v in _SIX], id="six-at-level-1e12"),
    # the huge value's cosine is 0 in the first coefficient and +-1 in the others
    pytest.param([-0.054, 0.220, 1.314, 1e200], id="spike-last"),
    pytest.param([0.3, 1e200, -0.7, 0.9], id="spike-second"),
    pytest.param([3 * TINY, 10 * TINY, -7 * TINY, 4 * TINY], id="subnormal-four"),
    pytest.param([v * TINY for v in (3, 10, -7, 4, 1, -2)], id="subnormal-six"),
]


@pytest.mark.parametrize("window", FOURIER_WINDOWS)
def test_fourier_real_parts_are_exact_where_a_level_or_a_huge_value_cancels(window):
    expected = _exact_real_parts(window)
    assert_equal_within_ulps(functions.fft_coefficient_real(np.array(window)), expected)
    assert_equal_within_ulps(_kernel(window, "fft_coefficient_real"), expected)


@pytest.mark.parametrize("length", [5, 7, 8, 33])
@pytest.mark.parametrize("level", [1e8, 1e12, 1e15, -1e15])
def test_fourier_coefficients_past_the_first_do_not_see_the_level(level, length):
    # small integers: the window plus the level is exact, and the coefficients past the first
    # are those of the offsets alone, which numpy takes to the rounding of values below 10
    offsets = np.random.default_rng(length).integers(-9, 10, size=length).astype(float)
    spectrum = np.fft.rfft(offsets)[1:]
    tolerance = 1e-15 * length * 10
    window = level + offsets
    for name, expected in (("fft_coefficient_real", spectrum.real), ("fft_coefficient_abs", np.abs(spectrum))):
        per_call = getattr(functions, name)(window)
        np.testing.assert_allclose(per_call[1:], expected, rtol=0, atol=tolerance, err_msg=name)
        np.testing.assert_allclose(_kernel(window, name)[1:], expected, rtol=0, atol=tolerance, err_msg=name)


def test_a_huge_value_at_a_quarter_turn_leaves_no_trace_in_that_coefficient():
    # at position 2 of 8 values the cosine of every odd coefficient is exactly 0
    window = np.array([0.5, -1.25, 1e200, 2.0, 0.75, -0.5, 3.0, 1.5])
    without = window.copy()
    without[2] = 0.0
    expected = np.fft.rfft(without).real[1::2]
    for answer in (functions.fft_coefficient_real(window), _kernel(window, "fft_coefficient_real")):
        np.testing.assert_allclose(answer[1::2], expected, rtol=0, atol=1e-14)


_SEVEN = [0.3, -0.2, 0.5, 0.8, 0.1, -0.7, 0.2]

SLOPE_WINDOWS = [
    pytest.param(_SEVEN, id="level-0"),
    *(pytest.param([level + v for v in _SEVEN], id=f"level-{level:g}") for level in (1e8, 1e12, 1e15, -1e15)),
    # the middle value's time offset is zero: the slope does not depend on it
    pytest.param(_SEVEN[:3] + [1e200] + _SEVEN[4:], id="spike-middle"),
    pytest.param(_SEVEN[:3] + [-1e300] + _SEVEN[4:], id="spike-middle-negative"),
    pytest.param([1e200] + _SEVEN[1:], id="spike-first"),
    pytest.param([1e15 + v for v in (0.0, 1.0, 3.0, 2.0, 5.0, 4.0)], id="even-at-level-1e15"),
    pytest.param([v * TINY for v in (3, 10, -7, 4, 1, -2, 6)], id="subnormal"),
]


@pytest.mark.parametrize("window", SLOPE_WINDOWS)
def test_trend_slope_is_the_exact_least_squares_slope(window):
    expected = _exact_slope(window)
    assert_equal_within_ulps(functions.trend_slop(np.array(window)), expected)
    assert_equal_within_ulps(_kernel(window, "trend_slop")[0], expected)


def test_trend_slope_of_integers_beyond_the_doubles_cancels_their_level():
    # the kernel takes doubles; the per-call function keeps integers, whose offsets are exact
    window = np.array([2**60 + 1, 2**60 + 2, 2**60 + 4, 2**60 + 3])
    assert functions.trend_slop(window) == _exact_slope([int(v) for v in window]) == 0.8

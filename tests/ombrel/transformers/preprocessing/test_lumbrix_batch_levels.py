"""The batch kernel's level and transform features against the per-call functions on windows
at the edges of their domains: NaN and infinities where the functions give them, ties, flat
windows and ranges at the ends of the double range."""

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs import _kernels as kernels
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import mapper
from tests._numeric import assert_equal_within_ulps

BIG, TINY = 1e308, 5e-324

EDGE_WINDOWS = {
    # logit: 0 and 1 give -inf and inf, outside [0, 1] NaN; near 0.5 the two ways of forming it differ
    "logit": [[0.0, 1.0, 0.5, 1.5, -0.2, 0.3, 0.65, 0.49999999]],
    # non-positive values are raised to the floor before the logarithm
    "box_cox": [[0.0, -3.0, 1e-30, 1e-20, 2.5, 1e300, 0.999999]],
    # zero divisors count as the floor; huge changes are clipped
    "relative_differencing": [[0.0, 0.0, 5.0, -1e-21, 3.0, 1e-300, 1e300, -BIG]],
    # clipped short of +-1 so that the transform stays finite
    "fisher": [[-1.0, 1.0, 0.99999999, -5.0, 0.5, 1 - 1e-17]],
    "ans_combe": [[-0.375, -1.0, 0.0, 2.0, 1e300]],
    "quantize": [
        [0.0, 0.0, 0.0, 1.0],
        [1.0, 2.0, 3.0, 4.0, 5.0],
        [3.0, 3.0, 3.0, 3.0, 3.0, 3.0],
        [-26.0, -32.0, -48.0, 11.0, -30.0, 17.0, 13.0],  # equidistant from two edges
        [-BIG, BIG, 0.0, 1.0],  # distances beyond the double range
    ],
    "flat_spots": [
        [-BIG, BIG, 0.0, 0.0],  # a range beyond the double range: no ten edges
        [0.0, TINY, 0.0, TINY, TINY],  # a step that underflows to zero
        [0.0, 0.0, 0.0, 0.0],
        [-2.0, -2.0, -2.0, -2.0, -2.0],
        [0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0],  # values on the edges
        [5.0, 5.0, 5.0, 1.0, 1.0, 9.0],
        [1e6, 1e6, 1e6 + 2**-33, 1e6 + 100 * 2**-33],  # 0.1 % of the range rounds away
    ],
    "high_low_mu": [[2.0, 2.0, 2.0, 2.0], [0.0, 0.0, 0.0, 1.0], [-BIG, BIG, BIG, 0.0]],
    "lumpiness": [[1.0, 1.0, 2.0, 2.0, 7.0], [BIG, -BIG, 0.0, 1.0]],
    "stability": [[1.0, 1.0, 1.0, 1.0], [BIG, -BIG, BIG, 1.0]],
    "median_crossing_points": [[1.0, 2.0, 2.0, 2.0, 3.0], [0.0, 1.0, 0.0, 1.0]],
    "mean_crossing_points": [[1.0, 1.0, 1.0, 1.0], [0.0, 3.0, 0.0, 3.0, 0.0]],
    "piecewise_aggregate_mean": [[1.0, 2.0, 3.0, 4.0], [1.0, 2.0, 3.0, 4.0, 5.0], [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7]],
    "piecewise_aggregate_median": [[4.0, 1.0, 3.0, 2.0], [5.0, 1.0, 4.0, 3.0, 2.0], [-0.0, -0.0, 1.0, 2.0, 2.0]],
}


# The per-call functions take these through numpy's vectorised logarithms, whose last bits
# depend on the processor.
_THROUGH_NUMPY_TRANSCENDENTALS = {"box_cox", "fisher"}


@pytest.mark.parametrize(
    "name, window",
    [
        pytest.param(name, window, id=f"{name}-{i}")
        for name, windows in EDGE_WINDOWS.items()
        for i, window in enumerate(windows)
    ],
)
def test_edge_windows_equal_the_per_call_function(name, window):
    values = np.array(window)
    table, deferred = kernels.window_features(values[None, :, None], [name], [], 1)
    expected = np.atleast_1d(np.asarray(mapper(name)(pd.Series(values)), dtype=float))
    assert len(deferred) == 0
    if name in _THROUGH_NUMPY_TRANSCENDENTALS:
        assert_equal_within_ulps(table[0], expected)
    else:
        np.testing.assert_array_equal(table[0], expected)


@pytest.mark.parametrize("length", [4, 5, 8, 13, 64])
def test_cosine_transform_equals_scipy_on_every_window_length(length):
    scipy_fftpack = pytest.importorskip("scipy.fftpack")
    values = np.random.default_rng(length).normal(size=(3, length)) * [[1.0], [1e-8], [1e8]]
    table, _ = kernels.window_features(values[:, :, None], ["discrete_cosine"], [], 1)
    expected = scipy_fftpack.dct(values, axis=1)
    # coefficients near zero carry the rounding noise of the window's scale
    scale = length * np.abs(values).max(axis=1, keepdims=True)
    assert np.all(np.abs(table - expected) <= 1e-12 * np.abs(expected) + 1e-14 * scale)


def test_widths_equal_the_per_call_functions_on_every_window_length():
    names = [*EDGE_WINDOWS, "discrete_cosine"]
    rng = np.random.default_rng(7)
    for length in range(4, 65):
        values = pd.Series(rng.normal(size=length))
        expected = [np.atleast_1d(mapper(name)(values)).size for name in names]
        assert kernels.window_feature_widths(names, [], length) == expected, length

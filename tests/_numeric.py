"""Comparisons for values that an independent library computes with its own rounding."""

import numpy as np


def assert_equal_within_ulps(actual, expected, ulps=4):
    """Equal (NaN where NaN, the same infinities), except that finite values may differ in their
    last ``ulps`` units: numpy's vectorised logarithms and exponentials round differently on
    processors with and without AVX-512."""
    actual, expected = np.asarray(actual, dtype=float), np.asarray(expected, dtype=float)
    assert actual.shape == expected.shape
    same = (actual == expected) | (np.isnan(actual) & np.isnan(expected))
    with np.errstate(invalid="ignore"):
        spacing = np.spacing(np.maximum(np.abs(actual), np.abs(expected)))
        near = np.isfinite(actual) & np.isfinite(expected) & (np.abs(actual - expected) <= ulps * spacing)
    apart = ~(same | near)
    assert not apart.any(), (actual[apart], expected[apart])

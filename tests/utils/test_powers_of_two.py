from fractions import Fraction

import numpy as np
import pytest

from tessan_ts_libs.utils._powers_of_two import largest_exponent


@pytest.mark.parametrize(
    "values",
    [
        pytest.param([1.0], id="one"),
        pytest.param([0.5, -0.25], id="half"),
        pytest.param([-3.0, 2.0, 0.0], id="negative-largest"),
        pytest.param([1e300, -np.finfo(float).max], id="largest-double"),
        pytest.param([5e-324], id="smallest-subnormal"),
        pytest.param([2.0**-1022, 0.0], id="smallest-normal"),
    ],
)
def test_largest_exponent_brackets_the_largest_magnitude(values):
    e = largest_exponent(np.array(values))
    largest = max(Fraction(abs(v)) for v in values)
    assert type(e) is int and Fraction(2) ** (e - 1) <= largest < Fraction(2) ** e


@pytest.mark.parametrize(
    "values",
    [[], [0.0, -0.0], [np.nan, 1.0], [1.0, np.nan], [1.0, np.inf], [-np.inf]],
    ids=["empty", "zeros", "nan-first", "nan-last", "infinity", "negative-infinity"],
)
def test_largest_exponent_is_zero_with_nothing_to_scale(values):
    assert largest_exponent(np.array(values)) == 0

"""Scaling by powers of two, which rounds nothing: the exponent that brings values near 1."""

import numpy as np


def largest_exponent(values):
    """The exponent e with 2**(e - 1) <= max |values| < 2**e.

    0 when there is nothing to scale: no values, all 0, or a largest that is not finite (NaN or
    an infinity, which no power of two brings near 1).
    """
    largest = np.max(np.abs(values), initial=0.0)
    return int(np.frexp(largest)[1]) if np.isfinite(largest) else 0

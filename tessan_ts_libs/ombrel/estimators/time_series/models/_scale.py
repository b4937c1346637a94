"""The unit of a series, against which the forecasters' fixed thresholds are read."""

import numpy as np


def unit_exponent(values):
    """The exponent e <= 0 of the series' unit 2**e: 1 for a series that spreads over 1/2 or more,
    else the power of two at or just above its spread.

    The spread is the range of the finite values; a constant series spreads over its magnitude.
    A threshold fixed for series of ordinary size (1e-10, 1e-8) times the unit keeps its value
    there and shrinks with a narrower series, so that a series scaled down by a power of two
    meets the threshold where the series itself did. A power of two scales without rounding.
    """
    finite = np.asarray(values, dtype=np.float64)
    finite = finite[np.isfinite(finite)]
    if not finite.size:
        return 0
    spread = float(finite.max()) - float(finite.min()) or float(np.abs(finite).max())
    if not np.isfinite(spread) or spread == 0.0:
        return 0
    return min(0, int(np.frexp(spread)[1]))

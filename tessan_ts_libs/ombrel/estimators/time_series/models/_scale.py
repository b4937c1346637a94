"""The unit of a series, against which the forecasters' fixed thresholds are read."""

import numpy as np

# From a spread of 2**_WIDEST on, squares of the series' values can leave the double range.
_WIDEST = 500


def unit_exponent(values):
    """The exponent e of the series' unit 2**e: 1 (e = 0) for a series that spreads over 1/2 to
    2**500, else the power of two at or just above its spread.

    The spread is the range of the finite values; a constant series spreads over its magnitude.
    A threshold fixed for series of ordinary size (1e-10, 1e-8) times the unit keeps its value
    there and follows a narrower or far wider series. A series scaled by a power of two (which
    rounds nothing) meets the threshold where the series itself did when both spreads lie
    outside the band 1/2 to 2**500 and both ranges are finite: within the band the unit stays 1
    and does not follow the scale.
    """
    finite = np.asarray(values, dtype=np.float64)
    finite = finite[np.isfinite(finite)]
    if not finite.size:
        return 0
    spread = float(finite.max()) - float(finite.min()) or float(np.abs(finite).max())
    if spread == 0.0:
        return 0
    if not np.isfinite(spread):  # the range itself overflows: the series is that wide
        return 1025
    exponent = int(np.frexp(spread)[1])
    return exponent if exponent < 0 or exponent > _WIDEST else 0

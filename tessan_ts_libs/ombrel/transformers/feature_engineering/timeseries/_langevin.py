"""Friedrich drift coefficients and the largest fixed point of the fitted Langevin drift."""

import numpy as np
import pandas as pd

from tessan_ts_libs.utils._powers_of_two import largest_exponent

from ._shared import NAN, face, prepare, quiet

__all__ = [
    "friedrich_coefficients",
    "_estimate_friedrich_coefficients",
    "max_langevin_fixed_point",
]


def _estimate_friedrich_coefficients(x, m, r):
    """Fits the drift: a polynomial of order ``m`` through the mean change against the mean level.

    The levels are cut into ``r`` quantile bins. Returns the coefficients, highest power first
    (an array that also keeps the centred fit they come from, see ``_Drift``), or m + 1 NaN
    values when the binning or the fit fails (a series too short or too flat).
    """
    # an explicit raise, so that the check also holds when assertions are disabled
    if not m > 0:
        raise AssertionError("Order of polynomial need to be positive integer, found {}".format(m))
    if np.isnan(x[:-1]).all():  # no level with a change to bin: one value, or NaN levels only
        return [np.nan] * (m + 1)
    with quiet():
        return _fit_binned_drift(x, m, r)


def _fit_binned_drift(x, m, r):
    # Integer bin codes rather than pandas' interval labels, which round the edges to a few
    # digits: subnormal edges become NaN (and every bin is lost), edges of levels far from zero
    # merge. Repeated edges are still refused, with a ValueError.
    # Each bin averages the levels' offsets from a middle level rather than the levels: a mean
    # at the level would be rounded there, and lose the digits the fit needs. Values are scaled
    # by a power of two near 1 first, so that no mean is rounded among subnormals either.
    exponent = largest_exponent(x[np.isfinite(x)])
    scaled = np.ldexp(x, -exponent)
    levels = scaled[:-1]
    finite = levels[np.isfinite(levels)]
    origin = float(np.partition(finite, len(finite) // 2)[len(finite) // 2]) if len(finite) else 0.0
    df = pd.DataFrame({"signal": x[:-1], "offset": levels - origin, "delta": np.diff(scaled)})
    try:
        df["quantiles"] = pd.qcut(df.signal, r, labels=False)
    except ValueError:
        return [np.nan] * (m + 1)
    quantiles = df.groupby("quantiles")
    result = pd.DataFrame({"offset": quantiles.offset.mean(), "delta": quantiles.delta.mean()})
    result.dropna(inplace=True)
    if result.empty:  # no bin has a mean change (the changes are NaN kept in)
        return [np.nan] * (m + 1)
    return _centred_polyfit(result.offset.to_numpy(), result.delta.to_numpy(), m, origin, exponent)


class _Drift(np.ndarray):
    """The drift's coefficients in the level, highest power first, and the fit they come from.

    ``centred`` holds the coefficients in u = (level - ``centre``) / 2**``unit_exponent``, in
    which the fit was made (of the change over a power of two, which moves no root). Far from
    zero the coefficients in the level cancel one another to their last digits at the fixed
    points; the roots are taken in u.
    """

    def __new__(cls, coefficients, centred, centre, unit_exponent):
        drift = np.asarray(coefficients, dtype=np.float64).view(cls)
        drift.centred, drift.centre, drift.unit_exponent = centred, centre, unit_exponent
        return drift


def _taylor_shift(coefficients, shift):
    """The coefficients of p(t - shift), highest power first, from those of p(t)."""
    c = list(coefficients)
    for stop in range(1, len(c)):
        for k in range(1, len(c) - stop + 1):
            c[k] -= shift * c[k - 1]
    return np.array(c)


def _centred_polyfit(offsets, change, m, origin, exponent):
    """``np.polyfit(level, change * 2**exponent, m)`` made on the levels centred on their mean,
    as a ``_Drift``, where level = (``origin`` + ``offsets``) * 2**``exponent``.

    Far from zero the powers of the levels agree in all their leading digits and the fit on
    them loses every digit; centred, the levels keep their spread, which the offsets hold to
    their own digits. Both variables are scaled by powers of two, which rounds nothing, so that
    no power leaves the double range. The centred coefficients are then shifted back to the
    level. With no more points than coefficients the fit is not determined and polyfit's
    minimum-norm answer depends on the origin (one point centred on itself is all zeros, which
    the solver refuses): the levels are then not centred.
    """
    if not (np.isfinite(offsets).all() and np.isfinite(change).all()):
        return [np.nan] * (m + 1)
    if len(offsets) > m:
        centre = np.mean(offsets)
        from_centre, level_centre = offsets - centre, origin + centre
    else:
        from_centre, level_centre = offsets + origin, 0.0
    e_offset, e_change = largest_exponent(from_centre), largest_exponent(change)
    try:
        centred = np.polyfit(np.ldexp(from_centre, -e_offset), np.ldexp(change, -e_change), deg=m)
    except (np.linalg.LinAlgError, ValueError):
        return [np.nan] * (m + 1)
    # in units of 2**e_offset the centre is level_centre * 2**-e_offset; the coefficient of
    # that unit's p-th power scales by 2**(e_change - p * e_offset), then by
    # 2**((1 - p) * exponent) into the level's
    unit = exponent + e_offset
    shifted = _taylor_shift(centred, np.ldexp(level_centre, -e_offset))
    coefficients = np.ldexp(shifted, exponent + e_change - unit * np.arange(m, -1, -1))
    return _Drift(coefficients, centred, float(np.ldexp(level_centre, exponent)), unit)


def _largest_real_root(coefficients):
    """The largest real part of the roots of the polynomial (highest power first).

    With x = 2**shift * u, the first and last nonzero coefficients of the polynomial in u are
    of one size, and all are scaled by one more power of two to keep the largest near 1: the
    companion matrix of a fit to levels near the ends of the double range would otherwise hold
    infinities. Scaling by powers of two rounds nothing.
    """
    c = np.asarray(coefficients, dtype=np.float64)
    nonzero = np.flatnonzero(c)
    if len(nonzero) < 2 or not np.isfinite(c).all():
        return np.max(np.real(np.roots(c)))  # no root, or numpy's refusal
    powers = np.arange(len(c) - 1, -1, -1)
    exponents = np.frexp(c)[1]
    first, last = nonzero[0], nonzero[-1]
    shift = int(round((exponents[last] - exponents[first]) / (last - first)))
    scaled = exponents + shift * powers
    balanced = np.ldexp(c, shift * powers - scaled[nonzero].max())
    return np.ldexp(np.max(np.real(np.roots(balanced))), shift)


def _largest_fixed_point(drift):
    """The largest real part of the drift's roots, from its centred fit where it has one."""
    if not isinstance(drift, _Drift):
        return _largest_real_root(drift)
    return drift.centre + np.ldexp(_largest_real_root(drift.centred), drift.unit_exponent)


def friedrich_coefficients(x, m=2, r=4, coeff=1, ignore_nan=True):
    """Computes friedrich coefficients.

    Coefficient ``coeff`` (0 for the highest power m) of the polynomial drift fitted over
    ``r`` quantile bins; NaN for a negative ``coeff``, one past the polynomial, or a failed fit.

    Parameters:
        x (numpy array, required): array of numbers.
        m (integer, optional): order of the polynomial. Default 2.
        r (integer, optional): number of quantile bins. Default 4.
        coeff (integer, optional): index of the coefficient. Default 1.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x) or coeff < 0:
        return NAN
    try:
        return face()._estimate_friedrich_coefficients(x, m, r)[coeff]
    except IndexError:
        return NAN


def max_langevin_fixed_point(x, r=4, m=2, ignore_nan=True):
    """Computes max langevin fixed point.

    The largest real part of the roots of the polynomial drift fitted over ``r`` quantile
    bins; NaN when the fit fails or the polynomial has no root.

    Parameters:
        x (numpy array, required): array of numbers.
        r (integer, optional): number of quantile bins. Default 4.
        m (integer, optional): order of the polynomial. Default 2.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    coeff = face()._estimate_friedrich_coefficients(x, m, r)
    try:
        with quiet():
            return _largest_fixed_point(coeff)
    except (np.linalg.LinAlgError, ValueError):
        return NAN

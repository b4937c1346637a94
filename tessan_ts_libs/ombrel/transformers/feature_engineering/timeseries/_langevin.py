"""Friedrich drift coefficients and the largest fixed point of the fitted Langevin drift."""

import numpy as np
import pandas as pd

from ._shared import NAN, face, prepare, quiet

__all__ = [
    "friedrich_coefficients",
    "_estimate_friedrich_coefficients",
    "max_langevin_fixed_point",
]


def _estimate_friedrich_coefficients(x, m, r):
    """Fits the drift: a polynomial of order ``m`` through the mean change against the mean level.

    The levels are cut into ``r`` quantile bins. Returns the coefficients, highest power first,
    or m + 1 NaN values when the binning or the fit fails (a series too short or too flat).
    """
    # an explicit raise, so that the check also holds when assertions are disabled
    if not m > 0:
        raise AssertionError("Order of polynomial need to be positive integer, found {}".format(m))
    if np.isnan(x[:-1]).all():  # no level with a change to bin: one value, or NaN levels only
        return [np.nan] * (m + 1)
    with quiet():
        return _fit_binned_drift(x, m, r)


def _fit_binned_drift(x, m, r):
    # pandas refuses repeated bin edges (too few distinct levels) with a ValueError
    df = pd.DataFrame({"signal": x[:-1], "delta": np.diff(x)})
    try:
        df["quantiles"] = pd.qcut(df.signal, r)
    except ValueError:
        return [np.nan] * (m + 1)
    quantiles = df.groupby("quantiles")
    result = pd.DataFrame({"x_mean": quantiles.signal.mean(), "y_mean": quantiles.delta.mean()})
    result.dropna(inplace=True)
    if result.empty:  # no bin has a mean change (the changes are NaN kept in)
        return [np.nan] * (m + 1)
    return _scaled_polyfit(result.x_mean.to_numpy(), result.y_mean.to_numpy(), m)


def _binary_exponent(values):
    """The exponent e with 2**(e - 1) <= max |values| < 2**e (0 when all are 0)."""
    return int(np.frexp(np.max(np.abs(values)))[1])


def _scaled_polyfit(level, change, m):
    """``np.polyfit(level, change, m)`` fitted on both variables scaled by powers of two.

    The powers of a level near the ends of the double range leave it, and the solver then
    meets inf or NaN (it prints complaints, and on some inputs never returns). Scaling by
    powers of two is exact, so on ordinary values the coefficients are polyfit's to the bit.
    """
    if not (np.isfinite(level).all() and np.isfinite(change).all()):
        return [np.nan] * (m + 1)
    e_level, e_change = _binary_exponent(level), _binary_exponent(change)
    try:
        fitted = np.polyfit(np.ldexp(level, -e_level), np.ldexp(change, -e_change), deg=m)
    except (np.linalg.LinAlgError, ValueError):
        return [np.nan] * (m + 1)
    # the coefficient of level**p scales by 2**(e_change - p * e_level); highest power first
    return np.ldexp(fitted, e_change - e_level * np.arange(m, -1, -1))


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
            return _largest_real_root(coeff)
    except (np.linalg.LinAlgError, ValueError):
        return NAN

"""Features that describe how a series changes along its length."""

import numpy as np
from scipy.stats import linregress, mode

from ._convention import prepare, quiet


def rate_of_change(x, ignore_nan=True):
    """Computes rate of change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if n < 2:
        return np.nan
    return (x[n - 1] - x[0]) / float(n)  # over the number of values, not of steps


def sum_of_change(x, ignore_nan=True):
    """Computes sum of change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan
    return np.sum(np.diff(x))


def absoluate_sum_of_changes(x, ignore_nan=True):
    """Computes absolute sum of changes.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan
    return np.sum(np.abs(np.diff(x)))


def _regression(x):
    """The least-squares line of the series over its time index, or None when it fails."""
    try:
        with quiet():
            slope, _, correlation, _, _ = linregress(np.arange(len(x)), x)
    except Exception:
        return None
    return slope, correlation


def trend_slop(x, ignore_nan=True):
    """Computes trend slope.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan
    fit = _regression(x)
    return np.nan if fit is None else fit[0]


def abs_energy(x, ignore_nan=True):
    """Computes absolute energy.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return np.nan
    # a running total keeps the rounding of a left-to-right summation, unlike pairwise np.sum
    return np.cumsum(x * x)[-1]


def mean_abs_change(x, ignore_nan=True):
    """Computes mean absolute change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan  # the mean of no change
    return np.mean(np.abs(np.diff(x)))


def mean_change(x, ignore_nan=True):
    """Computes mean change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan  # the mean of no change
    return np.mean(np.diff(x))


def mean_second_derivative_central(x, ignore_nan=True):
    """Computes mean second derivate central.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 3:
        return np.nan  # no inner value
    # (previous - 2 * value + next) / 2 over the inner values
    return np.mean(((x[:-2] - 2 * x[1:-1]) + x[2:]) / 2.0)


def corr_coefficient(x, ignore_nan=True):
    """Computes coefficient.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return np.nan
    fit = _regression(x)
    return np.nan if fit is None else fit[1]


def delta_diff(x, ignore_nan=True):
    """Computes the difference.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return np.nan
    return x[-1] - x[0]


def past_value(x, ignore_nan=True):
    """Computes the head, i.e., oldest value in the window

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return np.nan
    return x[0]


def mode_abs_change(x, ignore_nan=True):
    """Computes the most frequent absolute change, the smallest one on a tie.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array: one element.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return np.nan
    with quiet():
        return mode(np.abs(np.diff(x)), keepdims=True)[0]

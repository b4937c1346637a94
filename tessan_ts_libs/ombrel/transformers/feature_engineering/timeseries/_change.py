"""Features that describe how a series changes along its length."""

import math

import numpy as np
from scipy.stats import linregress, mode

from tessan_ts_libs.ombrel.transformers.utils.artisel import check_single_dimensional_array
from tessan_ts_libs.utils._powers_of_two import largest_exponent

from ._shared import INT64_MAX, NAN, float_errors_ignored, prepare, quiet, wide_sum

# What numpy's mean of no value gives: the answer of the mean features for a series too short
# to have a change (or an inner value), as opposed to the plain NaN of an empty series.
_NO_MEAN = np.float64(np.nan)
_BLAS_FLOATS = (np.dtype(np.float32), np.dtype(np.float64))


def _prepared(x, ignore_nan):
    """``prepare(x, ignore_nan)``, and whether a mean of changes may be taken from the end
    values alone: for integers (their differences fit int64 after ``prepare``) and finite
    float32 or float64 values.

    These features cost little more than the check itself, so the common case (finite floats,
    nothing for the NaN filter to drop) is found by one BLAS pass: a sum of squares is finite
    exactly when the values are, unless it overflows, which sends huge values the long way.
    """
    x = check_single_dimensional_array(x)
    if x.ndim == 1 and x.dtype in _BLAS_FLOATS and math.isfinite(x.dot(x)):
        return x, True
    x = prepare(x, ignore_nan)
    return x, x.dtype.kind == "i" or (x.dtype in _BLAS_FLOATS and bool(np.isfinite(x).all()))


@float_errors_ignored
def _mean_of_changes(x):
    return np.mean(np.diff(x))


@float_errors_ignored
def _mean_of_second_derivatives(x):
    # (previous - 2 * value + next) / 2 over the inner values
    return np.mean(((x[:-2] - 2 * x[1:-1]) + x[2:]) / 2.0)


def _mean_change_in_dtype(change, count, x):
    """``change / count`` in the floating type that numpy's mean of the changes of ``x`` has."""
    if x.dtype.kind == "i":
        return np.float64(change) / count
    return change / x.dtype.type(count)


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
        return NAN
    return (x[n - 1] - x[0]) / float(n)  # over the number of values, not of steps


@float_errors_ignored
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
        return NAN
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
        return NAN
    return wide_sum(np.abs(np.diff(x)))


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
    if len(x) < 2 or x.dtype.kind not in "iufc":  # no line through text or objects
        return NAN
    if x.dtype.kind in "fc":  # narrower floats would round their offsets
        x = x.astype(np.result_type(x.dtype, np.float64), copy=False)
    if not np.isfinite(x).all():  # no line through an infinity or NaN
        return np.float64(np.nan)
    return _least_squares_slope(x)


def _least_squares_slope(x):
    """The least-squares slope of the values against their positions 0 .. n - 1.

    The positions' offsets from their mean sum to zero, so the slope is theirs against the
    offsets of the values from any origin. From the first value a level cancels exactly, and a
    huge value whose position is the middle one adds nothing; from the mean of the values it
    would enter every product. Near the top of the double range the values are taken a power
    of two lower, which rounds nothing, so that no offset or product overflows.
    """
    dt = np.arange(len(x)) - (len(x) - 1) / 2
    shift = 2.0 ** max(0, largest_exponent(x) + 2 * len(x).bit_length() + 1 - 1023)
    if shift > 1.0:  # never for integers, whose offsets are exact only as integers
        x = x / shift
    return np.dot(dt, x - x[0]) / np.dot(dt, dt) * shift


def abs_energy(x, ignore_nan=True):
    """Computes absolute energy.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = check_single_dimensional_array(x)
    if x.ndim == 1 and x.dtype in _BLAS_FLOATS:
        # one BLAS pass: the answer itself unless a NaN is there for the filter to drop
        total = x.dot(x)
        if not math.isnan(total):
            return total if len(x) else NAN
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if x.dtype.kind == "i":
        # exact while the total stays within int64, in float64 where squares could leave it
        largest = max(abs(int(x.min())), abs(int(x.max())))
        if len(x) * largest * largest > INT64_MAX:
            x = x.astype(np.float64)
    return np.dot(x, x)


def mean_abs_change(x, ignore_nan=True):
    """Computes mean absolute change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if len(x) < 2:
        return _NO_MEAN
    return np.mean(np.abs(np.diff(x)))


def mean_change(x, ignore_nan=True):
    """Computes mean change.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x, telescopes = _prepared(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    if n < 2:
        return _NO_MEAN
    if not telescopes:
        return _mean_of_changes(x)  # an infinity or a kept NaN inside decides the result
    # the changes telescope: their mean is the change from the first value to the last
    return _mean_change_in_dtype(x[-1] - x[0], n - 1, x)


def mean_second_derivative_central(x, ignore_nan=True):
    """Computes mean second derivate central.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number.
    """
    x, telescopes = _prepared(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    if n < 3:
        return _NO_MEAN  # no inner value
    if not telescopes:
        return _mean_of_second_derivatives(x)
    # the terms telescope to the change of the last step less that of the first
    if x.dtype.kind == "i":
        # in Python integers, where the two steps cannot wrap around
        return _mean_change_in_dtype((int(x[-1]) - int(x[-2])) - (int(x[1]) - int(x[0])), 2 * (n - 2), x)
    return _mean_change_in_dtype((x[-1] - x[-2]) - (x[1] - x[0]), 2 * (n - 2), x)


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
        return NAN
    fit = _regression(x)
    return NAN if fit is None else fit[1]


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
        return NAN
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
        return NAN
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
        return NAN
    with quiet():
        return mode(np.abs(np.diff(x)), keepdims=True)[0]

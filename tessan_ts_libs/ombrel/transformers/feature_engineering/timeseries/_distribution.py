"""Features that summarise the distribution of the values of a series."""

import numpy as np

from tessan_ts_libs.ombrel.transformers.utils.artisel import remove_zero_single_dimensional_array
from tessan_ts_libs.utils._powers_of_two import largest_exponent

from ._shared import NAN, face, float_errors_ignored, prepare, wide_sum


def mean(x, ignore_nan=True):
    """Computes mean of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.mean(x)


def sum_values(x, ignore_nan=True):
    """Computes sum of the values of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number: zero for an empty array.
    """
    return wide_sum(prepare(x, ignore_nan))


def minimum(x, ignore_nan=True):
    """Computes minimum of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.min(x)


def maximum(x, ignore_nan=True):
    """Computes maximum of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.max(x)


def median(x, ignore_nan=True):
    """Computes median of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.median(x)


@float_errors_ignored
def std(x, ignore_nan=True):
    """Computes population standard deviation (divisor n) of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.std(x)


@float_errors_ignored
def variance(x, ignore_nan=True):
    """Computes population variance (divisor n) of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.var(x)


def count(x, ignore_nan=True):
    """Computes number of values of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are not counted.
    Return:
        int
    """
    return len(prepare(x, ignore_nan))


def _central_moments(x, order):
    """The mean, and the second and ``order``-th central moments of the deviations scaled by
    2**-e, with the e that brings the largest deviation near 1.

    The powers of deviations near the ends of the double range leave it long before the
    deviations do; scaling by a power of two rounds nothing, so each moment is scipy's times
    2**(-order * e). The powers are formed by squaring as ``scipy.stats.moment`` forms them,
    without the cost of its axis and NaN-policy machinery.
    """
    mean = x.mean()
    deviations = x - mean
    e = largest_exponent(deviations)
    deviations = np.ldexp(deviations, -e)
    squares = deviations**2
    m2 = np.mean(squares)
    higher = squares * deviations if order == 3 else squares**2
    return np.ldexp(mean, -e), m2, np.mean(higher)


def _standardised(mean, m2, moment, power):
    """``moment / m2**power``, NaN where the spread is below the resolution of the mean (all
    three as scaled alike)."""
    zero = m2 <= (np.finfo(m2.dtype).resolution * mean) ** 2
    return np.where(zero, np.nan, moment / m2**power)[()]


@float_errors_ignored
def skew(x, ignore_nan=True):
    """Computes biased sample skewness of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    mean, m2, m3 = _central_moments(x, 3)
    return _standardised(mean, m2, m3, 1.5)


@float_errors_ignored
def kurtosis(x, ignore_nan=True):
    """Computes biased excess kurtosis (Fisher's definition) of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    mean, m2, m4 = _central_moments(x, 4)
    return _standardised(mean, m2, m4, 2.0) - 3


def quantile(x, q=0.5, ignore_nan=True):
    """Computes quantile of an array by linear interpolation.

    Parameters:
        x (numpy array, required): array of numbers.
        q (float or sequence of floats, optional): level(s) in [0, 1].
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float, or numpy array for a sequence of levels
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.quantile(x, q)


def quantile_25(x, ignore_nan=True):
    """Computes first quartile of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    return face().quantile(x, 0.25, ignore_nan)


def quantile_75(x, ignore_nan=True):
    """Computes third quartile of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    return face().quantile(x, 0.75, ignore_nan)


def quantile_range(x, ignore_nan=True):
    """Computes interquartile range of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    functions = face()
    return functions.quantile(x, 0.75, ignore_nan) - functions.quantile(x, 0.25, ignore_nan)


@float_errors_ignored
def geometric_mean(x, ignore_nan=True):
    """Computes geometric mean of an array.

    A zero among the values gives 0.0 and a negative value NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.exp(np.mean(np.log(x)))


@float_errors_ignored
def sum_log_values(x, ignore_nan=True):
    """Computes sum of the natural logarithms of the non-zero values of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: NaN when a value is negative; the integer 0 when no non-zero value is left.
    """
    x = remove_zero_single_dimensional_array(prepare(x, ignore_nan))
    if not len(x):
        return 0
    return np.sum(np.log(x))

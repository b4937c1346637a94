"""Shape features: burstiness, skewness measures, normality score, histogram mode and
standardised moments."""

import math

import numpy as np
from scipy.special import log_ndtr
from scipy.stats import moment

from ._shared import NAN, face, float_errors_ignored, float_type, mean_and_std, median, prepare, quiet

__all__ = [
    "burstiness",
    "improved_burstiness",
    "pearson_skewness",
    "bowley_skewness",
    "g_skew",
    "anderson_darling",
    "histogram_mode",
    "moments",
]

_PLAIN_RANGE = np.array([0.0, 1.0])


@float_errors_ignored
def burstiness(x, ignore_nan=True):
    """Computes the burstiness of an array: (r - 1) / (r + 1) with r = std / mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    m, sigma = mean_and_std(x)
    r = sigma / m
    return (r - 1) / (r + 1)


@float_errors_ignored
def improved_burstiness(x, ignore_nan=True):
    """Computes the burstiness of an array corrected for its length.

    (sqrt(n + 1) r - sqrt(n - 1)) / ((sqrt(n + 1) - 2) r + sqrt(n - 1)) with r = std / mean
    and n the length.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    a = math.sqrt(n + 1)
    b = math.sqrt(n - 1)
    m, sigma = mean_and_std(x)
    r = sigma / m
    return (a * r - b) / ((a - 2) * r + b)


@float_errors_ignored
def pearson_skewness(x, ignore_nan=True):
    """Computes (3 * mean - median) / std of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    m, sigma = mean_and_std(x)
    return (3 * m - median(x)) / sigma


@float_errors_ignored
def bowley_skewness(x, ignore_nan=True):
    """Computes Bowley skewness.

    (q75 + q25 - 2 q50) / (q75 - q25) from the quartiles of ``quantile``; NaN when the
    quartiles coincide.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, False)
    quantile = face().quantile
    q_25 = quantile(x, 0.25, ignore_nan)
    q_50 = quantile(x, 0.5, ignore_nan)
    q_75 = quantile(x, 0.75, ignore_nan)
    return (q_75 + q_25 - 2 * q_50) / (q_75 - q_25)


@float_errors_ignored
def g_skew(x, ignore_nan=True):
    """Computes median-based measure of the skew of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    median_mag = median(x)
    f_3_value, f_97_value = np.percentile(x, 3), np.percentile(x, 97)
    # a NaN percentile selects nothing, and the median of nothing is NaN
    low_tail = median(x[x <= f_3_value])
    high_tail = median(x[x >= f_97_value])
    return low_tail + high_tail - 2 * median_mag


@float_errors_ignored
def anderson_darling(x, ignore_nan=True):
    """Computes anderson_darling of an array.

    The Anderson-Darling statistic A2 against a normal law with the sample's mean and sample
    standard deviation, mapped onto (0, 1) by 1 / (1 + exp(-10 (A2 - 0.3))).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    if n < 2:
        # a single value has no sample standard deviation
        return np.float64(np.nan)
    m, s = mean_and_std(x, ddof=1)
    w = (np.sort(x) - m) / s
    # scipy takes the normal law's logarithms in double precision at least
    w = w.astype(np.promote_types(w.dtype, np.float64), copy=False)
    weights = (2 * np.arange(1, n + 1) - 1.0) / n
    a2 = -n - np.sum(weights * (log_ndtr(w) + log_ndtr(-w)[::-1]))
    return 1 / (1.0 + np.exp(-10 * (a2 - 0.3)))


@float_errors_ignored
def histogram_mode(x, num_bins="auto", ignore_nan=True):
    """Computes the mode of an array from its histogram.

    The centre of the fullest bin (the mean of the centres when several bins are equally
    full).

    Parameters:
        x (numpy array, required): array of numbers.
        num_bins (integer or string, optional): the bins argument of numpy's histogram.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; NaN when the range of the values cannot be binned (a value that is not
        finite, or a range too wide or too narrow for its magnitude).
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if not np.isfinite(x).all():
        return NAN
    if x.dtype.kind in "biu":
        # numpy's bin estimators take the range in the array's own type, which overflows
        # for small integer types; the values are exact as floats
        x = x.astype(np.float64)
    try:
        counts, edges = np.histogram(x, bins=num_bins)
    except (ValueError, IndexError, MemoryError, OverflowError):
        # an unusable num_bins fails on any values and is the caller's error; a usable one
        # failed on these values only
        np.histogram_bin_edges(_PLAIN_RANGE, bins=num_bins)
        return NAN
    centres = (edges[:-1] + edges[1:]) / 2
    return np.mean(centres[counts == counts.max()])


@float_errors_ignored
def moments(x, mom=1, ignore_nan=True):
    """Computes the central moment of order ``mom`` divided by the standard deviation.

    Parameters:
        x (numpy array, required): array of numbers.
        mom (integer, optional): order of the central moment.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if mom == 1:
        # the first central moment is 0 by definition, and scipy gives it in the values'
        # floating type; scipy's general path is costly
        return float_type(x)(0.0) / mean_and_std(x)[1]
    with quiet():
        return moment(x, moment=mom) / mean_and_std(x)[1]

"""Deviation and outlier features: mean absolute deviation, runs outside the two-sigma band,
the trimmed mean and spread between percentiles, and the left-tail distance."""

import numpy as np

from tessan_ts_libs.utils._validation import check_int

from ._shared import NAN, empty_nan, face, float_errors_ignored, mean_and_std, prepare

__all__ = [
    "mean_abs_dev",
    "outlier_segment_count",
    "mean_outlier_test",
    "std_outlier_test",
    "p_left",
]


@float_errors_ignored
def mean_abs_dev(x, ignore_nan=True):
    """Computes mean absolute deviation of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.mean(np.abs(x - np.mean(x)))


@float_errors_ignored
def outlier_segment_count(x, consecutive=3, ignore_nan=True):
    """Computes the count of given number of consecutive measurements that are out of 2sigma range, and normalized by N-2.

    The share of the start positions at which ``consecutive`` values in a row all lie strictly
    outside the band of two standard deviations around the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        consecutive (integer): integer.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; the integer 0 for a series shorter than ``consecutive`` or empty.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n or n < consecutive:
        return 0
    check_int(consecutive, "consecutive")
    count = 0
    if consecutive > 0:
        m, sigma = mean_and_std(x)
        outside = (x > m + 2 * sigma) | (x < m - 2 * sigma)
        # windows of `consecutive` values that are all outside: their running count rises by
        # exactly `consecutive` across the window
        running = np.concatenate(([0], np.cumsum(outside)))
        count = int(np.count_nonzero(running[consecutive:] - running[:-consecutive] == consecutive))
    return count * 1.0 / (n - consecutive + 1)


def _between_percentiles(x, per):
    """The values strictly between the ``per`` and the ``100 - per`` percentiles."""
    lower, upper = np.percentile(x, per), np.percentile(x, 100 - per)
    return x[(x > lower) & (x < upper)]


@float_errors_ignored
def mean_outlier_test(x, per=2, ignore_nan=True):
    """Computes the mean of the values without their outliers.

    The mean of the values strictly between the ``per`` and ``100 - per`` percentiles.

    Parameters:
        x (numpy array, required): array of numbers.
        per (integer): integer, the percentage of values to remove beyond upper and lower percentiles.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; NaN when no value is kept or ``per`` is unusable.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    try:
        kept = _between_percentiles(x, per)
    except Exception:
        return NAN
    return np.mean(kept) if kept.size else empty_nan(x)


@float_errors_ignored
def std_outlier_test(x, per=2, ignore_nan=True):
    """Computes how distributional statistics depend on distributional outliers.

    The standard deviation of the values strictly between the ``per`` and ``100 - per``
    percentiles divided by that of all values.

    Parameters:
        x (numpy array, required): array of numbers.
        per (integer): integer, the percentage of values to remove beyond upper and lower percentiles.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; NaN when no value is kept or ``per`` is unusable.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    try:
        kept = _between_percentiles(x, per)
    except Exception:
        return NAN
    if kept.size == 0:
        return empty_nan(x)
    return mean_and_std(kept)[1] / mean_and_std(x)[1]


@float_errors_ignored
def p_left(x, th=0.1, ignore_nan=True):
    """Computes the distance from the mean beyond which the fraction ``th`` of values lie.

    In standard deviations: the (1 - th) quantile of the absolute deviations over the
    standard deviation.

    Parameters:
        x (numpy array, required): array of numbers.
        th (float, optional): fraction of the values in the tails.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    m, sigma = mean_and_std(x)
    return face().quantile(np.abs(x - m), 1 - th) / sigma

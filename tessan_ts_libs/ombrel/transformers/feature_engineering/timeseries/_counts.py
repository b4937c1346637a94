"""Counts against the mean, locations of the extremes, spread tests and longest strikes."""

import numpy as np

from tessan_ts_libs.ombrel.transformers.utils.artisel import check_single_dimensional_array

from ._shared import NAN, float_errors_ignored, prepare


def _count_above_mean(x):
    return int(np.count_nonzero(x > np.mean(x)))


def _count_below_mean(x):
    return int(np.count_nonzero(x < np.mean(x)))


def count_above_mean(x, ignore_nan=True):
    """Computes number of values strictly above the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _count_above_mean(x)


def count_below_mean(x, ignore_nan=True):
    """Computes number of values strictly below the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _count_below_mean(x)


def last_location_of_maximum(x, ignore_nan=True):
    """Computes relative position just after the last occurrence of the maximum.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [1 / n, 1].
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return 1.0 - np.argmax(x[::-1]) / len(x)


def last_location_of_minimum(x, ignore_nan=True):
    """Computes relative position just after the last occurrence of the minimum.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [1 / n, 1].
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return 1.0 - np.argmin(x[::-1]) / len(x)


def first_location_of_maximum(x, ignore_nan=True):
    """Computes relative position of the first occurrence of the maximum.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [0, 1).
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.argmax(x) / len(x)


def first_location_of_minimum(x, ignore_nan=True):
    """Computes relative position of the first occurrence of the minimum.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [0, 1).
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.argmin(x) / len(x)


@float_errors_ignored
def ratio_beyond_r_sigma(x, r=2.0, ignore_nan=True):
    """Computes share of values farther than r standard deviations from the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        r (float, optional): number of standard deviations.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    bound = r * np.std(x)
    return np.sum(np.abs(x - np.mean(x)) > bound) / len(x)


@float_errors_ignored
def large_standard_deviation(x, r=2.0, ignore_nan=True):
    """Computes whether the standard deviation exceeds r times the range.

    Parameters:
        x (numpy array, required): array of numbers.
        r (float, optional): share of the range.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int: 1 or 0.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return int(np.std(x) > r * (np.max(x) - np.min(x)))


def _no_strike(x):
    """The strike of fewer than two values: a plain 0 for no value, numpy's for one."""
    return np.int64(0) if len(x) else 0


def _longest_run(flags):
    """Length of the longest run of true flags, 0 when there is none."""
    edges = np.diff(np.concatenate(([0], flags.view(np.int8), [0])))
    starts = np.flatnonzero(edges == 1)
    if not len(starts):
        return np.int64(0)
    return np.max(np.flatnonzero(edges == -1) - starts)


def longest_strike_below_mean(x, ignore_nan=True):
    """Computes length of the longest run of values at or below the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int: 0 for fewer than two values, or when no value is at or below the computed mean.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return _no_strike(x)
    return _longest_run(x <= np.mean(x))


def longest_strike_above_mean(x, ignore_nan=True):
    """Computes length of the longest run of values at or above the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int: 0 for fewer than two values, or when no value is at or above the computed mean.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return _no_strike(x)
    return _longest_run(x >= np.mean(x))


def count_nan(x):
    """Computes number of NaN values.

    Parameters:
        x (numpy array, required): array of numbers.
    Return:
        int
    """
    return int(np.count_nonzero(np.isnan(check_single_dimensional_array(x))))


def normalised_count_below_mean(x, ignore_nan=True):
    """Computes share of values strictly below the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [0, 1].
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _count_below_mean(x) / len(x)


def normalised_count_above_mean(x, ignore_nan=True):
    """Computes share of values strictly above the mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: in [0, 1].
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _count_above_mean(x) / len(x)

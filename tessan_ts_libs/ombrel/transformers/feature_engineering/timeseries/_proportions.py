"""Proportion, fit and duplicate features: shares of the values that pass a test, trimmed mean,
coefficient of variation, maximum-likelihood fits and flags about repeated values."""

import numpy as np
from scipy.stats import trim_mean

from ._shared import NAN, face, float_errors_ignored, mean_and_std, median, prepare

__all__ = [
    "proportion_values_positive",
    "proportion_values_zero",
    "trimmed_mean",
    "unique_prop",
    "proportion_within_std_mean",
    "proportion_within_std_median",
    "coefficient_variation",
    "mle_gaussian",
    "mle_uniform",
    "variance_larger_than_standard_deviation",
    "has_duplicate_max",
    "has_duplicate_min",
    "has_duplicate",
]


@float_errors_ignored
def proportion_values_positive(x, ignore_nan=True):
    """Computes the proportion of the values that are greater than 0.

    The number of positive values divided by the number of values (a NaN kept by
    ``ignore_nan=False`` counts in the length, never as positive).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.float64(np.count_nonzero(x > 0)) / len(x)


@float_errors_ignored
def proportion_values_zero(x, ignore_nan=True):
    """Computes the proportion of the values that equal 0.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.float64(np.count_nonzero(x == 0)) / len(x)


@float_errors_ignored
def trimmed_mean(x, n=0.1, ignore_nan=True):
    """Computes the mean of an array without the fraction ``n`` of its values at each end.

    Parameters:
        x (numpy array, required): array of numbers.
        n (float, optional): fraction cut from each end.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return trim_mean(x, n)


@float_errors_ignored
def unique_prop(x, ignore_nan=True):
    """Computes the number of distinct values divided by the number of values.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return len(np.unique(x)) / len(x)


def _share_within(x, centre, spread, p):
    """The share of the values within ``p`` spreads of the centre, bounds included; NaN when
    the band cannot be formed (a ``p`` that is no number)."""
    try:
        inside = (x >= centre - p * spread) & (x <= centre + p * spread)
        return np.float64(np.count_nonzero(inside)) / len(x)
    except Exception:
        return NAN


@float_errors_ignored
def proportion_within_std_mean(x, p=1, ignore_nan=True):
    """Computes the proportion of the values within ``p`` standard deviations of the mean.

    The number of values in the band (bounds included) divided by the number of values.

    Parameters:
        x (numpy array, required): array of numbers.
        p (float, optional): half-width of the band in standard deviations.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _share_within(x, *mean_and_std(x), p)


@float_errors_ignored
def proportion_within_std_median(x, p=1, ignore_nan=True):
    """Computes the proportion of the values within a band around the median.

    The band reaches ``p`` times 1.35 interquartile ranges to each side of the median.

    The number of values in the band (bounds included) divided by the number of values.

    Parameters:
        x (numpy array, required): array of numbers.
        p (float, optional): half-width of the band in units of 1.35 interquartile ranges.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return _share_within(x, median(x), 1.35 * face().quantile_range(x), p)


@float_errors_ignored
def coefficient_variation(x, k=1, ignore_nan=True):
    """Computes std ** k / mean ** k of an array; NaN for a negative ``k``.

    Parameters:
        x (numpy array, required): array of numbers.
        k (float, optional): the power.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if k < 0:
        return NAN
    m, sigma = mean_and_std(x)
    return sigma**k / m**k


# A value that is not finite has no maximum-likelihood fit (scipy refuses it): a NaN pair.
_NO_FIT = (np.nan, np.nan)


@float_errors_ignored
def mle_gaussian(x, ignore_nan=True):
    """Computes the maximum-likelihood normal fit of an array: [mean, population std].

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of two floats, both NaN when a value is not finite; NaN for an empty
        array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    fit = mean_and_std(x) if np.isfinite(x).all() else _NO_FIT
    return np.array(fit, dtype=np.float64)


@float_errors_ignored
def mle_uniform(x, ignore_nan=True):
    """Computes the maximum-likelihood uniform fit of an array: [minimum, maximum - minimum].

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of two floats, both NaN when a value is not finite; NaN for an empty
        array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    low, high = np.min(x), np.max(x)
    # the extremes are finite exactly when every value is (a NaN makes them NaN)
    fit = (low, high - low) if np.isfinite(low) and np.isfinite(high) else _NO_FIT
    return np.array(fit, dtype=np.float64)


@float_errors_ignored
def variance_larger_than_standard_deviation(x, ignore_nan=True):
    """Computes whether the variance exceeds the standard deviation (1) or not (0).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    v = np.var(x)
    return int(v > np.sqrt(v))


@float_errors_ignored
def has_duplicate_max(x, ignore_nan=True):
    """Computes whether the maximum occurs at least twice (1) or not (0).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return int(np.count_nonzero(x == np.max(x)) >= 2)


@float_errors_ignored
def has_duplicate_min(x, ignore_nan=True):
    """Computes whether the minimum occurs at least twice (1) or not (0).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return int(np.count_nonzero(x == np.min(x)) >= 2)


@float_errors_ignored
def has_duplicate(x, ignore_nan=True):
    """Computes whether some value occurs more than once (1) or not (0).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return int(len(x) != len(np.unique(x)))

"""Flux-percentile features: ratios of inner to outer percentile bands, and the spread of the
values relative to their median."""

import numpy as np

from ._shared import NAN, float_errors_ignored, median, prepare

__all__ = [
    "flux_percentile_ratio_mid20",
    "flux_percentile_ratio_mid35",
    "flux_percentile_ratio_mid50",
    "flux_percentile_ratio_mid65",
    "flux_percentile_ratio_mid80",
    "percent_difference_flux_percentile",
    "percent_amplitude",
    "median_buffer_range_percentage",
]


def _nearest(x, rank):
    """numpy's nearest-rank percentile, one call per rank: numpy's partition for several ranks
    at once may pick another of equal values (0.0 for -0.0) than its call for one rank."""
    return np.percentile(x, rank, method="nearest")


def _flux_ratio(x, ignore_nan, lower, upper):
    """Width of the band between two nearest-rank percentiles over that of the 5-95 band."""
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    p_lower, p_upper, p_95, p_5 = (_nearest(x, rank) for rank in (lower, upper, 95, 5))
    return (p_upper - p_lower) / (p_95 - p_5)


@float_errors_ignored
def flux_percentile_ratio_mid20(x, ignore_nan=True):
    """Computes flux percentile ratio of mid 20.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    return _flux_ratio(x, ignore_nan, 40, 60)


@float_errors_ignored
def flux_percentile_ratio_mid35(x, ignore_nan=True):
    """Computes flux percentile ratio of mid 35.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    return _flux_ratio(x, ignore_nan, 32.5, 67.5)


@float_errors_ignored
def flux_percentile_ratio_mid50(x, ignore_nan=True):
    """Computes flux percentile ratio of mid 50.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    return _flux_ratio(x, ignore_nan, 25, 75)


@float_errors_ignored
def flux_percentile_ratio_mid65(x, ignore_nan=True):
    """Computes flux percentile ratio of mid 65.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    return _flux_ratio(x, ignore_nan, 17.5, 82.5)


@float_errors_ignored
def flux_percentile_ratio_mid80(x, ignore_nan=True):
    """Computes flux percentile ratio of mid 80.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    return _flux_ratio(x, ignore_nan, 10, 90)


@float_errors_ignored
def percent_difference_flux_percentile(x, ignore_nan=True):
    """Computes percentile ratio against median.

    The width of the 5-95 nearest-rank percentile band divided by the median (not scaled
    by 100).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    middle = median(x)
    p_95, p_5 = _nearest(x, 95), _nearest(x, 5)
    return (p_95 - p_5) / middle


@float_errors_ignored
def percent_amplitude(x, ignore_nan=True):
    """Computes percent amplitude of an array.

    The largest absolute deviation from the median divided by the median (not scaled by 100).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    middle = median(x)
    return np.max(np.abs(x - middle)) / middle


@float_errors_ignored
def median_buffer_range_percentage(x, ignore_nan=True):
    """Computes median buffer range percentage.

    The fraction of the values strictly within a tenth of the range around the median.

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
    middle = median(x)
    amp = (np.max(x) - np.min(x)) / 10
    inside = np.count_nonzero((x < middle + amp) & (x > middle - amp))
    return float(inside) / n

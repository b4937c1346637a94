"""Spread features: robust amplitude, cumulative-sum range, variability index, autocorrelation
length, small-sample kurtosis, median absolute deviation and the tail slope balance."""

import math

import numpy as np
from statsmodels.tools.validation import int_like

from ._shared import NAN, empty_nan, float_errors_ignored, mean_and_std, median, prepare

__all__ = [
    "amplitude",
    "rate_of_cumulative_sum",
    "mean_variance",
    "autocor_length",
    "small_kurtosis",
    "median_abs_dev",
    "pair_slope_trend",
]

_INV_E = np.exp(-1)
_DIRECT_LAGS = 4


@float_errors_ignored
def amplitude(x, ignore_nan=True):
    """Computes the robust amplitude of an array.

    Half the distance between the median of the top 5 % and the median of the bottom 5 % of
    the values (at least one value on each side).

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
    k = math.ceil(0.05 * n)
    # a partition puts the k smallest and the k largest values at the ends (NaN sorts last,
    # as in a full sort); the median of each end does not depend on their order
    ends = np.partition(x, (k - 1, n - k))
    return (median(ends[n - k :]) - median(ends[:k])) / 2.0


@float_errors_ignored
def rate_of_cumulative_sum(x, ignore_nan=True):
    """Computes the rate of cumulative sum of an array.

    The range of the cumulative sum of the deviations from the mean, scaled by the length
    times the standard deviation.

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
    m, sigma = mean_and_std(x)
    s = np.cumsum(x - m) / (n * sigma)
    return np.max(s) - np.min(s)


@float_errors_ignored
def mean_variance(x, ignore_nan=True):
    """Computes the variability index: standard deviation divided by mean.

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
    return sigma / m


@float_errors_ignored
def autocor_length(x, lags=None, ignore_nan=True):
    """Computes the autocorrelation length of an array.

    The first lag whose sample autocorrelation falls below exp(-1), or 1 when none does.

    Parameters:
        x (numpy array, required): array of numbers.
        lags (integer, optional): number of lags examined; min(len(x) // 2, 100) when None.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n:
        return 0
    if lags is None:
        lags = min(n // 2, 100)
    else:
        # the autocorrelation's own check: whole numbers of any numeric type, no booleans
        lags = int_like(lags, "lags")
    # the lags 0 to `lags` of the n that there are, by slicing: a negative count drops lags
    # from the end
    last = len(range(n)[: lags + 1]) - 1
    d = x - np.mean(x)
    energy = d @ d
    # Lag 0 is 1 (or NaN), never below exp(-1). Most series fall below it within a few lags,
    # which a few dot products settle; slower decays get every lag at once from the FFT.
    for lag in range(1, min(last, _DIRECT_LAGS) + 1):
        if (d[:-lag] @ d[lag:]) / energy < _INV_E:
            return lag
    if last > _DIRECT_LAGS:
        size = 1 << (2 * n - 1).bit_length()
        spectrum = np.fft.rfft(d, size)
        products = np.fft.irfft(spectrum.real**2 + spectrum.imag**2, size)
        below = np.flatnonzero(products[_DIRECT_LAGS + 1 : last + 1] / energy < _INV_E)
        if below.size:
            return int(below[0]) + _DIRECT_LAGS + 1
    return 1


@float_errors_ignored
def small_kurtosis(x, ignore_nan=True):
    """Computes the small-sample kurtosis of an array.

    Returns NaN for fewer than four values, where the correction terms are undefined.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if n < 4:
        return NAN
    m, sigma = mean_and_std(x)
    z4 = ((x - m) / sigma) ** 4
    # a running sum in index order (cumsum adds left to right, unlike the pairwise np.sum),
    # from the integer 0, whose sum with the first power sets the type it runs in (float64
    # for float32 powers)
    s = np.cumsum(z4, dtype=(0 + z4[0]).dtype)[-1]
    c1 = float(n * (n + 1)) / ((n - 1) * (n - 2) * (n - 3))
    c2 = float(3 * (n - 1) ** 2) / ((n - 2) * (n - 3))
    return c1 * s - c2


@float_errors_ignored
def median_abs_dev(x, ignore_nan=True):
    """Computes the median absolute deviation from the median (no scale factor).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; a numpy NaN for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        # numpy's median of no values
        return empty_nan(x)
    return median(np.abs(x - median(x)))


@float_errors_ignored
def pair_slope_trend(x, n=None, ignore_nan=True):
    """Computes the balance of rising and falling steps over the last values of an array.

    The number of rising differences minus the number of falling (or flat) differences among
    the last ``n`` values, divided by ``n``. With the default window of len(x) // 4 a series
    of fewer than four values has no window and gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        n (integer, optional): window length; len(x) // 4 when None.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    length = len(x)
    if length < 1:
        return NAN
    if n is None:
        w = int(length * 0.25)
        if w == 0:
            return NAN
    elif n == 0:
        raise ZeroDivisionError("pair_slope_trend: the window n=0 holds no values to divide by")
    else:
        w = n
    steps = np.diff(x[-w:])
    # a NaN step is neither rising nor falling
    up = np.count_nonzero(steps > 0)
    down = np.count_nonzero(steps <= 0)
    return float(up - down) / w

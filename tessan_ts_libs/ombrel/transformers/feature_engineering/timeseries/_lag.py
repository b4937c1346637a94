"""Statistics of a series against shifted copies of itself, and of its path and symmetry."""

import numpy as np

from ._shared import NAN, as_float, face, float_errors_ignored, prepare

__all__ = [
    "time_reversal_asymmetry_statistic",
    "_roll",
    "c3",
    "cid_ce",
    "symmetry_looking",
]


def _roll(a, shift):
    """Moves every element ``shift`` places towards the end, wrapping around (as numpy roll)."""
    idx = shift % len(a)
    return np.concatenate([a[-idx:], a[:-idx]])


def _lagged(x, lag, ignore_nan):
    """Runs the prologue; returns the series and the lag, or None when the result is 0."""
    # products of three integers leave int64 from values of about two million on
    x = as_float(prepare(x, ignore_nan))
    n = len(x)
    if not n:
        return None
    if lag is None:
        lag = n // 2
    if 2 * lag >= n:
        return None
    return x, lag


@float_errors_ignored
def time_reversal_asymmetry_statistic(x, lag=None, ignore_nan=True):
    """Computes time reversal asymmetry statistic.

    The mean over i of x[i + 2 lag]^2 x[i + lag] - x[i + lag] x[i]^2; the integer 0 for an
    empty series and when 2 lag reaches the length.

    Parameters:
        x (numpy array, required): array of numbers.
        lag (integer, optional): the lag; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    prepared = _lagged(x, lag, ignore_nan)
    if prepared is None:
        return 0
    x, lag = prepared
    roll = face()._roll
    one_lag = roll(x, -lag)
    two_lag = roll(x, 2 * -lag)
    terms = two_lag * two_lag * one_lag - one_lag * x * x
    return np.mean(terms[0 : len(x) - 2 * lag])


@float_errors_ignored
def c3(x, lag=None, ignore_nan=True):
    """Computes c3 stats.

    The mean over i of x[i + 2 lag] x[i + lag] x[i]; the integer 0 for an empty series and
    when 2 lag reaches the length.

    Parameters:
        x (numpy array, required): array of numbers.
        lag (integer, optional): the lag; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    prepared = _lagged(x, lag, ignore_nan)
    if prepared is None:
        return 0
    x, lag = prepared
    roll = face()._roll
    terms = roll(x, 2 * -lag) * roll(x, -lag) * x
    return np.mean(terms[0 : len(x) - 2 * lag])


@float_errors_ignored
def cid_ce(x, normalize=False, ignore_nan=True):
    """Computes cid ce.

    The square root of the sum of squared first differences, of the standardised series when
    ``normalize`` is true (0.0 for a series of zero spread).

    Parameters:
        x (numpy array, required): array of numbers.
        normalize (boolean, optional): if True, standardise the series first. Default False.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = as_float(prepare(x, ignore_nan))  # squared integer steps may leave int64
    if not len(x):
        return NAN
    if normalize:
        s = np.std(x)
        if s == 0:
            return 0.0
        x = (x - np.mean(x)) / s
    x = np.diff(x)
    return np.sqrt(np.dot(x, x))


@float_errors_ignored
def symmetry_looking(x, r=0.5, ignore_nan=True):
    """Computes if distribution is symmetric.

    1 when the distance between mean and median lies strictly below ``r`` times the range,
    otherwise 0 (also for an empty series).

    Parameters:
        x (numpy array, required): array of numbers.
        r (float, optional): fraction of the range. Default 0.5.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        integer.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    mean_median_difference = np.abs(np.mean(x) - np.median(x))
    max_min_difference = np.max(x) - np.min(x)
    return int(mean_median_difference < r * max_min_difference)

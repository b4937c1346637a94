"""Autocorrelation, autocovariance and partial autocorrelation features."""

import numpy as np
from statsmodels.tsa import stattools
from statsmodels.tsa.stattools import acf

from tessan_ts_libs.utils._validation import check_int_at_least

from ._shared import NAN, face, float_errors_ignored, prepare, quiet

__all__ = [
    "auto_correlation",
    "auto_covariance",
    "partial_auto_correlation",
    "agg_auto_correlation_var",
    "agg_auto_correlation_median",
    "agg_auto_correlation_mean",
    "agg_auto_correlation_std",
]


def _checked_lag(lag, n):
    """Returns ``lag``, or half the series length for None; refuses a negative lag."""
    if lag is None:
        return n // 2
    return check_int_at_least(lag, "lag", 0)


@float_errors_ignored
def auto_correlation(x, lag=None, ignore_nan=True):
    """Computes the auto correlation of the specified lags.

    The lagged products are averaged over the n - lag pairs and divided by the population
    variance of the whole series; a series whose variance is at most 1e-08 gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        lag (integer, optional): the lag; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    lag = _checked_lag(lag, n)
    if n < lag:
        return NAN
    x_mean = np.mean(x)
    sum_product = np.sum((x[: n - lag] - x_mean) * (x[lag:] - x_mean))
    v = np.var(x)
    if np.isclose(v, 0):
        return NAN
    return sum_product / ((n - lag) * v)


def auto_covariance(x, ignore_nan=True):
    """Computes autocovariances.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array: the autocovariances at lags 0 to n - 1, each divided by n.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    with quiet():
        return stattools.acovf(x)


def _levinson_durbin_pacf(acov, nlags):
    """Partial autocorrelations at lags 0 to ``nlags`` from the autocovariances ``acov``.

    The Levinson-Durbin recursion as statsmodels runs it, with each order's coefficient update
    done as one array operation instead of a loop over the coefficients.
    """
    pacf = np.ones(nlags + 1)
    if nlags == 0:
        return pacf
    phi = np.array([acov[1] / acov[0]])
    sigma = acov[0] - phi[0] * acov[1]
    pacf[1] = phi[0]
    for k in range(2, nlags + 1):
        reflection = (acov[k] - np.dot(phi, acov[1:k][::-1])) / sigma
        phi = np.append(phi - reflection * phi[::-1], reflection)
        sigma = sigma * (1 - reflection**2)
        pacf[k] = reflection
    return pacf


def partial_auto_correlation(x, lag=None, ignore_nan=True):
    """Computes the value of the partial autocorrelation function at the given lag.

    The coefficients come from the Levinson-Durbin recursion on the autocovariances divided by
    n - k (what statsmodels' ``pacf(method="ld")`` computes, here without its limit of half
    the series length); a lag of n or more gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        lag (integer, optional): the lag; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    n = len(x)
    if not n:
        return NAN
    lag = _checked_lag(lag, n)
    if n <= 1:
        pacf_coeffs = [np.nan] * (lag + 1)
    else:
        max_lag = min(lag, n - 1)
        with quiet():
            covariances = stattools.acovf(x, adjusted=True, fft=False)
            pacf_coeffs = list(_levinson_durbin_pacf(covariances, max_lag))
        pacf_coeffs += [np.nan] * max(0, lag - max_lag)
    return pacf_coeffs[lag]


def _zero_variance(x, var):
    """Tells whether the variance is no more than the rounding residue of the values' mean."""
    # compared as a standard deviation, so that the bound cannot overflow for huge values
    return np.sqrt(np.abs(var)) <= len(x) * np.finfo(float).eps * np.max(np.abs(x))


@float_errors_ignored
def _autocorrelations(x, lag):
    """Returns the autocorrelations at lags 1, 2, ... (all 0 for a flat series) and the lag."""
    n = len(x)
    var = np.var(x)
    lag = _checked_lag(lag, n)
    if n == 1 or _zero_variance(x, var):
        return [0] * n, lag
    with quiet():
        coefficients = acf(x, adjusted=True, fft=bool(n > face().THRESHOLD_TO_USE_FFT), nlags=lag)
    return coefficients[1:], lag


def _aggregate(x, lag, ignore_nan, statistic):
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    coefficients, lag = _autocorrelations(x, lag)
    with quiet():
        return statistic(coefficients[:lag])


_AGG_DOC = """Computes aggregated autocorrelation {0}.

    Aggregates the autocorrelations (each autocovariance divided by n - k) at lags 1 to
    ``lag``. A single value, or a series whose variance is only the rounding residue of its
    mean (a constant series), has autocorrelations 0.

    Parameters:
        x (numpy array, required): array of numbers.
        lag (integer, optional): the largest lag; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """


def agg_auto_correlation_var(x, lag=None, ignore_nan=True):
    return _aggregate(x, lag, ignore_nan, np.var)


def agg_auto_correlation_median(x, lag=None, ignore_nan=True):
    return _aggregate(x, lag, ignore_nan, np.median)


def agg_auto_correlation_mean(x, lag=None, ignore_nan=True):
    return _aggregate(x, lag, ignore_nan, np.mean)


def agg_auto_correlation_std(x, lag=None, ignore_nan=True):
    return _aggregate(x, lag, ignore_nan, np.std)


agg_auto_correlation_var.__doc__ = _AGG_DOC.format("variance")
agg_auto_correlation_median.__doc__ = _AGG_DOC.format("median")
agg_auto_correlation_mean.__doc__ = _AGG_DOC.format("mean")
agg_auto_correlation_std.__doc__ = _AGG_DOC.format("std")

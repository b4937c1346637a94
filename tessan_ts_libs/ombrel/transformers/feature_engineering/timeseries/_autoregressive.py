"""Autoregressive coefficient and the augmented Dickey-Fuller unit-root features."""

import numpy as np
from numpy.linalg import LinAlgError
from statsmodels.tools.sm_exceptions import MissingDataError
from statsmodels.tsa.stattools import adfuller

from tessan_ts_libs.utils._validation import check_int_at_least

from ._shared import NAN, prepare, quiet

# numpy's pinv default: singular values below this share of the largest count as zero
_PINV_CUTOFF = 1e-15

__all__ = [
    "ar_coefficient",
    "augmented_dickey_fuller_teststat",
    "augmented_dickey_fuller_p_value",
    "augmented_dickey_fuller_used_lag",
]


def _checked_order(k, n):
    if k is None:
        return n // 2
    return check_int_at_least(k, "k", 0)


def _design(x, k):
    n = len(x)
    return np.column_stack([np.ones(n - k)] + [x[k - lag : n - lag] for lag in range(1, k + 1)])


def _fit_autoregression(x, k):
    """Conditional least-squares fit of x[t] on 1, x[t - 1], ..., x[t - k].

    Returns the constant, then the coefficients of lags 1 to k. A design of full column rank
    has one answer, which a level and a scale of the series do not change but for the
    constant: it is fitted to the series centred and scaled, where neither costs digits. Any
    other design keeps the minimum-norm solution that the pseudo-inverse gives (same
    singular-value cutoff) on the series as it is, so a rank-deficient design still has one
    answer.
    """
    n = len(x)
    if k >= n:
        raise ValueError(f"an autoregression of order k={k} needs more than {k} values, got {n}")
    if not np.isfinite(x).all():
        # refused before LAPACK, which would print a complaint about the values on the way
        raise LinAlgError("the series holds values that are not finite")
    level = np.mean(x)
    spread = np.max(np.abs(x - level))
    if spread > 0 and np.isfinite(spread):
        z = (x - level) / spread
        params, _, rank, _ = np.linalg.lstsq(_design(z, k), z[k:], rcond=_PINV_CUTOFF)
        if rank == k + 1:
            # x = level + spread * z turns the constant c of z into spread * c + level * (1 - sum)
            params[0] = spread * params[0] + level * (1.0 - np.sum(params[1:]))
            return params
    return np.linalg.lstsq(_design(x, k), x[k:], rcond=_PINV_CUTOFF)[0]


def ar_coefficient(x, coeff=1, k=None, ignore_nan=True):
    """Computes ar coefficient.

    Fits an autoregressive model of order ``k`` with a constant by conditional least squares
    and returns entry ``coeff`` of its parameters (0 the constant, i the coefficient of lag i).
    A fit that fails gives NaN for every index; ``coeff`` above ``k`` gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        coeff (integer, optional): index of the returned parameter. Default 1.
        k (integer, optional): order of the model; None (default) for half the series length.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    k = _checked_order(k, len(x))
    try:
        with quiet():
            mod = list(_fit_autoregression(np.asarray(x, dtype=np.float64), k))
    except (LinAlgError, ValueError):
        mod = [np.nan] * (k + 1)
    if coeff <= k:
        try:
            return mod[coeff]
        except IndexError:
            return 0.0
    return NAN


def _adf_result(x, ignore_nan, element):
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    # a constant series has no unit-root statistic; some statsmodels releases report one
    if np.max(x) == np.min(x):
        return NAN
    try:
        with quiet():
            return adfuller(x)[element]
    except (LinAlgError, ValueError, MissingDataError):
        return NAN


def augmented_dickey_fuller_teststat(x, ignore_nan=True):
    """Computes augmented dickey fuller teststat.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: NaN when the test cannot run (a constant or too short series).
    """
    return _adf_result(x, ignore_nan, 0)


def augmented_dickey_fuller_p_value(x, ignore_nan=True):
    """Computes pvalue of augmented dickey fuller teststat.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: NaN when the test cannot run (a constant or too short series).
    """
    return _adf_result(x, ignore_nan, 1)


def augmented_dickey_fuller_used_lag(x, ignore_nan=True):
    """Computes usedlag of augmented dickey fuller teststat.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        integer: NaN when the test cannot run (a constant or too short series).
    """
    return _adf_result(x, ignore_nan, 2)

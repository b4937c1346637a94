"""Permutation, SVD, spectral and approximate entropies of a series."""

from math import factorial

import numpy as np
from scipy.signal import periodogram, welch

from tessan_ts_libs import _kernels
from tessan_ts_libs.utils._validation import check_int_at_least
from tessan_ts_libs.utils.messages.messages import catalogue_error

from ._shared import NAN, face, float_errors_ignored, prepare, quiet

__all__ = [
    "approximate_entropy",
    "_time_delay_embed",
    "perm_entropy",
    "svd_entropy",
    "fft_spectral_entropy",
    "welch_spectral_entropy",
]

# Pattern codes are base-order numbers; from order 16 on they leave the int64 range.
_LARGEST_HASHED_ORDER = 15


@float_errors_ignored
def _shannon_bits(p):
    """Shannon entropy in bits of the shares ``p``, taking 0 * log 0 as 0."""
    terms = np.where(p == 0, 0.0, np.multiply(p, np.log2(p)))
    return -terms.sum()


def _time_delay_embed(x, order=3, delay=1):
    """Returns the delay vectors of ``x`` as rows: row j is x[j], x[j + delay], ..."""
    n = len(x)
    if order * delay > n:
        raise catalogue_error(ValueError, "TESSANTSLIBS0021E")
    if delay < 1:
        raise catalogue_error(ValueError, "TESSANTSLIBS0022E")
    if order < 2:
        raise catalogue_error(ValueError, "TESSANTSLIBS0023E")
    y = np.zeros((order, n - (order - 1) * delay))
    for i in range(order):
        y[i] = x[i * delay : i * delay + y.shape[1]]
    return y.T


def _too_short(x, order, delay):
    """Whether a valid order and delay ask for more values than the series has.

    Such a series is too short for the feature, which answers NaN; an order or delay that is
    out of range is left to ``_time_delay_embed``, whose errors stand.
    """
    return order >= 2 and delay >= 1 and order * delay > len(x)


def _pattern_counts(sorted_idx, order):
    """Counts the delay vectors per ordinal pattern, in ascending order of the pattern code."""
    if order <= _LARGEST_HASHED_ORDER:
        codes = np.multiply(sorted_idx, np.power(order, range(order))).sum(1)
        return np.unique(codes, return_counts=True)[1]
    # the code's most significant digit is the last position
    return np.unique(sorted_idx[:, ::-1], axis=0, return_counts=True)[1]


def perm_entropy(x, order=3, delay=1, normalize=False, ignore_nan=True):
    """Computes permutation Entropy.

    Equal values of a delay vector are ranked in position order, NaN after every number. A
    series of fewer than order * delay values gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        order (integer, optional): number of values per delay vector. Default 3.
        delay (integer, optional): distance between the values of a delay vector. Default 1.
        normalize (boolean, optional): if True, divide by log2(order!). Default False.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x) or _too_short(x, order, delay):
        return NAN
    sorted_idx = face()._time_delay_embed(x, order=order, delay=delay).argsort(kind="stable")
    counts = _pattern_counts(sorted_idx, order)
    pe = _shannon_bits(np.true_divide(counts, counts.sum()))
    if normalize:
        pe = pe / np.log2(factorial(order))
    return pe


@float_errors_ignored
def svd_entropy(x, order=3, delay=1, normalize=False, ignore_nan=True):
    """Computes Singular Value Decomposition entropy.

    A singular value of 0 adds nothing (0 * log 0 is taken as 0); a series of zeros gives NaN,
    and so do a series of fewer than order * delay values and one that holds NaN (kept) or an
    infinity.

    Parameters:
        x (numpy array, required): array of numbers.
        order (integer, optional): number of values per delay vector. Default 3.
        delay (integer, optional): distance between the values of a delay vector. Default 1.
        normalize (boolean, optional): if True, divide by log2(order). Default False.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x) or _too_short(x, order, delay):
        return NAN
    mat = face()._time_delay_embed(x, order=order, delay=delay)
    if not np.isfinite(mat).all():
        # LAPACK would fail to converge, or print a complaint and answer NaN
        return np.float64(np.nan)
    w = np.linalg.svd(mat, compute_uv=False)
    # the built-in sum adds from the first value on; numpy's pairwise sum rounds otherwise
    svd_e = _shannon_bits(w / sum(w))
    if normalize:
        svd_e = svd_e / np.log2(order)
    return svd_e


@float_errors_ignored
def _spectral_entropy(psd, normalize):
    se = _shannon_bits(np.divide(psd, psd.sum()))
    if normalize:
        se = se / np.log2(len(psd))
    return se


def fft_spectral_entropy(x, fs=2.0, nperseg=None, normalize=False, ignore_nan=True):
    """Computes spectral Entropy.

    Entropy in bits of the periodogram scaled to unit sum; a bin of zero power adds nothing
    (0 * log 0 is taken as 0). ``nperseg`` is accepted and not used.

    Parameters:
        x (numpy array, required): array of numbers.
        fs (float, optional): sampling frequency. Default 2.0.
        nperseg (integer, optional): not used. Default None.
        normalize (boolean, optional): if True, divide by log2 of the number of bins.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    with quiet():
        psd = periodogram(x, fs)[1]
    return _spectral_entropy(psd, normalize)


def welch_spectral_entropy(x, fs=1.0, nperseg=None, normalize=False, ignore_nan=True):
    """Computes welch spectral Entropy.

    Entropy in bits of the Welch spectrum (taken at the fixed sampling frequency 0.1, which
    does not change the result) scaled to unit sum; a bin of zero power adds nothing. ``fs``
    is accepted and not used.

    Parameters:
        x (numpy array, required): array of numbers.
        fs (float, optional): not used. Default 1.0.
        nperseg (integer, optional): Welch segment length; None (default) lets SciPy choose.
        normalize (boolean, optional): if True, divide by log2 of the number of bins.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    with quiet():
        psd = welch(x, fs=0.1, nperseg=nperseg)[1]
    return _spectral_entropy(psd, normalize)


@float_errors_ignored
def _approximate_entropy_reference(x, m, r):
    """The definition, run for run in Python; the test oracle of the C++ kernel."""
    n = len(x)

    def _maxdist(x_i, x_j):
        return max([abs(ua - va) for ua, va in zip(x_i, x_j)])

    def _phi(k):
        runs = [[x[j] for j in range(i, i + k)] for i in range(n - k + 1)]
        fractions = [len([1 for y_j in runs if _maxdist(y_i, y_j) <= r]) / (n - k + 1.0) for y_i in runs]
        return (n - k + 1.0) ** (-1) * sum(np.log(fractions))

    return abs(_phi(m + 1) - _phi(m))


def approximate_entropy(x, m=1, r=0.2, ignore_nan=True):
    """Computes approximate entropy of x.

    |Phi(m + 1) - Phi(m)|, Phi(k) being the mean natural logarithm of the fraction of runs of
    k values within distance ``r`` (largest absolute difference, an absolute tolerance) of each
    run. A series of ``m`` values or fewer gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        m (integer, optional): run length, at least 1. Default 1.
        r (float, optional): tolerance in the units of the series. Default 0.2.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    m = check_int_at_least(m, "m", 1)
    if len(x) <= m:
        return NAN
    return np.float64(_kernels.approximate_entropy(np.asarray(x, dtype=np.float64), m, r))

"""Series transforms, spectral coefficient arrays and the Haar-wavelet band features."""

import numpy as np
import scipy.special
from scipy.fftpack import dct
from scipy.stats import zscore

from tessan_ts_libs.ombrel.transformers.utils.brisquor import get_Haar_Wavelet

from ._shared import NAN, face, float_errors_ignored, prepare, quiet, real_spectrum

_LOG_LAMBDA_LIMIT = 0.01  # at or below this |lambda| Box-Cox is the logarithm itself
_RELATIVE_CHANGE_LIMIT = 1e8
_FISHER_MARGIN = 1e-8
_ANSCOMBE_OFFSET = 0.375
# bounds the distance table of quantize to a few million cells at a time
_QUANTIZE_CELLS = 1 << 22


def cumsum(x, ignore_nan=True):
    """Computes cumulative sum of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array: the running sums; the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return x.cumsum(axis=0)


def _nearest_levels(values, edges):
    """The level of the nearest edge of each value: the first level on a tie, 0 for NaN."""
    rows = max(1, _QUANTIZE_CELLS // len(edges))
    levels = np.empty(len(values), dtype=np.int64)
    for start in range(0, len(values), rows):
        chunk = values[start : start + rows]
        distances = np.abs(edges[np.newaxis, :] - chunk[:, np.newaxis])
        unordered = np.isnan(distances)
        # a NaN distance never beats the best one so far, and wins only as the first level
        distances[unordered] = np.inf
        levels[start : start + rows] = np.where(unordered[:, 0], 0, np.argmin(distances, axis=1))
    return levels


@float_errors_ignored
def quantize(x, quantiles=50, ignore_nan=True):
    """Computes quantisation levels of an array.

    Each value gets the level k (0 .. quantiles - 1) whose edge, the quantile of the values at
    k / quantiles, is nearest; the smaller level on a tie, level 0 for NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        quantiles (int, optional): number of levels.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of int64.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    levels = range(quantiles)
    if not len(levels):
        raise ValueError(f"quantiles must be at least 1, got {quantiles!r}")
    values = np.asarray(x, dtype=float)
    known = values[~np.isnan(values)]
    if not len(known):
        return np.zeros(len(values), dtype=np.int64)
    fractions = np.array([k / quantiles for k in levels])
    # infinite or huge values make NaN or infinite distances
    edges = np.asarray(np.percentile(known, fractions * 100.0), dtype=float)
    return _nearest_levels(values, edges)


@float_errors_ignored
def box_cox(x, i_lambda=1, ignore_nan=True):
    """Computes Box-Cox transform of an array.

    Values below LEPS (zero and negative values included) are raised to LEPS before the
    logarithm.

    Parameters:
        x (numpy array, required): array of numbers.
        i_lambda (float, optional): exponent lambda; at most 0.01 in size gives the logarithm.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    logs = np.log(np.maximum(x, face().LEPS).astype(float, copy=False))
    if abs(i_lambda) <= _LOG_LAMBDA_LIMIT:
        return logs
    return (np.exp(i_lambda * logs) - 1) / i_lambda


def differencing(x, ignore_nan=True):
    """Computes first differences of an array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array: one value fewer than the input.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.diff(x)


@float_errors_ignored
def relative_differencing(x, ignore_nan=True):
    """Computes relative differences of an array.

    Each value's change from its predecessor divided by that predecessor, the first element
    0.0, every element clipped into [-1e8, 1e8]. Values of magnitude up to LEPS, and NaN,
    count as LEPS so that no divisor is zero.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    leps = face().LEPS
    floored = np.where(np.abs(x) > leps, x, leps).astype(float, copy=False)
    changes = np.empty(len(floored))
    changes[0] = 0.0
    changes[1:] = (floored[1:] - floored[:-1]) / floored[:-1]
    return np.clip(changes, -_RELATIVE_CHANGE_LIMIT, _RELATIVE_CHANGE_LIMIT)


@float_errors_ignored
def logit(x, ignore_nan=True):
    """Computes logit ln(v / (1 - v)) of each value.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return scipy.special.logit(x)


@float_errors_ignored
def ans_combe(x, ignore_nan=True):
    """Computes Anscombe transform 2 * sqrt(v + 3/8) of each value.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return 2 * np.sqrt(x + _ANSCOMBE_OFFSET)


def fisher(x, ignore_nan=True):
    """Computes Fisher z-transform arctanh of each value clipped into (-1, 1).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    # clipped in float64: in float32, 1 - 1e-8 rounds to 1 and the transform to infinity
    return np.arctanh(np.clip(x.astype(np.float64, copy=False), _FISHER_MARGIN - 1, 1 - _FISHER_MARGIN))


def z_score(x, ignore_nan=True):
    """Computes z-score of each value (population standard deviation).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats: all NaN when the values are all equal.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    with quiet():
        return zscore(x)


def fft_coefficient_real(x, ignore_nan=True):
    """Computes real parts of the real-input Fourier transform.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats: n // 2 + 1 coefficients.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.real(real_spectrum(x))


def fft_coefficient_abs(x, ignore_nan=True):
    """Computes moduli of the real-input Fourier transform.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats: n // 2 + 1 coefficients.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return np.abs(real_spectrum(x))


def discrete_cosine(x, ignore_nan=True):
    """Computes discrete cosine transform (type II, unnormalised).

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return dct(x)


def identity(x):
    """Computes a copy of the input as a numpy array, without any check.

    Parameters:
        x (array-like, required): any input numpy can turn into an array.
    Return:
        numpy array
    """
    return np.array(x)


def brisquor(x, ignore_nan=True):
    """Computes twelve statistics of every Haar wavelet band.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of floats: twelve values per band, approximation band first.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    with quiet():
        return np.array(get_Haar_Wavelet(x))

"""Moments of the Fourier magnitude spectrum, and where along the series its weight lies."""

import numpy as np

from ._shared import NAN, as_float, face, float_errors_ignored, prepare, real_spectrum

__all__ = [
    "_fft_aggregated",
    "fft_aggregated_centroid",
    "fft_aggregated_variance",
    "fft_aggregated_skew",
    "fft_aggregated_kurtosis",
    "energy_ratio_by_chunks",
    "index_mass_quantile",
]

# Below this spread (in squared bins) skew and kurtosis are not meaningful.
_SMALLEST_SHAPE_VARIANCE = 0.5


def _get_moment(y, moment):
    # bin indices in floating point: their 4th powers leave int64 for long spectra
    return y.dot(np.arange(len(y), dtype=np.float64) ** moment) / y.sum()


def _get_centroid(y):
    return _get_moment(y, 1)


def _get_variance(y):
    return _get_moment(y, 2) - _get_centroid(y) ** 2


def _get_skew(y):
    variance = _get_variance(y)
    if variance < _SMALLEST_SHAPE_VARIANCE:
        return NAN
    c = _get_centroid(y)
    return (_get_moment(y, 3) - 3 * c * variance - c**3) / variance**1.5


def _get_kurtosis(y):
    variance = _get_variance(y)
    if variance < _SMALLEST_SHAPE_VARIANCE:
        return NAN
    c = _get_centroid(y)
    numerator = _get_moment(y, 4) - 4 * c * _get_moment(y, 3) + 6 * _get_moment(y, 2) * c**2 - 3 * c**4
    return numerator / variance**2


_CALCULATION = {
    "centroid": _get_centroid,
    "variance": _get_variance,
    "skew": _get_skew,
    "kurtosis": _get_kurtosis,
}


@float_errors_ignored
def _fft_aggregated(x, type):
    """Returns the statistic named ``type`` of the magnitude spectrum over the bin index."""
    fft_abs = np.abs(real_spectrum(x))
    return _CALCULATION[type](fft_abs)


def _aggregated(x, ignore_nan, type):
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    return face()._fft_aggregated(x, type)


_FFT_DOC = """Computes the spectral {0} of the absolute fourier transform spectrum.

    The magnitudes of the real Fourier transform are taken as weights over the bin index
    0, 1, ...{1}

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
_SHAPE_NOTE = " A spectral variance below 0.5 gives NaN."


def fft_aggregated_centroid(x, ignore_nan=True):
    return _aggregated(x, ignore_nan, "centroid")


def fft_aggregated_variance(x, ignore_nan=True):
    return _aggregated(x, ignore_nan, "variance")


def fft_aggregated_skew(x, ignore_nan=True):
    return _aggregated(x, ignore_nan, "skew")


def fft_aggregated_kurtosis(x, ignore_nan=True):
    return _aggregated(x, ignore_nan, "kurtosis")


fft_aggregated_centroid.__doc__ = _FFT_DOC.format("centroid (mean)", "")
fft_aggregated_variance.__doc__ = _FFT_DOC.format("variance", "")
fft_aggregated_skew.__doc__ = _FFT_DOC.format("skew", _SHAPE_NOTE)
fft_aggregated_kurtosis.__doc__ = _FFT_DOC.format("kurtosis", _SHAPE_NOTE)


@float_errors_ignored
def energy_ratio_by_chunks(x, num_segments=10, segment_focus=1, ignore_nan=True):
    """Computes energy ratio by chunks.

    The series is cut into ``num_segments`` consecutive chunks as numpy ``array_split`` does;
    the result is the share of the sum of squares that falls into chunk ``segment_focus``.
    A focus outside 0 .. num_segments - 1, or num_segments of 0 or less, gives NaN.

    Parameters:
        x (numpy array, required): array of numbers.
        num_segments (integer) : integer. Default 10.
        segment_focus (integer) : integer. Default 1.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if num_segments <= 0 or not 0 <= segment_focus < num_segments:
        return NAN
    x = as_float(x)  # squares of integers leave int64 long before their sum does in float64
    full_series_energy = np.sum(x**2)
    chunk = np.array_split(x, num_segments)[segment_focus]
    return np.sum(chunk**2.0) / full_series_energy


@float_errors_ignored
def index_mass_quantile(x, q=0.5, ignore_nan=True):
    """Computes index mass quantile.

    The first position, counted from 1 and divided by the series length, at which the running
    sum of the absolute values reaches the fraction ``q`` of their total; 1 / n when no
    position does, NaN for a total of 0.

    Parameters:
        x (numpy array, required): array of numbers.
        q (number) : number. Default 0.5.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    # huge values overflow the running total
    running = np.cumsum(np.abs(x))
    # its last entry is the left-to-right sum, so a share of 1 is reached exactly
    s = running[-1]
    if s == 0:
        return NAN
    mass_centralized = running / s
    return (np.argmax(mass_centralized >= q) + 1) / len(x)

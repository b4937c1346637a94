"""Features of light curves: unevenly sampled series given as magnitudes ``x`` and times ``y``.

Every feature checks ``x`` and then ``y`` (a numpy array of at most one dimension or a pandas
Series), refuses arrays of different lengths, keeps NaN values and returns one float. A curve
too short, constant or otherwise degenerate for a feature gives NaN, never an exception. The
period features share one periodogram per light curve, and the 24 harmonic features one
harmonic fit, through a small cache keyed by the arrays' contents.
"""

# Kept whole although the features use only some of these: they are names of this module, and
# code written against it imports them from here.
import itertools  # noqa: F401
import math  # noqa: F401
import statistics  # noqa: F401
import warnings

import numpy as np
import pandas as pd  # noqa: F401
import scipy  # noqa: F401
import scipy.stats  # noqa: F401
from numpy import corrcoef, cov
from numpy.linalg import LinAlgError  # noqa: F401
from scipy.interpolate import interp1d
from scipy.optimize import curve_fit  # noqa: F401
from scipy.stats import (
    anderson,  # noqa: F401
    linregress,
)
from statsmodels.tsa import stattools  # noqa: F401
from statsmodels.tsa.ar_model import AR  # noqa: F401
from statsmodels.tsa.stattools import acf, adfuller, pacf  # noqa: F401

from tessan_ts_libs.ombrel.transformers.utils.artisel import (  # noqa: F401
    check_single_dimensional_array,
    remove_nan_single_dimensional_array,
    remove_zero_single_dimensional_array,
)
from tessan_ts_libs.utils.messages.messages import Messages  # noqa: F401

from ._lightcurve_cache import RecentResults, checked_curve, content_key
from ._lightcurve_harmonics import __cal_freq_harmonics_amplitude__, harmonic_feature  # noqa: F401
from ._lightcurve_periodogram import __fasper__, __spread__  # noqa: F401
from ._shared import NAN, float_errors_ignored, widened

__all__ = [
    "covariance", "correlation", "max_slope", "linear_trend", "eta_e",
    "period_ls", "period_prob", "psi_cs", "psi_eta",
    "freq1_harmonics_amplitude_0", "freq1_harmonics_amplitude_1",
    "freq1_harmonics_amplitude_2", "freq1_harmonics_amplitude_3",
    "freq2_harmonics_amplitude_0", "freq2_harmonics_amplitude_1",
    "freq2_harmonics_amplitude_2", "freq2_harmonics_amplitude_3",
    "freq3_harmonics_amplitude_0", "freq3_harmonics_amplitude_1",
    "freq3_harmonics_amplitude_2", "freq3_harmonics_amplitude_3",
    "freq1_harmonics_rel_phase_0", "freq1_harmonics_rel_phase_1",
    "freq1_harmonics_rel_phase_2", "freq1_harmonics_rel_phase_3",
    "freq2_harmonics_rel_phase_0", "freq2_harmonics_rel_phase_1",
    "freq2_harmonics_rel_phase_2", "freq2_harmonics_rel_phase_3",
    "freq3_harmonics_rel_phase_0", "freq3_harmonics_rel_phase_1",
    "freq3_harmonics_rel_phase_2", "freq3_harmonics_rel_phase_3",
    "structure_function_index_21", "structure_function_index_31",
    "structure_function_index_32",
]  # fmt: skip

_PERIOD_HIFAC = 100.0


@float_errors_ignored
def covariance(x, y):
    """Computes covariance.

    Sample covariance (divisor N - 1) of magnitude and time; NaN for fewer than two
    observations.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    if x.size < 2:
        return NAN
    return cov(x, y)[0][1]


@float_errors_ignored
def correlation(x, y):
    """Computes correlation.

    Pearson's correlation of magnitude and time; NaN for fewer than two observations or a
    constant magnitude or time.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    if x.size < 2:
        return NAN
    return corrcoef(x, y)[0][1]


@float_errors_ignored
def max_slope(x, y):
    """Computes max slope.

    Largest |x[i+1] - x[i]| / (y[i+1] - y[i]) over successive observations (the time step keeps
    its sign); NaN for fewer than two observations.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    if x.size < 2:
        return NAN
    x, y = widened(x), widened(y)
    return np.max(np.abs(x[1:] - x[:-1]) / (y[1:] - y[:-1]))


@float_errors_ignored
def linear_trend(x, y):
    """Computes linear trend.

    Slope of the least-squares line of magnitude against time; NaN for fewer than two
    observations or times that are all equal.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    if x.size < 2 or np.ptp(y) == 0:
        return NAN
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return linregress(y, x)[0]


@float_errors_ignored
def eta_e(x, y):
    """Computes eta e.

    Time-weighted ratio of the mean square successive difference of the magnitudes to their
    variance; NaN for fewer than two observations or a constant magnitude.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    if x.size < 2:
        return NAN
    x, y = x.astype(np.float64), y.astype(np.float64)
    w = 1.0 / np.power(y[1:] - y[:-1], 2)
    w_mean = np.mean(w)
    n = len(y)
    sigma2 = np.var(x)
    # added one by one from the first value on, as the definition does
    s1 = sum((w * (x[1:] - x[:-1]) ** 2).tolist())
    s2 = sum(w.tolist())
    return (w_mean * np.power(y[n - 1] - y[0], 2) * s1) / (sigma2 * s2 * n**2)


_RECENT_PEAKS = RecentResults(8)


def _periodogram_peak(x, y, ofac):
    """(frequency, false-alarm probability) of the highest periodogram power, or None when the
    periodogram has no peak: fewer than two observations, times not finite or all equal,
    magnitudes constant or not finite."""
    x = np.asarray(x, dtype=np.float64)
    y = np.asarray(y, dtype=np.float64)

    def compute():
        if x.size < 2 or not np.isfinite(y).all() or np.ptp(y) == 0:
            return None
        fx, fy, _nout, jmax, prob = __fasper__(y, x, ofac, _PERIOD_HIFAC)
        if np.isnan(fy[jmax]):
            return None
        return fx[jmax], prob

    return _RECENT_PEAKS.get(content_key(x, y, float(ofac)), compute)


def _folded(x, y, ofac):
    """The magnitudes in phase order of the fold at twice the period, or None without a peak."""
    peak = _periodogram_peak(x, y, ofac)
    if peak is None:
        return None
    t = 1.0 / peak[0]
    new_time = np.mod(y, 2 * t) / (2 * t)
    return x[np.argsort(new_time)]


@float_errors_ignored
def period_ls(x, y, ofac=6.0):
    """Computes period ls.

    The period (in the time unit of ``y``) of the highest power of the fast Lomb-Scargle
    periodogram; NaN when there is no peak (constant or NaN magnitudes, fewer than two
    distinct times).

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
        ofac(float): float. Default 6.0.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    peak = _periodogram_peak(x, y, ofac)
    return NAN if peak is None else 1.0 / peak[0]


@float_errors_ignored
def period_prob(x, y, ofac=6.0):
    """Computes period probablitiy.

    The false-alarm probability of the highest periodogram power; NaN when there is no peak.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
        ofac(float): float. Default 6.0.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    peak = _periodogram_peak(x, y, ofac)
    return NAN if peak is None else peak[1]


@float_errors_ignored
def psi_cs(x, y, ofac=6.0):
    """Computes psi cs.

    Range of the normalised cumulative sum of the magnitudes folded at twice the period; NaN
    when there is no peak.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
        ofac(float): float. Default 6.0.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    folded_data = _folded(x, y, ofac)
    if folded_data is None:
        return NAN
    sigma = np.std(folded_data)
    n = len(folded_data)
    m = np.mean(folded_data)
    s = np.cumsum(folded_data - m) * 1.0 / (n * sigma)
    return np.max(s) - np.min(s)


@float_errors_ignored
def psi_eta(x, y, ofac=6.0):
    """Computes psi eta.

    Mean square successive difference of the magnitudes folded at twice the period over their
    variance; NaN when there is no peak.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
        ofac(float): float. Default 6.0.
    Return:
        float.
    """
    x, y = checked_curve(x, y)
    folded_data = _folded(x, y, ofac)
    if folded_data is None:
        return NAN
    n = len(folded_data)
    sigma2 = np.var(folded_data)
    return (1.0 / ((n - 1) * sigma2)) * np.sum(np.power(folded_data[1:] - folded_data[:-1], 2))


freq1_harmonics_amplitude_0 = harmonic_feature("freq1_harmonics_amplitude_0", 0, 1, 0)
freq1_harmonics_amplitude_1 = harmonic_feature("freq1_harmonics_amplitude_1", 0, 1, 1)
freq1_harmonics_amplitude_2 = harmonic_feature("freq1_harmonics_amplitude_2", 0, 1, 2)
freq1_harmonics_amplitude_3 = harmonic_feature("freq1_harmonics_amplitude_3", 0, 1, 3)
freq2_harmonics_amplitude_0 = harmonic_feature("freq2_harmonics_amplitude_0", 0, 2, 0)
freq2_harmonics_amplitude_1 = harmonic_feature("freq2_harmonics_amplitude_1", 0, 2, 1)
freq2_harmonics_amplitude_2 = harmonic_feature("freq2_harmonics_amplitude_2", 0, 2, 2)
freq2_harmonics_amplitude_3 = harmonic_feature("freq2_harmonics_amplitude_3", 0, 2, 3)
freq3_harmonics_amplitude_0 = harmonic_feature("freq3_harmonics_amplitude_0", 0, 3, 0)
freq3_harmonics_amplitude_1 = harmonic_feature("freq3_harmonics_amplitude_1", 0, 3, 1)
freq3_harmonics_amplitude_2 = harmonic_feature("freq3_harmonics_amplitude_2", 0, 3, 2)
freq3_harmonics_amplitude_3 = harmonic_feature("freq3_harmonics_amplitude_3", 0, 3, 3)
freq1_harmonics_rel_phase_0 = harmonic_feature("freq1_harmonics_rel_phase_0", 2, 1, 0)
freq1_harmonics_rel_phase_1 = harmonic_feature("freq1_harmonics_rel_phase_1", 2, 1, 1)
freq1_harmonics_rel_phase_2 = harmonic_feature("freq1_harmonics_rel_phase_2", 2, 1, 2)
freq1_harmonics_rel_phase_3 = harmonic_feature("freq1_harmonics_rel_phase_3", 2, 1, 3)
freq2_harmonics_rel_phase_0 = harmonic_feature("freq2_harmonics_rel_phase_0", 2, 2, 0)
freq2_harmonics_rel_phase_1 = harmonic_feature("freq2_harmonics_rel_phase_1", 2, 2, 1)
freq2_harmonics_rel_phase_2 = harmonic_feature("freq2_harmonics_rel_phase_2", 2, 2, 2)
freq2_harmonics_rel_phase_3 = harmonic_feature("freq2_harmonics_rel_phase_3", 2, 2, 3)
freq3_harmonics_rel_phase_0 = harmonic_feature("freq3_harmonics_rel_phase_0", 2, 3, 0)
freq3_harmonics_rel_phase_1 = harmonic_feature("freq3_harmonics_rel_phase_1", 2, 3, 1)
freq3_harmonics_rel_phase_2 = harmonic_feature("freq3_harmonics_rel_phase_2", 2, 3, 2)
freq3_harmonics_rel_phase_3 = harmonic_feature("freq3_harmonics_rel_phase_3", 2, 3, 3)


_NSF = 100
_NP = 100


def __structure_function__(x, y):
    """Slopes (m_21, m_31, m_32) of the log-log relations between the structure functions of
    order 1, 2 and 3 of the magnitudes ``x``, resampled linearly onto 100 even times over
    ``y``, for lags of 1 to 99 steps. NaN slopes when there is nothing to fit: fewer than two
    observations, a constant magnitude, values that are not finite, or a lag (between two
    others) whose differences are all zero."""
    nan = (NAN, NAN, NAN)
    if x.size < 2 or not (np.isfinite(x).all() and np.isfinite(y).all()) or np.ptp(y) == 0:
        return nan
    sf1, sf2, sf3 = np.zeros(_NSF), np.zeros(_NSF), np.zeros(_NSF)
    f = interp1d(y, x)
    time_int = np.linspace(np.min(y), np.max(y), _NP)
    mag_int = f(time_int)
    for tau in np.arange(1, _NSF):
        d = np.abs(mag_int[0 : _NP - tau] - mag_int[tau:_NP])
        sf1[tau - 1] = np.mean(np.power(d, 1.0))
        sf2[tau - 1] = np.mean(np.power(d, 2.0))
        sf3[tau - 1] = np.mean(np.power(d, 3.0))
    logs = [np.log10(np.trim_zeros(sf)) for sf in (sf1, sf2, sf3)]
    if len(logs[0]) < 2 or not all(np.isfinite(log).all() for log in logs):
        return nan
    m_21, _b_21 = np.polyfit(logs[0], logs[1], 1)
    m_31, _b_31 = np.polyfit(logs[0], logs[2], 1)
    m_32, _b_32 = np.polyfit(logs[1], logs[2], 1)
    return m_21, m_31, m_32


def _structure_index(x, y, which):
    x, y = checked_curve(x, y)
    return __structure_function__(x, y)[which]


@float_errors_ignored
def structure_function_index_21(x, y):
    """Computes structure function index 21.

    Slope of log SF2 against log SF1; NaN for a curve with nothing to fit.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    return _structure_index(x, y, 0)


@float_errors_ignored
def structure_function_index_31(x, y):
    """Computes structure function index 31.

    Slope of log SF3 against log SF1; NaN for a curve with nothing to fit.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    return _structure_index(x, y, 1)


@float_errors_ignored
def structure_function_index_32(x, y):
    """Computes structure function index 32.

    Slope of log SF3 against log SF2; NaN for a curve with nothing to fit.

    Parameters:
        x (numpy array, required): magnitude array.
        y (numpy array, required): time array.
    Return:
        float.
    """
    return _structure_index(x, y, 2)

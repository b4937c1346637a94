"""Twelve statistics for every band of the multilevel Haar wavelet decomposition of a series."""

from collections import Counter

import numpy as np
import scipy.stats
from pywt import wavedec


def get_Haar_Wavelet(x):
    """Computes the twelve band statistics of every Haar wavelet band of a series.

    Parameters:
        x (numpy array, required): one-dimensional numeric array of at least one value.
    Return:
        list: the statistics of the approximation band, then those of each detail band from
        the deepest level to the first, twelve per band.
    """
    features = []
    for band in wavedec(x, "haar"):
        features.extend(calculate_brisquor_for_band(band))
    return features


_PERCENTAGES = [5, 25, 75, 95, 50]


def _spread(band):
    """Percentiles at 5, 25, 75, 95 and 50, mean, std, var and rms, NaN left out."""
    magnitudes = np.sqrt(np.square(band))
    if np.isnan(band).any():
        percentiles = [np.nanpercentile(band, p) for p in _PERCENTAGES]
        return (*percentiles, np.nanmean(band), np.nanstd(band), np.nanvar(band), np.nanmean(magnitudes))
    # without NaN the plain routines give the same values, at a fraction of the cost
    var = np.var(band)
    return (*np.percentile(band, _PERCENTAGES), np.mean(band), np.sqrt(var), var, np.mean(magnitudes))


def _crossings(flags):
    return len(np.nonzero(np.diff(flags))[0])


def calculate_brisquor_for_band(list_values):
    """Computes the twelve statistics of one wavelet band.

    Parameters:
        list_values (numpy array, required): one band.
    Return:
        list: entropy, zero crossings, mean crossings, the 5th, 25th, 75th and 95th
        percentiles, median, mean, standard deviation, variance and root mean square (the
        mean of the square roots of the squares, that is the mean absolute value).
    """
    n = len(list_values)
    # NaN never equals itself, so each NaN is a distinct value of frequency one
    probabilities = [count / n for _, count in Counter(list_values).most_common()]
    entropy = scipy.stats.entropy(probabilities)
    n5, n25, n75, n95, median, mean, std, var, rms = _spread(list_values)
    values = np.asarray(list_values)
    no_zero_crossings = _crossings(values > 0)
    no_mean_crossings = _crossings(values > mean)
    return [entropy, no_zero_crossings, no_mean_crossings, n5, n25, n75, n95, median, mean, std, var, rms]

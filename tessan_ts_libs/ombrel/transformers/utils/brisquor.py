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
    n5 = np.nanpercentile(list_values, 5)
    n25 = np.nanpercentile(list_values, 25)
    n75 = np.nanpercentile(list_values, 75)
    n95 = np.nanpercentile(list_values, 95)
    median = np.nanpercentile(list_values, 50)
    mean = np.nanmean(list_values)
    std = np.nanstd(list_values)
    var = np.nanvar(list_values)
    rms = np.nanmean(np.sqrt(np.square(list_values)))
    values = np.asarray(list_values)
    no_zero_crossings = _crossings(values > 0)
    no_mean_crossings = _crossings(values > np.nanmean(list_values))
    return [entropy, no_zero_crossings, no_mean_crossings,
            n5, n25, n75, n95, median, mean, std, var, rms]

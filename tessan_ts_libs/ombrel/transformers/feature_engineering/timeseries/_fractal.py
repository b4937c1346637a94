"""Petrosian and Katz fractal dimensions of the curve through a series' values."""

import numpy as np

from ._shared import NAN, float_errors_ignored, prepare

__all__ = ["petrosian_fd", "katz_fd"]


@float_errors_ignored
def petrosian_fd(x, ignore_nan=True):
    """Computes petrosian fractal dimension.

    log10(n) / (log10(n) + log10(n / (n + 0.4 n_delta))), n_delta counting the sign changes
    between adjacent first differences, the last pair of differences not examined.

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
    # huge values overflow the differences
    diff = np.ediff1d(x)
    n_delta = (diff[1:-1] * diff[0:-2] < 0).sum()
    return np.log10(n) / (np.log10(n) + np.log10(n / (n + 0.4 * n_delta)))


@float_errors_ignored
def katz_fd(x, ignore_nan=True):
    """Computes Katz Fractal dimension..

    log10(L / a) / log10(d / a), L the path length, a the mean step and d the largest distance
    of a later value from the first; NaN for fewer than two values.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float.
    """
    x = prepare(x, ignore_nan)
    if len(x) < 2:
        return NAN
    dists = np.abs(np.ediff1d(x))
    ll = dists.sum()
    ln = np.log10(np.divide(ll, dists.mean()))
    d = np.max(np.abs(x[1:] - x[0]))
    return np.divide(ln, np.add(ln, np.log10(np.divide(d, ll))))

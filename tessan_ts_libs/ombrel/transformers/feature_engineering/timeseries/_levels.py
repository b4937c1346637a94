"""Level features: lumpiness and stability over tiles, median and mean crossings, flat spots,
the ratio of the spreads above and below the mean, and piecewise aggregates."""

import numpy as np

from tessan_ts_libs.utils._validation import check_int

from ._shared import NAN, empty_nan, float_errors_ignored, median, prepare

__all__ = [
    "lumpiness",
    "stability",
    "median_crossing_points",
    "mean_crossing_points",
    "flat_spots",
    "high_low_mu",
    "piecewise_aggregate_mean",
    "piecewise_aggregate_median",
]


def _tiles(x, width):
    """The non-overlapping tiles of ``width`` values, one per row; None when fewer than two fit.

    The values after the last whole tile belong to no tile.
    """
    n = len(x)
    if n < 2 * width or width <= 0:
        return None
    check_int(width, "width")
    return x[: n - n % width].reshape(-1, width)


@float_errors_ignored
def lumpiness(x, width=2, ignore_nan=True):
    """Computes the lumpiness of an array.

    The sample variance of the sample variances of its tiles of ``width`` values.

    Parameters:
        x (numpy array, required): array of numbers.
        width (integer, optional): number of values per tile.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; the integer 0 when fewer than two tiles fit.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    tiles = _tiles(x, width)
    if tiles is None:
        return 0
    # a one-value tile has no sample variance (divisor 0): NaN
    deviations = tiles - tiles.mean(axis=1, keepdims=True)
    variances = (deviations * deviations).sum(axis=1) / (width - 1)
    return np.var(variances, ddof=1)


@float_errors_ignored
def stability(x, width=1, ignore_nan=True):
    """Computes the stability of an array.

    The sample variance of the means of its tiles of ``width`` values.

    Parameters:
        x (numpy array, required): array of numbers.
        width (integer, optional): number of values per tile.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; the integer 0 when fewer than two tiles fit.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    tiles = _tiles(x, width)
    if tiles is None:
        return 0
    return np.var(tiles.mean(axis=1), ddof=1)


def _crossings(x, midline):
    """Number of neighbouring pairs with one value above the midline and one at or below it."""
    at_or_below = x <= midline
    return np.int64(np.count_nonzero(at_or_below[:-1] != at_or_below[1:]))


@float_errors_ignored
def median_crossing_points(x, ignore_nan=True):
    """Computes the number of times an array crosses its median.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return _crossings(x, median(x))


@float_errors_ignored
def mean_crossing_points(x, ignore_nan=True):
    """Computes the number of times an array crosses its mean.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return _crossings(x, np.mean(x))


def _ten_bins(x):
    """The bin numbers (0 to 9, NaN for a NaN value) that pandas' ``cut(x, 10,
    include_lowest=True, labels=False)`` gives, or None where it refuses to bin.

    Ten equal-width bins over the range, closed on the right, the lowest edge moved down by
    0.1 % of the range so that the smallest value falls into the first bin; a constant series
    is widened by 0.1 % of its value on each side. Built on numpy because pandas' general
    path costs several times the rest of the feature.
    """
    missing = np.isnan(x)
    finite = x[~missing] if missing.any() else x
    if finite.size == 0:
        return None
    low, high = np.min(finite) + 0.0, np.max(finite) + 0.0
    if np.isinf(low) or np.isinf(high):
        return None
    if low == high:
        low -= 0.001 * abs(low) if low != 0 else 0.001
        high += 0.001 * abs(high) if high != 0 else 0.001
        edges = np.linspace(low, high, 11)
    else:
        edges = np.linspace(low, high, 11)
        edges[0] -= (high - low) * 0.001
    if len(np.unique(edges)) < len(edges):
        # a range too narrow to split into ten distinct edges
        return None
    ids = edges.searchsorted(x, side="left")
    ids[x == edges[0]] = 1
    bins = (ids - 1).astype(np.float64)
    bins[missing | (ids == len(edges)) | (ids == 0)] = np.nan
    return bins


@float_errors_ignored
def flat_spots(x, ignore_nan=True):
    """Computes the flat spots of an array.

    The longest run of neighbouring values that fall into the same of ten equal-width bins
    of the range of the array.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        int; NaN when the values cannot be binned (an infinite value).
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    try:
        bins = _ten_bins(x)
    except Exception:
        return NAN
    if bins is None:
        return NAN
    # a run ends wherever the bin changes; NaN bins equal nothing, so each is a run of its own
    ends = np.flatnonzero(bins[1:] != bins[:-1]) + 1
    return int(np.max(np.diff(np.concatenate(([0], ends, [len(bins)])))))


@float_errors_ignored
def high_low_mu(x, ignore_nan=True):
    """Computes the ratio of the mean distance above the mean to the mean distance below it.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float; NaN when no value lies on one side of the mean.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    mu = np.mean(x)
    above = x[x > mu]
    below = x[x < mu]
    if above.size == 0 or below.size == 0:
        return empty_nan(x)
    return (np.mean(above) - mu) / (mu - np.mean(below))


def _piecewise(x, n_segments, ignore_nan, statistic):
    """``statistic`` of each of ``n_segments`` consecutive pieces of nearly equal length (as
    numpy's array_split cuts them), or of the whole series when it is shorter than that."""
    x = prepare(x, ignore_nan)
    if not len(x):
        return NAN
    if len(x) < n_segments:
        return statistic(x)
    check_int(n_segments, "n_segments")
    if n_segments <= 0:
        return np.array([], dtype=np.float64)
    # array_split's cut: the first len(x) % n_segments pieces hold one value more
    size, extra = divmod(len(x), n_segments)
    starts = [i * size + min(i, extra) for i in range(n_segments + 1)]
    return np.array([statistic(x[s:e]) for s, e in zip(starts, starts[1:])], dtype=np.float64)


@float_errors_ignored
def piecewise_aggregate_mean(x, n_segments=3, ignore_nan=True):
    """Computes the piecewise aggregate means of an array.

    The means of ``n_segments`` consecutive pieces of nearly equal length that together
    cover the array.

    Parameters:
        x (numpy array, required): array of numbers.
        n_segments (integer, optional): number of pieces.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of ``n_segments`` floats; the mean of the whole array when it holds fewer
        than ``n_segments`` values.
    """
    return _piecewise(x, n_segments, ignore_nan, np.mean)


@float_errors_ignored
def piecewise_aggregate_median(x, n_segments=3, ignore_nan=True):
    """Computes the piecewise aggregate medians of an array.

    The medians of ``n_segments`` consecutive pieces of nearly equal length that together
    cover the array.

    Parameters:
        x (numpy array, required): array of numbers.
        n_segments (integer, optional): number of pieces.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        numpy array of ``n_segments`` floats; the median of the whole array when it holds
        fewer than ``n_segments`` values.
    """
    return _piecewise(x, n_segments, ignore_nan, median)

"""Features that measure how much a series repeats its values (exact equality, no tolerance)."""

import numpy as np

from ._shared import float_errors_ignored, prepare


def percentage_of_reoccurring_datapoints_to_all_datapoints(x, ignore_nan=True):
    """Computes share of the distinct values that occur more than once.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    _, counts = np.unique(x, return_counts=True)
    return np.sum(counts > 1) / float(len(counts))


def percentage_of_reoccurring_values_to_all_values(x, ignore_nan=True):
    """Computes share of the values that belong to a value occurring more than once.

    NaN never counts as recurring, but counts in the number of values.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    values, counts = np.unique(x, return_counts=True)
    counts = counts[~np.isnan(values)]
    return np.sum(counts[counts > 1]) / len(x)


@float_errors_ignored
def sum_of_reoccurring_values(x, ignore_nan=True):
    """Computes sum of the values that occur more than once, each taken once.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number: the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    values, counts = np.unique(x, return_counts=True)
    counts[counts < 2] = 0
    counts[counts > 1] = 1
    return np.sum(counts * values)


@float_errors_ignored
def sum_of_reoccurring_data_points(x, ignore_nan=True):
    """Computes sum of the values that occur more than once, each taken as often as it occurs.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        number: the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    values, counts = np.unique(x, return_counts=True)
    counts[counts < 2] = 0
    return np.sum(counts * values)


def ratio_unique_value_number_to_tidelane_length(x, ignore_nan=True):
    """Computes number of distinct values divided by the number of values.

    Parameters:
        x (numpy array, required): array of numbers.
        ignore_nan (boolean, optional): if True, then NaN are ignored.
    Return:
        float: the integer 0 for an empty array.
    """
    x = prepare(x, ignore_nan)
    if not len(x):
        return 0
    return len(np.unique(x)) / len(x)

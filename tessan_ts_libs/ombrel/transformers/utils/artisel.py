"""The input check and the NaN and zero filters shared by the univariate feature functions."""

import numpy as np
import pandas as pd

from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401


def check_single_dimensional_array(x):
    """Check if input is single dimensional array.

    Parameters:
        x (numpy array, pandas Series or DataFrame, required): the series to check.
    Return:
        numpy array: ``x`` itself, or the array of a pandas object; raises ValueError
        for anything that is not an array of at most one dimension.
    """
    if isinstance(x, (pd.DataFrame, pd.Series)):
        x = x.to_numpy()
    if not isinstance(x, np.ndarray):
        raise catalogue_error(ValueError, "TESSANTSLIBS0019E")
    if x.ndim > 1:
        raise catalogue_error(ValueError, "TESSANTSLIBS0020E")
    return x


def remove_nan_single_dimensional_array(x):
    """remove nan from single dimensional array.

    Parameters:
        x (numpy array, required): an array accepted by check_single_dimensional_array.
    Return:
        numpy array: a new array of the elements that are not NaN, in their order.
    """
    return x[~np.isnan(x)]


def remove_zero_single_dimensional_array(x):
    """remove zero from single dimensional array.

    Parameters:
        x (numpy array, required): an array accepted by check_single_dimensional_array.
    Return:
        numpy array: a new array of the elements that differ from zero, in their order.
    """
    return x[x != 0]

"""Lag windows and future values of small tables, shared by the small-data transformers.

Rows are time steps (oldest first) and columns are series. Every function works on whole
arrays: windows are strided views of the padded table, never a loop over rows, and the tables
handed out are copied from them.
"""

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

from tessan_ts_libs.utils._validation import as_table


def lag_windows(table, lookback):
    """(rows, series, width) floats: entry [t, j, b] is series j at step t - (width - 1 - b).

    ``width`` is ``max(lookback, 1)``: the oldest value first, step t itself last. Lags that
    reach before the first row are NaN.
    """
    width = max(lookback, 1)
    n_rows, n_series = table.shape
    padded = np.concatenate([np.full((width - 1, n_series), np.nan), table.astype(float, copy=False)])
    if n_rows == 0:
        return np.empty((0, n_series, width))
    return sliding_window_view(padded, width, axis=0)


def future_values(table, horizon):
    """(rows, series, horizon) floats: entry [t, j, k] is series j at step t + 1 + k, NaN past the end."""
    n_rows, n_series = table.shape
    if n_rows == 0:
        return np.empty((0, n_series, horizon))
    padded = np.concatenate([table[1:].astype(float, copy=False), np.full((horizon, n_series), np.nan)])
    return sliding_window_view(padded, horizon, axis=0)


def lag_major(windows):
    """A (rows, series, width) window array as rows of all series per lag, oldest lag first.

    Always a new, writeable array: the windows are often a read-only view of their table.
    """
    n_rows, n_series, width = windows.shape
    table = np.empty((n_rows, width * n_series), dtype=windows.dtype)
    table.reshape(n_rows, width, n_series)[...] = windows.transpose(0, 2, 1)
    return table


def fill_with_column_means(table):
    """A new array: ``table`` with each NaN replaced by the mean of the values its column holds."""
    missing = np.isnan(table)
    if not missing.any():
        return table.copy()
    empty = missing.all(axis=0)
    if empty.any():
        raise ValueError(f"columns {np.flatnonzero(empty).tolist()} hold no value to fill their gaps with")
    means = np.nanmean(table, axis=0)
    return np.where(missing, means, table)


def cut_windows(X, y, lookback, horizon):
    """Lag windows of the columns of ``X`` and, with ``y``, the next value of each column of ``y``.

    Returns (windows, next values): windows (rows, series, width) and next values (rows, columns
    of ``y``) or None. With ``y`` the rows kept are those whose windows and next values are all
    known, one mask for every series, so that each kept row is one time step throughout.
    Without ``y`` every row is kept and missing lags take the mean of their lag column.
    """
    table = as_table(X)
    width = max(lookback, 1)
    if len(table) < width:
        raise ValueError(f"X has {len(table)} rows, fewer than lookback_window={lookback}")
    windows = lag_windows(table, lookback)
    if y is None:
        flat = fill_with_column_means(windows.reshape(len(table), -1))
        return flat.reshape(windows.shape), None
    if horizon != 1:
        raise ValueError(f"prediction_horizon={horizon!r} must be 1 when targets are given")
    targets = as_table(y, "y")
    if len(targets) != len(table):
        raise ValueError(f"y has {len(targets)} rows but X has {len(table)}")
    next_values = future_values(targets, 1)[:, :, 0]
    complete = ~np.isnan(windows).any(axis=(1, 2)) & ~np.isnan(next_values).any(axis=1)
    return windows[complete], next_values[complete]

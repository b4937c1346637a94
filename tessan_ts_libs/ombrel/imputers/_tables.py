"""Table helpers shared by the imputers: marker replacement, argument checks and lag matrices.

A lag matrix of order k holds every run of k consecutive rows of a table as one flattened row,
the oldest row first, so that cell (t, r) of an N x c table sits in window w at column
(t - w) * c + r for every window w that contains step t.
"""

import numpy as np
import pandas as pd
from sklearn.utils.validation import check_array

from tessan_ts_libs.utils._validation import check_int
from tessan_ts_libs.utils.messages.messages import catalogue_error

_TOO_FEW_ROWS = "TESSANTSLIBS0057E"


def is_nan_marker(marker):
    """True when the marker means that missing cells already hold NaN."""
    return bool(np.isnan(marker))


def with_marker_as_nan(values, marker):
    """``values`` with the cells equal to ``marker`` set to NaN, never written in place.

    The same array comes back when there is nothing to replace; otherwise a float copy.
    """
    if is_nan_marker(marker):
        return values
    hits = values == marker
    if not np.any(hits):
        return values
    values = np.array(values, dtype=np.float64)
    values[hits] = np.nan
    return values


def prepared_table(X, marker):
    """A two-dimensional float64 copy-safe table with marker cells as NaN."""
    table = check_array(X, dtype=np.float64, force_all_finite=False)
    return with_marker_as_nan(table, marker)


def effective_order(order):
    """The window length the model imputers use: an order below 1 (such as -1) means single rows."""
    return max(check_int(order, "order"), 1)


def lag_matrix(table, order):
    """The (N - k + 1) x (k * c) lag matrix of an N x c table; an empty 1-D array when k > N."""
    n_rows, n_cols = table.shape
    if order > n_rows:
        return np.array([], dtype=table.dtype)
    windows = np.lib.stride_tricks.sliding_window_view(table, (order, n_cols))[:, 0]
    return windows.reshape(n_rows - order + 1, order * n_cols).copy()


def table_from_lags(lags, n_rows, n_cols):
    """The N x c table whose every cell is the plain mean of its copies in the lag matrix.

    A NaN among the copies of a cell makes that cell NaN.
    """
    order = lags.shape[1] // n_cols
    n_windows = n_rows - order + 1
    blocks = lags[:n_windows, : order * n_cols].reshape(n_windows, order, n_cols)
    sums = np.zeros((n_rows, n_cols))
    counts = np.zeros((n_rows, 1))
    for position in range(order):
        sums[position : position + n_windows] += blocks[:, position, :]
        counts[position : position + n_windows] += 1
    return sums / counts


def table_from_lags_skipping_nan(lags, n_cols):
    """The table whose cells are the NaN-skipping means of their copies; NaN when all are NaN."""
    n_windows, width = lags.shape
    n_rows = n_windows - 1 + width // n_cols
    sums = np.zeros((n_rows, n_cols))
    counts = np.zeros((n_rows, n_cols))
    order = width // n_cols
    blocks = lags[:, : order * n_cols].reshape(n_windows, order, n_cols)
    for position in range(order):
        known = ~np.isnan(blocks[:, position, :])
        sums[position : position + n_windows] += np.where(known, blocks[:, position, :], 0.0)
        counts[position : position + n_windows] += known
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(counts > 0, sums / np.maximum(counts, 1), np.nan)


def check_enough_rows(table, order):
    """Refuses a table with missing cells that is shorter than one window."""
    if table.shape[0] < order and np.isnan(table).any():
        raise catalogue_error(Exception, _TOO_FEW_ROWS)


def check_every_column_known(table):
    """Refuses a table with a column that holds no known value: no model can fill it."""
    empty = np.flatnonzero(np.isnan(table).all(axis=0))
    if empty.size:
        raise ValueError(f"column {int(empty[0])} holds no known value, so it cannot be imputed")


def fill_forward_then_backward(table):
    """Each cell still missing takes the last known value above it, else the first below it."""
    if not np.isnan(table).any():
        return table
    return pd.DataFrame(table).ffill().bfill().to_numpy()

"""Checks and conversions of the tables the engine-backed forecaster is fitted on."""

import numbers

import numpy as np
from scipy import sparse

from tessan_ts_libs.utils.messages.messages import catalogue_error


def is_unset(value):
    """Whether a column setting holds -1, the "none given" marker."""
    return np.isscalar(value) and value == -1


def dense(X):
    """The engine takes plain columns: a sparse table becomes a dense one."""
    return X.toarray() if sparse.issparse(X) else X


def ts_column_of(ts_icol_loc, width):
    """The timestamp column named by ``ts_icol_loc`` in a table of ``width`` columns, or -1."""
    if is_unset(ts_icol_loc):
        return -1
    try:
        column = ts_icol_loc[0]
    except TypeError as e:  # not a sequence; an empty one keeps its index error
        raise TypeError(
            f"ts_icol_loc={ts_icol_loc!r} must be -1 or a sequence whose first " "element is the timestamp column"
        ) from e
    if column < 0 or column >= width:
        raise catalogue_error(RuntimeError, "TESSANTSLIBS0005E", column)
    return column


def training_timestamps(X, ts_col):
    """One integer tick per row: the row position, or the timestamp truncated toward zero."""
    if ts_col == -1:
        return list(range(X.shape[0]))
    # NaN and infinite ticks fail in the conversion (value and overflow errors).
    return [int(tick) for tick in X[:, ts_col]]


def target_columns(target_column_indices, width, ts_col):
    """The target columns in ascending order, and the number of series fitting counts.

    Without ``target_column_indices`` (-1) they are every column but the timestamp column.
    Otherwise the list names them (the timestamp column may be among them), each once.
    """
    if is_unset(target_column_indices):
        columns = [c for c in range(width) if c != ts_col]
        return columns, len(columns)
    try:
        named = list(target_column_indices)
    except TypeError as e:
        raise TypeError(
            f"target_column_indices={target_column_indices!r} must be -1 or a sequence " "of column indices"
        ) from e
    for c in named:
        if isinstance(c, bool) or not isinstance(c, numbers.Real) or not 0 <= c < width or c != int(c):
            raise ValueError(
                f"target_column_indices={target_column_indices!r} names {c!r}, which is "
                f"not a column of X (X has {width} columns)"
            )
    if len(set(named)) < len(named):
        raise ValueError(f"target_column_indices={target_column_indices!r} names a column twice")
    return [c for c in range(width) if c in named], len(named)

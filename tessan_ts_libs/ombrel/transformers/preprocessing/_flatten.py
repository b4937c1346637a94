"""Transformers that flatten windows into rows: plain, per column, normalised and differenced."""

import numpy as np

from tessan_ts_libs.ombrel.transformers.feature_engineering.base import TargetTransformer
from tessan_ts_libs.utils._validation import check_int_at_least
from tessan_ts_libs.utils.messages.messages import catalogue_error

from ._windowing import TimeTensorTransformer, layout_targets

# A deviation within this many units of rounding of a window's largest value is the rounding
# noise of a constant window, whatever its level: a window far from zero keeps its shape.
_ROUNDING_UNITS = 64


def _check_same_columns(feature_col_index, target_col_index):
    """Refuses target columns that are not the feature columns, position by position."""

    def _check_col_index():
        return any(f != t for f, t in zip(feature_col_index, target_col_index))

    if (
        len(feature_col_index) != len(target_col_index)
        or set(feature_col_index) != set(target_col_index)
        or _check_col_index()
    ):
        raise catalogue_error(Exception, "TESSANTSLIBS0035E")


def _check_horizon(transformer):
    # Flat rows need at least one target row per window to lay out.
    check_int_at_least(transformer.pred_win, "pred_win", 1)


def _rows_per_column(transformer, windows, targets):
    """One row per window and column (window by window, columns in list order) and its targets."""
    if windows.ndim != 3:
        raise IndexError(f"lookback_win={transformer.lookback_win} gives no windows to lay out per column")
    n_windows, lookback, n_columns = windows.shape
    rows = windows.transpose(0, 2, 1).reshape(n_windows * n_columns, lookback)
    if transformer.pred_win == 1:
        row_targets = targets.reshape(-1, 1)
    elif len(transformer.target_col_index) == 1:
        row_targets = targets.reshape(n_windows, transformer.pred_win)
    else:
        row_targets = targets.transpose(0, 2, 1).reshape(-1, transformer.pred_win)
    return rows, row_targets


def _row_scale(rows, raw=None):
    """Per-row mean and deviation (divisor n), a deviation that is zero to working precision becoming 1.0.

    Working precision is that of the raw values the row comes from, the row itself by default:
    the differences of a straight line at a high level carry the rounding of that level.
    """
    # Scaled by the power of two at or below each row's largest value, exactly, so that the
    # squares of the deviation neither under- nor overflow far from 1.
    largest = np.abs(rows).max(axis=1, keepdims=True)
    usable = np.isfinite(largest) & (largest > 0)
    one = np.ones((), dtype=np.result_type(rows.dtype, np.float16))
    unit = np.ldexp(one, np.frexp(np.where(usable, largest, one))[1] - 1)
    scaled = rows / unit
    mean = scaled.mean(axis=1, keepdims=True) * unit
    std = scaled.std(axis=1, keepdims=True) * unit
    magnitude = largest if raw is None else np.abs(raw).max(axis=1, keepdims=True)
    std[std <= _ROUNDING_UNITS * np.finfo(std.dtype).eps * magnitude] = 1.0
    return mean, std


def _prediction_rows(transformer, y):
    y = np.asarray(y)
    return y.reshape(-1, 1) if transformer.pred_win == 1 else y.reshape(-1, transformer.pred_win)


class Flatten(TimeTensorTransformer):
    """Flattens each window into one row, the oldest time step first, and its targets into one row.

    Parameters:
        feature_col_index (sequence of int): columns that form each window.
        target_col_index (sequence of int): columns that give the targets.
        lookback_win (int): rows per window.
        pred_win (int): rows of the horizon.
    """

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )
        self._input_data_dim = (None, len(feature_col_index))
        self._output_data_dim = (None, lookback_win * len(feature_col_index))

    def transform(self, X, y=None):
        """Returns (flat windows, targets laid out one row per window); ``y`` is ignored."""
        _check_horizon(self)
        windows, targets = super().transform(X)
        if windows.ndim == 1:
            flat = windows.reshape(-1, 1)
        else:
            flat = windows.reshape(windows.shape[0], -1)
        return flat, layout_targets(targets, self.pred_win, len(self.target_col_index))


_ROW_PER_COLUMN_DOC = """{summary}

    Emits one row per window and feature column (window by window, columns in list order); the
    target columns must equal the feature columns position by position. ``inverse_transform``
    turns predictions made on the targets of the most recent ``transform`` back into levels.

    Parameters:
        feature_col_index (sequence of int): columns that form each window.
        target_col_index (sequence of int): the same columns, in the same order.
        lookback_win (int): rows per window.
        pred_win (int): rows of the horizon.
    """


class NormalizedFlatten(TimeTensorTransformer, TargetTransformer):
    __doc__ = _ROW_PER_COLUMN_DOC.format(
        summary="Z-scores each window column and its targets by the column's window statistics."
    )

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )
        _check_same_columns(self.feature_col_index, self.target_col_index)
        self._input_data_dim = (None, len(feature_col_index))
        self._output_data_dim = (None, lookback_win * len(feature_col_index))

    def transform(self, X, y=None):
        """Returns (scaled rows, scaled targets) and keeps the per-row mean and deviation."""
        _check_horizon(self)
        rows, targets = _rows_per_column(self, *super().transform(X))
        mean, std = _row_scale(rows)
        self._x_mean, self._x_std = mean, std
        return (rows - mean) / std, (targets - mean) / std

    def inverse_transform(self, y):
        """Scales predictions back with the statistics of the most recent ``transform``."""
        return _prediction_rows(self, y) * self._x_std + self._x_mean


class DifferenceFlatten(TimeTensorTransformer, TargetTransformer):
    __doc__ = _ROW_PER_COLUMN_DOC.format(
        summary="Differences each window column; targets are displacements from its last value."
    )

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )
        _check_same_columns(self.feature_col_index, self.target_col_index)
        self._input_data_dim = (None, len(feature_col_index))
        self._output_data_dim = (None, lookback_win * len(feature_col_index))

    def transform(self, X, y=None):
        """Returns (differences, displacement targets) and keeps each row's last value."""
        return self._difference(X)[1:]

    def _difference(self, X):
        """The rows per window column, their differences and displacement targets."""
        _check_horizon(self)
        rows, targets = _rows_per_column(self, *super().transform(X))
        # a copy: a view would keep every window of the call alive with the object
        self._x_last = rows[:, -1:].copy()
        return rows, np.diff(rows, axis=1), targets - self._x_last

    def inverse_transform(self, y):
        """Adds the last values of the most recent ``transform`` back to predicted displacements."""
        return _prediction_rows(self, y) + self._x_last


class DifferenceNormalizedFlatten(DifferenceFlatten):
    __doc__ = _ROW_PER_COLUMN_DOC.format(
        summary="Differences each window column, then z-scores the differences and targets."
    )

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )

    def transform(self, X, y=None):
        """Returns (scaled differences, scaled displacement targets) and keeps the statistics."""
        # one value per row would leave nothing to scale: every target would silently be NaN
        check_int_at_least(self.lookback_win, "lookback_win", 2)
        rows, differences, targets = self._difference(X)
        mean, std = _row_scale(differences, rows)
        self._x_mean, self._x_std = mean, std
        return (differences - mean) / std, (targets - mean) / std

    def inverse_transform(self, y):
        """Unscales predictions, then adds the last values back."""
        return super().inverse_transform(_prediction_rows(self, y) * self._x_std + self._x_mean)


class LocalizedFlatten(TimeTensorTransformer, TargetTransformer):
    __doc__ = _ROW_PER_COLUMN_DOC.format(
        summary="Lays each window column out as a row of its values, unchanged, with its targets."
    )

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        super().__init__(
            feature_col_index=feature_col_index,
            target_col_index=target_col_index,
            lookback_win=lookback_win,
            pred_win=pred_win,
        )
        _check_same_columns(self.feature_col_index, self.target_col_index)
        self._input_data_dim = (None, len(feature_col_index))
        self._output_data_dim = (None, lookback_win * len(feature_col_index))

    def transform(self, X, y=None):
        """Returns (rows per window column, their targets); ``y`` is ignored."""
        _check_horizon(self)
        return _rows_per_column(self, *super().transform(X))

    def inverse_transform(self, y):
        """Reshapes predictions into the row layout of the targets."""
        return _prediction_rows(self, y)

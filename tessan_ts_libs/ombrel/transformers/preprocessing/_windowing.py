"""The windowing base transformer: checks, window cutting and per-window feature extraction."""

import numpy as np
import pandas as pd
from numpy.lib.stride_tricks import sliding_window_view
from sklearn.utils.validation import check_array, check_is_fitted

from tessan_ts_libs.ombrel.transformers.feature_engineering.base import DataTransformer
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import mapper
from tessan_ts_libs.utils._validation import check_int_at_least
from tessan_ts_libs.utils.messages.messages import catalogue_error


def validate_table(X):
    """Validates a numeric table as the windowing transformers accept it, dense afterwards."""
    if isinstance(X, pd.DataFrame):
        X = X.values
    X = check_array(X, accept_sparse=True)
    if hasattr(X, "toarray"):
        X = X.toarray()
    return X


def cut_windows(columns, lookback_win, positions):
    """Copies the windows ending right before each row of ``positions``: (len, lookback, cols)."""
    offsets = np.arange(-lookback_win, 0)
    return columns[positions[:, None] + offsets]


def cut_targets(columns, pred_win, positions):
    """Copies the targets starting at each row of ``positions``.

    Blocks of ``pred_win`` rows when ``pred_win`` is above 1, else the single row
    ``position + pred_win - 1``.
    """
    if pred_win > 1:
        return columns[positions[:, None] + np.arange(pred_win)]
    return columns[positions + pred_win - 1]


def layout_targets(targets, pred_win, n_targets):
    """One row per window: the target row, the horizon, or the horizon step by step."""
    if pred_win == 1:
        width = n_targets if n_targets >= 2 else 1
    elif n_targets == 1:
        width = pred_win
    else:
        width = pred_win * n_targets
    return targets.reshape(-1, width)


def _is_sequence_result(result):
    if isinstance(result, (list, tuple)):
        return True
    return isinstance(result, np.ndarray) and result.ndim > 0


class TimeTensorTransformer(DataTransformer):
    """Cuts a table into look-back windows of its feature columns and targets of its target columns.

    Parameters:
        feature_col_index (sequence of int): columns that form each window, in this order.
        target_col_index (sequence of int): columns that give the targets, in this order.
        lookback_win (int): rows per window; -1 or below returns the flat feature values.
        pred_win (int): rows of the horizon.
    """

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1):
        self.feature_col_index = feature_col_index
        self.target_col_index = target_col_index
        self.lookback_win = lookback_win
        self.pred_win = pred_win
        self._input_data_dim = (None, len(feature_col_index))
        self._output_data_dim = (None, (lookback_win, len(feature_col_index)))

    def _check_meta_data(self, data_shape):
        if self.feature_col_index is None:
            raise catalogue_error(Exception, "TESSANTSLIBS0027E")
        if self.target_col_index is None:
            raise catalogue_error(Exception, "TESSANTSLIBS0028E")
        if len(self.feature_col_index) == 0:
            # windows without columns have no value to summarise, and no row to lay out
            raise ValueError(
                f"feature_col_index={self.feature_col_index!r} is empty: name at least one column to window"
            )
        if self.lookback_win + self.pred_win > data_shape[0]:
            raise catalogue_error(Exception, "TESSANTSLIBS0029E", self.lookback_win, self.pred_win, data_shape[0])
        # a negative horizon would reach past the end of the table and cut short windows
        check_int_at_least(self.pred_win, "pred_win", 0)

    def _check_window_params(self):
        if self.lookback_win <= self.lookback_win_min:
            raise catalogue_error(Exception, "TESSANTSLIBS0030E", self.lookback_win_min)
        if self.pred_win <= self.pred_win_min:
            raise catalogue_error(Exception, "TESSANTSLIBS0031E", self.pred_win_min)

    def _apply_custom_transformer_func(self, func_list, values, col_prefix=""):
        """The registry features of one window column as a one-row frame.

        A list, tuple or array result gives one column per element, named with its position.
        """
        row, names = [], []
        for name in func_list:
            result = mapper(name)(values)
            if _is_sequence_result(result):
                for position, element in enumerate(result):
                    names.append(col_prefix + name + "_" + str(position))
                    row.append(element)
            else:
                names.append(col_prefix + name)
                row.append(result)
        return pd.DataFrame(np.array([row]), columns=names)

    def _apply_transformer_func(self, df, func_list=None, pd_func_list=None):
        """All features of one window frame as a one-row frame, or None when there is none.

        Per window column: the registry features of ``func_list``, then the pandas
        aggregations of ``pd_func_list``, each aggregation run on its own so that one that
        fails raises.
        """
        result = None
        for label in df.columns:
            prefix = "c" + str(label) + "_"
            column = df[label]
            if func_list is not None:
                block = self._apply_custom_transformer_func(func_list, column, prefix)
                result = block if result is None else pd.concat([result, block], axis=1)
            if pd_func_list is not None:
                # aggregating name by name would silently add nothing for an empty list
                if len(pd_func_list) == 0:
                    raise ValueError("pd_func_list is empty: name at least one aggregation or pass None")
                names = [prefix + name for name in pd_func_list]
                values = [column.agg(name) for name in pd_func_list]
                block = pd.DataFrame([values], columns=names)
                result = block if result is None else pd.concat([result, block], axis=1)
        return result

    def fit(self, X, y=None):
        """Records the number of columns of ``X``; returns the object."""
        self._check_meta_data(X.shape)
        X = check_array(X, accept_sparse=True)
        self.n_features_ = X.shape[1]
        return self

    def _validated(self, X):
        """The checks that come before any window is cut, and the validated dense table."""
        self._check_meta_data(X.shape)
        X = validate_table(X)
        check_is_fitted(self, "n_features_")
        if X.shape[1] != self.n_features_:
            raise catalogue_error(ValueError, "TESSANTSLIBS0032E")
        return X

    def transform(self, X, y=None):
        """Returns the pair (windows, targets); ``y`` is ignored.

        Windows have the shape (windows, lookback_win, feature columns); targets
        (windows, pred_win, target columns) when ``pred_win`` is above 1, else
        (windows, target columns).
        """
        X = self._validated(X)
        if self.lookback_win > 0:
            n_windows = X.shape[0] - self.lookback_win - self.pred_win + 1
            features = X[:, self.feature_col_index]
            # views first, one copy of the windows at the end
            windows = sliding_window_view(features, self.lookback_win, axis=0)[:n_windows]
            windows = windows.transpose(0, 2, 1).copy()
            positions = np.arange(self.lookback_win, self.lookback_win + n_windows)
            targets = cut_targets(X[:, self.target_col_index], self.pred_win, positions)
            return windows, targets
        if self.lookback_win <= -1:
            flat = X[:, self.feature_col_index].ravel()
            return flat, flat.copy()
        raise catalogue_error(Exception, "TESSANTSLIBS0033E", self.lookback_win)

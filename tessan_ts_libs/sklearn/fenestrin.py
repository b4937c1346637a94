"""Small-data window transformers: lag windows of a table's rows and their future rows.

Applied to the same table, row t of ``SmallDataWindowTransformer`` holds rows t-L+1 .. t and
row t of ``SmallDataWindowTargetTransformer`` rows t+1 .. t+H, so the two line up as the
(inputs, targets) of a regressor.
"""

import logging

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.exceptions import NotFittedError

from tessan_ts_libs.sklearn._windows import future_values, lag_major, lag_windows
from tessan_ts_libs.utils._validation import as_table, check_int, check_int_at_least

# The root logger on purpose, and never written to: the module's `logger` is part of its face.
logger = logging.getLogger()


def _default_lookback(n_columns):
    return 20 if n_columns > 5 else 30


class SmallDataWindowTransformer(BaseEstimator):
    """Turns every row into the window of the ``lookback_window`` rows that end at it.

    Row t of the result holds rows t-L+1 .. t side by side (all columns of the oldest row
    first, the row itself last); lags before the first row are NaN. With
    ``cache_last_window_trainset`` the last training window is kept, and a table that does not
    end with it (new rows, or fewer rows than a window) is windowed behind it, so its first
    rows get complete windows.

    Parameters
    ----------
    lookback_window : int or None, default=None
        Rows per window. None lets ``fit`` choose 20 for tables of more than five columns and
        30 otherwise, and write the choice back here.
    cache_last_window_trainset : bool, default=False
        Whether ``fit`` keeps the last training window for ``transform``.
    """

    def __init__(self, lookback_window=None, cache_last_window_trainset=False):
        self.lookback_window = lookback_window
        self.cache_last_window_trainset = cache_last_window_trainset
        self.X_train_last_window_ = None

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        table = as_table(X)
        if self.lookback_window is None:
            self.lookback_window = _default_lookback(table.shape[1])
        lookback = check_int(self.lookback_window, "lookback_window")
        if self.cache_last_window_trainset:
            # A copy, so that later changes to the caller's array leave the cache as fitted.
            self.X_train_last_window_ = table[-lookback:].copy() if 0 < lookback < len(table) else table.copy()
        return self

    def transform(self, X):
        if self.lookback_window is None:
            raise NotFittedError("lookback_window is None: give it or call fit before transform")
        lookback = check_int(self.lookback_window, "lookback_window")
        table = as_table(X)
        n_new = len(table)
        behind_cache = self.cache_last_window_trainset and self._needs_cache(table, lookback)
        if behind_cache:
            table = np.concatenate([self.X_train_last_window_, table])
        if lookback <= 1:
            windows = table.copy()
        else:
            windows = lag_major(lag_windows(table, lookback))
        return windows[-n_new:] if behind_cache and n_new > 0 else windows

    def _needs_cache(self, table, lookback):
        cached = self.X_train_last_window_
        if cached is None:
            raise NotFittedError("cache_last_window_trainset is on but no training window is cached: call fit first")
        if cached.shape[1] != table.shape[1]:
            raise ValueError(f"X has {table.shape[1]} columns but the cached training window has {cached.shape[1]}")
        return len(table) < lookback or not np.array_equal(table[-lookback:], cached)


class SmallDataWindowTargetTransformer(BaseEstimator):
    """Turns every row into the ``prediction_horizon`` rows that follow it.

    Row t of the result holds rows t+1 .. t+H side by side (all columns of the next row
    first); rows past the end are NaN and no row is dropped.

    Parameters
    ----------
    prediction_horizon : int
        Future rows per row, at least 1.
    """

    def __init__(self, prediction_horizon):
        self.prediction_horizon = prediction_horizon

    def fit(self, X: np.ndarray, y: np.ndarray = None):
        return self

    def transform(self, X) -> np.ndarray:
        horizon = check_int_at_least(self.prediction_horizon, "prediction_horizon", 1)
        return lag_major(future_values(as_table(X), horizon))

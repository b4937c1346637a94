"""Multivariate trend-to-residual forecaster: one Tavimor per target column."""

# math, namedtuple and the linear models and metrics are unused: loading is meant to need them.
import math  # noqa: F401
from collections import namedtuple  # noqa: F401
from multiprocessing import cpu_count

import numpy as np
import pandas as pd  # noqa: F401
from joblib import Parallel, delayed
from sklearn.base import BaseEstimator, clone
from sklearn.linear_model import LinearRegression, Ridge  # noqa: F401
from sklearn.metrics import mean_absolute_error, r2_score  # noqa: F401

from tessan_ts_libs.ombrel.estimators.time_series.models.base import OMBRELTimeSeriesForecaster
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor
from tessan_ts_libs.utils._validation import as_table, check_columns_within, check_no_dates
from tessan_ts_libs.utils._workers import worker_count
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401
from tessan_ts_libs.utils.score import Score


def _stack_columns(answers, n_models):
    """Per-target answers side by side, one column per target, in target order."""
    if n_models > 1:
        table = np.hstack([np.reshape(answer, (-1, 1)) for answer in answers])
    else:
        table = answers[0]
    return np.reshape(table, (-1, n_models))


def _target_table(X, target_columns):
    """X as a numpy table whose target columns hold numbers, refused by name otherwise."""
    check_no_dates(X, columns=target_columns)
    table = as_table(X, allow_none=True, any_shape=True)
    if table is not None and table.ndim == 2:
        check_columns_within(target_columns, table.shape[1], "target_columns")
    return table


def _new_observations(X, target_columns):
    """The table a sliding window walks through: rows of new observations, one column per variable."""
    if X is None:
        raise ValueError("X=None: a sliding-window prediction needs the new observations as a table")
    table = _target_table(X, target_columns)
    if table.ndim != 2:
        raise ValueError(f"X must be a table of new observations (rows, columns), got shape {table.shape}")
    return table


def _stack_intervals(intervals):
    """(steps, 2) bounds of every target stacked into (steps, targets, 2)."""
    return np.hstack([np.reshape(bounds, (-1, 1, 2)) for bounds in intervals])


class Daravin(BaseEstimator, OMBRELTimeSeriesForecaster):
    """Forecasts several target columns of one table, one trend-to-residual forecaster each.

    Parameters
    ----------
    target_columns : list of int
        Column indexes of the target series, in the order results are stacked.
    trend : {"Linear", "Poly", "Mean"}, default="Linear"
    residual : {"Linear", "Difference", "GeneralizedMean"}, default="Linear"
    lookback_win : int or "auto", default="auto"
    prediction_win : int, default=12
        Forecast horizon; a sliding-window ``predict`` uses it as the window length.
    n_jobs : int, default=-1
        joblib workers, resolved at construction: -1 is the processor count
        minus one; the result is at least 1 and at most one per target column.

    Attributes
    ----------
    base_model : Tavimor
        The unfitted template the per-column forecasters are cloned from.
    trained_models : list of Tavimor
        The fitted forecaster of ``target_columns[p]`` at position p.
    """

    def __init__(
        self, target_columns, trend="Linear", residual="Linear", lookback_win="auto", prediction_win=12, n_jobs=-1
    ):
        self.trend = trend
        self.residual = residual
        self.lookback_win = lookback_win
        self.prediction_win = prediction_win
        self.base_model = self._template()
        if len(target_columns) == 0:
            raise ValueError(f"target_columns={target_columns!r} must name at least one column")
        self.target_columns = target_columns
        self.trained_models = []
        self.n_jobs = worker_count(n_jobs, len(target_columns), cpu_count=cpu_count)

    def name(self):
        return "Daravin"

    def _template(self):
        return Tavimor(
            trend=self.trend, residual=self.residual, lookback_win=self.lookback_win, prediction_win=self.prediction_win
        )

    # ------------------------------------------------------------------ fitting

    def _fit_single_model(self, X, idx, i):
        model = self.trained_models[idx]
        model.fit(X[:, i].reshape(-1, 1))
        return model

    def _parallel_fit(self, X, y=None):
        self.trained_models = Parallel(n_jobs=self.n_jobs)(
            delayed(self._fit_single_model)(X, idx, i) for idx, i in enumerate(self.target_columns)
        )

    def _sequential_fit(self, X, y=None):
        for idx, i in enumerate(self.target_columns):
            self.trained_models[idx].fit(X[:, i].reshape(-1, 1))

    def fit(self, X, y=None):
        """Fits one fresh forecaster per target column on its column of ``X``; ``y`` is ignored."""
        X = _target_table(X, self.target_columns)
        # Rebuilt from the current parameters, so set_params and a new target list take effect.
        self.base_model = self._template()
        previous = self.trained_models
        self.trained_models = [clone(self.base_model) for _ in self.target_columns]
        try:
            if self.n_jobs > 1:
                self._parallel_fit(X)
            else:
                self._sequential_fit(X)
        except BaseException:
            # A failed fit leaves the forecasters of the last successful one in place.
            self.trained_models = previous
            raise
        return self

    # ------------------------------------------------------------------ forecasting

    def _sequential_predict(self, X=None):
        answers = []
        for idx, i in enumerate(self.target_columns):
            if X is None:
                answers.append(self.trained_models[idx].predict())
                continue
            try:
                answers.append(self.trained_models[idx].predict(X[:, i]))
            except Exception as e:
                raise catalogue_error(Exception, "TESSANTSLIBS0055E", f"{type(e).__name__}: {e}") from e
        return _stack_columns(answers, len(self.trained_models))

    def _predict(self, X, idx, index):
        if X is None:
            return self.trained_models[idx].predict()
        return self.trained_models[idx].predict(X[:, index])

    def _parallel_predict(self, X=None):
        answers = Parallel(n_jobs=self.n_jobs)(
            delayed(self._predict)(X, idx, index) for idx, index in enumerate(self.target_columns)
        )
        return _stack_columns(answers, len(self.trained_models))

    def predict(self, X=None, prediction_type=None):
        """Forecasts every target, or predicts inside ``X`` for the "sliding_window" type.

        Returns a table of one column per target: ``prediction_win`` forecast
        steps, or the sliding-window predictions of ``X``.
        """
        if prediction_type is not None:
            if prediction_type.lower() == Score.PREDICT_SLIDING_WINDOW:
                if self.prediction_win == 1:
                    return self.predict_sliding_window(X)
                if self.prediction_win > 1:
                    return self.predict_multi_step_sliding_window(X, self.prediction_win)
                raise catalogue_error(Exception, "TESSANTSLIBS0046E", prediction_type)
            if prediction_type.lower() != Score.PREDICT_FORECAST:
                raise catalogue_error(Exception, "TESSANTSLIBS0046E", prediction_type)
        X = _target_table(X, self.target_columns)
        if self.n_jobs > 1:
            return self._parallel_predict(X)
        return self._sequential_predict(X)

    # ------------------------------------------------------------------ sliding windows

    def _predict_single_model(self, X, idx, i):
        return self.trained_models[idx].predict_sliding_window(X[:, i].reshape(-1, 1))

    def _parallel_predict_sliding_window(self, X):
        ret_ans = Parallel(n_jobs=self.n_jobs)(
            delayed(self._predict_single_model)(X, idx, i) for idx, i in enumerate(self.target_columns)
        )
        self.ret_ans = ret_ans
        return np.column_stack(ret_ans)

    def predict_sliding_window(self, X):
        """One-step prediction of every row of ``X`` from the values before it: (rows, targets)."""
        return self._parallel_predict_sliding_window(_new_observations(X, self.target_columns)).reshape(
            -1, len(self.trained_models)
        )

    def _predict_single_multi_step_model(self, X, idx, i, prediction_win):
        column = X[:, i].reshape(-1, 1)
        return self.trained_models[idx].predict_multi_step_sliding_window(column, prediction_win)

    def _parallel_predict_multi_step_sliding_window(self, X, prediction_win):
        ret_ans = Parallel(n_jobs=self.n_jobs)(
            delayed(self._predict_single_multi_step_model)(X, idx, i, prediction_win)
            for idx, i in enumerate(self.target_columns)
        )
        self.ret_ans = ret_ans
        # Columns grouped by step: the targets' step-1 predictions, then step 2, ...
        # The width is explicit, so rows too few for one window give an empty table.
        return np.stack(ret_ans, axis=-1).reshape(len(ret_ans[0]), prediction_win * len(ret_ans))

    def predict_multi_step_sliding_window(self, X, prediction_win):
        """Recursive ``prediction_win``-step windows from every start row of ``X``.

        Rows run window by window and, inside a window, step by step; one
        column per target. A window of 1 is the one-step sliding window.
        """
        if prediction_win == 1:
            return self.predict_sliding_window(X)
        table = self._parallel_predict_multi_step_sliding_window(
            _new_observations(X, self.target_columns), prediction_win
        )
        return table.reshape(-1, len(self.trained_models))

    # ------------------------------------------------------------------ intervals

    def predict_proba(self, X=None):
        """95 % prediction intervals, shape (steps, targets, 2): lower then upper bound."""
        X = _target_table(X, self.target_columns)
        if self.n_jobs > 1:
            return self._parallel_predict_proba(X)
        return self._sequential_predict_proba(X)

    def _sequential_predict_proba(self, X=None):
        return _stack_intervals([self._predict_proba(X, idx, index) for idx, index in enumerate(self.target_columns)])

    def _predict_proba(self, X, idx, index):
        if X is None:
            return self.trained_models[idx].predict_interval()
        return self.trained_models[idx].predict_interval(X[:, index])

    def _parallel_predict_proba(self, X=None):
        intervals = Parallel(n_jobs=self.n_jobs)(
            delayed(self._predict_proba)(X, idx, index) for idx, index in enumerate(self.target_columns)
        )
        return _stack_intervals(intervals)

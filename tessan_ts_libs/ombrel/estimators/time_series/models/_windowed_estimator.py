"""The windowed pipeline forecaster: transformer steps that turn (X, y) into a new pair, then an estimator."""

import copy
from multiprocessing import cpu_count

import numpy as np
import pandas as pd
from joblib import Parallel, delayed
from sklearn.base import BaseEstimator
from sklearn.metrics import get_scorer
from sklearn.utils.validation import check_is_fitted
from threadpoolctl import threadpool_limits

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.time_series.models import _schemes
from tessan_ts_libs.ombrel.estimators.utils.tidelane import check_model_type_is_dl, check_object_is_estimator
from tessan_ts_libs.ombrel.transformers.feature_engineering.base import TargetTransformer
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (
    DifferenceFlatten,
    DifferenceNormalizedFlatten,
    LocalizedFlatten,
    NormalizedFlatten,
)
from tessan_ts_libs.utils._validation import as_table, check_columns_within, check_int_at_least, check_no_dates
from tessan_ts_libs.utils._workers import worker_count
from tessan_ts_libs.utils.messages.messages import catalogue_error
from tessan_ts_libs.utils.score import Score

# One scorer object, shared by every forecaster that keeps the default.
neg_mean_absolute_error_scorer = get_scorer("neg_mean_absolute_error")

# Steps that lay out one row per (window, column); their predictions are regrouped per window.
_ROW_PER_COLUMN = (NormalizedFlatten, DifferenceNormalizedFlatten, LocalizedFlatten, DifferenceFlatten)


def _check_unique_step_names(steps):
    names = [step[0] for step in steps]
    duplicates = sorted({name for name in names if names.count(name) > 1}, key=str)
    if duplicates:
        raise ValueError(f"step names must be unique, got {duplicates!r} more than once in {names!r}")


def _regroup_per_window(y_pred, n_targets):
    """Rows of one window (one per target column) turned into one step-major row per window."""
    n_windows = int(len(y_pred) / n_targets)
    rows = [np.transpose(y_pred[i * n_targets : (i + 1) * n_targets]).flatten() for i in range(n_windows)]
    return np.array(rows)


class _DataScalePredictor:
    """The fitted estimator seen through the forecaster: predictions on the scale of the data."""

    def __init__(self, forecaster):
        self._forecaster = forecaster

    def predict(self, Xt):
        forecaster = self._forecaster
        return forecaster._to_data_scale(forecaster.estimator.predict(Xt))

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return getattr(self._forecaster.estimator, name)


class OMBRELTimeSeriesEstimator(BaseEstimator):
    """A class that wraps a scikit-learn style pipeline so that it accommodates transformers
    which modify both X and y, as time-series modelling tasks require.

    Parameters
    ----------
    steps : list of (name, object)
        The pairs before the last hold transformers, the last pair the estimator. Names must
        be unique.
    feature_columns, target_columns : list of int
        Indices of the feature and of the target columns of the input table.
    lookback_win : int, default=5
        Past rows that make one input window.
    pred_win : int, default=1
        Future rows predicted from one window.
    time_column : int, default=-1
        Index of the time column, -1 for none.
    init_time_optimization : bool, default=False
        When true, the estimator held (given as the keyword ``estimator``) is kept while
        ``is_automate_run`` is true, instead of taking the last step's.
    data_transformation_scheme : str or None, default=None
        None, "auto", "log", "mean_division", "mean_substraction", "mean_division_log",
        "mean_substraction_log", "sqrt", "reciprocal", "anscombe" or "fisher".
    multistep_prediction_strategy : {"recursive", "multioutput"} or None, default=None
    multistep_prediction_win : int, default=1
        Steps of a multi-step forecast.
    multivariate_column_encoding : bool, default=False
        Marks each per-column row of a row-per-column first step with its column.
    store_lookback_history : bool, default=False
        Keeps the last ``lookback_win`` training rows, so that a forecast needs no new rows.
    """

    def __init__(
        self,
        steps,
        feature_columns,
        target_columns,
        lookback_win=5,
        pred_win=1,
        time_column=-1,
        init_time_optimization=False,
        data_transformation_scheme=None,
        multistep_prediction_strategy=None,
        multistep_prediction_win=1,
        multivariate_column_encoding=False,
        store_lookback_history=False,
        **kwarg,
    ):
        super().__init__()
        self.steps = steps
        self.scoring = neg_mean_absolute_error_scorer
        self.cv = None
        self.feature_columns = feature_columns
        self.target_columns = target_columns
        self.time_column = time_column
        self.lookback_win = lookback_win
        self.pred_win = pred_win
        self.init_time_optimization = init_time_optimization
        self.data_transformation_scheme = data_transformation_scheme
        self.algorithm = "_" + str(data_transformation_scheme)
        self.multistep_prediction_strategy = multistep_prediction_strategy
        self.multistep_prediction_win = multistep_prediction_win
        self.multivariate_column_encoding = multivariate_column_encoding
        self.store_lookback_history = store_lookback_history
        self.named_steps = self._get_named_steps(self.steps)
        self.transformer_steps = None
        self.is_automate_run = True
        self.estimator = kwarg["estimator"] if "estimator" in kwarg else None

    # ------------------------------------------------------------------ parameters and steps

    def get_params(self, deep=True):
        params = super().get_params(deep=deep)
        params["estimator"] = self.estimator
        return params

    def set_params(self, attr="steps", **params):
        """Routes "<step name>__<parameter>" keys to the steps; other keys become attributes.

        A ``lookback_win`` key also reaches the first step.
        """
        _check_unique_step_names(self.steps)
        temp_params = copy.deepcopy(params)
        for name, step in self.steps:
            prefix = name + "__"
            est_params = {key.split(prefix)[1]: temp_params.pop(key) for key in params if key.startswith(prefix)}
            step.set_params(**est_params)
        for key in params:
            if key.startswith("lookback_win"):
                self.steps[0][1].set_params(lookback_win=params[key])
        for key, value in temp_params.items():
            setattr(self, key, value)
        return self

    def set_scoring(self, scoring):
        self.scoring = scoring
        return self

    def set_cross_validation(self, cv):
        self.cv = cv
        return self

    def _get_named_steps(self, steps):
        named_steps = {}
        for step in steps:
            named_steps[step[0]] = step[1]
        return named_steps

    def _validate_steps(self, steps):
        transformers = [step[1] for step in steps[:-1]]
        estimator = steps[-1][1]
        if not transformers:
            raise catalogue_error(Exception, "TESSANTSLIBS0043E")
        _check_unique_step_names(steps)
        if not check_object_is_estimator(estimator):
            raise catalogue_error(Exception, "TESSANTSLIBS0044E")

    def _init_transformer_and_estimator(self):
        self._validate_steps(self.steps)
        keep_estimator = self.init_time_optimization and self.is_automate_run
        if keep_estimator and self.estimator is None:
            raise ValueError(
                "init_time_optimization keeps the estimator held, but none is held: pass it as the "
                "keyword estimator, or set is_automate_run to False to take the last step's"
            )
        self.transformer_steps = [step[1] for step in self.steps[:-1]]
        if not keep_estimator:
            self.estimator = self.steps[-1][1]

    def __sklearn_is_fitted__(self):
        # The step split of fit fills transformer_steps; it is None from construction until then.
        return self.transformer_steps is not None

    # ------------------------------------------------------------------ fitting

    def _table(self, X):
        """X as a numpy table, refused by name when its windows cannot be cut: the whole table
        becomes floats, and the column settings index it."""
        check_no_dates(X)
        table = as_table(X, allow_none=True, any_shape=True)
        if table is not None and table.ndim == 2:
            check_columns_within(self.feature_columns, table.shape[1], "feature_columns")
            check_columns_within(self.target_columns, table.shape[1], "target_columns")
        return table

    def fit(self, X, y=None):
        """Fits the transformer steps in order, each on the pair the previous one made, then the estimator."""
        # checked before anything is stored or fitted: a bad window size would otherwise
        # fail deep inside a transformer with a message that does not name it
        check_int_at_least(self.lookback_win, "lookback_win", 0)
        check_int_at_least(self.pred_win, "pred_win", 0)
        X = self._table(X)
        if self.store_lookback_history:
            self._store_lookback_history_X(X)
        X = self._input_data_transformation(X, fitting=True)
        self._init_transformer_and_estimator()
        Xt, yt = self._data_fit_transform(X, y)
        Xt = self._encode(Xt)
        if self.cv is None:
            from tessan_ts_libs.ombrel.joint_optimizers.cv.scindel import TimeSeriesTrainTestSplit

            self.cv = TimeSeriesTrainTestSplit(n_test_size=int(0.3 * len(Xt)))
        self._set_input_dimension(Xt)
        self.estimator.fit(Xt, yt)
        self.is_automate_run = True
        return self

    def _data_fit_transform(self, X, y=None):
        for step in self.transformer_steps:
            if hasattr(step, "fit_transform"):
                result = step.fit_transform(X, y)
            else:
                result = step.fit(X, y).transform(X)
            X, y = (result[0], result[1]) if isinstance(result, tuple) else (result, y)
        return X, y

    def _data_transform(self, X, y=None):
        for step in self.transformer_steps:
            result = step.transform(X)
            X, y = (result[0], result[1]) if isinstance(result, tuple) else (result, y)
        return X, y

    def _set_input_dimension(self, Xt):
        """A deep-learning estimator's input dimension follows the columns of the training table."""
        estimator = self.estimator
        if (
            not callable(getattr(estimator, "set_params", None))
            or "input_dimension" not in estimator.get_params()
            or not check_model_type_is_dl(estimator)
        ):
            return
        in_dim = estimator.get_params()["input_dimension"]
        columns = Xt.shape[1]
        estimator.set_params(input_dimension=(columns, in_dim[1]) if len(in_dim) > 1 else (columns,))

    def _encode(self, Xt):
        return self._multi_variate_col_encoder(Xt) if self.multivariate_column_encoding else Xt

    def _multi_variate_col_encoder(self, Xt):
        """Appends one indicator column per target: row r of each window's group marks column r."""
        n_targets = len(self.target_columns)
        if n_targets <= 1 or not isinstance(self.transformer_steps[0], _ROW_PER_COLUMN):
            return Xt
        col_mask = np.zeros((len(Xt), n_targets))
        n_groups = int(len(Xt) / n_targets)
        rows = np.arange(n_groups * n_targets)
        col_mask[rows, rows % n_targets] = 1.0
        return np.hstack([Xt, col_mask])

    # ------------------------------------------------------------------ look-back history

    def _store_lookback_history_X(self, X):
        if not self.store_lookback_history:
            raise catalogue_error(Exception, "TESSANTSLIBS0045E")
        if self.lookback_win > 0:
            # a copy: the caller may change its array after fitting
            self.lookback_data_X = X[max(X.shape[0] - self.lookback_win, 0) :, :].copy()
        else:
            self.lookback_data_X = None

    def _add_lookback_history_to_X(self, X):
        if not self.store_lookback_history:
            raise catalogue_error(Exception, "TESSANTSLIBS0045E")
        if X is None:
            return self.lookback_data_X.copy() if self.lookback_win > 0 else None
        if self.lookback_win <= 0:
            return X
        try:
            return np.concatenate([self.lookback_data_X, X], axis=0)
        except Exception as error:
            raise catalogue_error(Exception, "TESSANTSLIBS0055E", error) from error

    # ------------------------------------------------------------------ data transformation schemes

    def _input_data_transformation(self, X, fitting=False):
        """The scheme applied to the feature and target columns of a copy of X.

        The mean schemes take their column means from the training table (``fitting``) and
        reuse them for every later table.
        """
        if self.data_transformation_scheme == "auto":
            self.data_transformation_scheme = None if np.sum(np.any(X <= 0, axis=1)) > 0 else "log"
        scheme = self.data_transformation_scheme
        if scheme is None or not isinstance(X, (np.ndarray, np.generic)):
            return X
        X = np.array(X, dtype=float)
        if scheme not in _schemes.SCHEMES:
            raise catalogue_error(Exception, "TESSANTSLIBS0042E")
        clm_index = list(dict.fromkeys(list(self.feature_columns) + list(self.target_columns)))
        if scheme not in _schemes.MEAN_SCHEMES:
            return _schemes.forward(scheme, X, clm_index)[0]
        if fitting:
            X, self.mean_clm = _schemes.forward(scheme, X, clm_index)
            self.mean_clm_index = clm_index
            return X
        check_is_fitted(self, "mean_clm", msg=f"the column means of {scheme!r} come from fit: call fit first")
        return _schemes.forward(scheme, X, self.mean_clm_index, self.mean_clm)[0]

    def _output_data_transformation(self, y):
        """Predictions brought back from the scheme's scale to the data's."""
        scheme = self.data_transformation_scheme
        if scheme is None or not isinstance(y, (np.ndarray, np.generic)) or scheme not in _schemes.SCHEMES:
            return y
        if scheme not in _schemes.MEAN_SCHEMES:
            return _schemes.inverse(scheme, y)
        positions = [self.mean_clm_index.index(column) for column in self.target_columns]
        return _schemes.inverse(scheme, y, len(self.target_columns), self.mean_clm, positions)

    def _to_data_scale(self, y):
        """Estimator outputs turned back by the first step and the scheme; one row per window."""
        first = self.transformer_steps[0]
        n_targets = len(self.target_columns)
        if self.pred_win == 1:
            y = np.reshape(y, (-1, n_targets))
            if isinstance(first, TargetTransformer):
                y = np.reshape(first.inverse_transform(y), (-1, n_targets))
        elif isinstance(first, TargetTransformer):
            y = first.inverse_transform(y)
            if isinstance(first, _ROW_PER_COLUMN):
                y = _regroup_per_window(y, n_targets)
        return self._output_data_transformation(np.asarray(y))

    def _transformer_helper(self, y_pred):
        return _regroup_per_window(y_pred, len(self.target_columns))

    # ------------------------------------------------------------------ scoring

    def score(self, X, y=None, sample_weight=None):
        """The scoring callable on the windows of X, predictions and targets on the data's scale."""
        check_is_fitted(self)
        X = self._input_data_transformation(self._table(X))
        Xt, yt = self._data_transform(X, y=y)
        Xt = self._encode(Xt)
        yt = self._to_data_scale(yt)
        score_params = {} if sample_weight is None else {"sample_weight": sample_weight}
        return self.scoring(_DataScalePredictor(self), Xt, yt, **score_params)

    # ------------------------------------------------------------------ prediction

    def _check_horizon(self):
        check_int_at_least(self.multistep_prediction_win, "multistep_prediction_win", 1)

    def _is_recursive(self):
        return self.multistep_prediction_strategy == "recursive"

    def _check_recursive_columns(self):
        # the rows fed back hold only target values, so any other feature would be fed 0.0
        if not set(self.feature_columns) <= set(self.target_columns):
            raise catalogue_error(Exception, "TESSANTSLIBS0050E")

    def predict(self, X=None, prediction_type=None):
        """Forecast after X (and the stored history), or sliding-window predictions over X.

        ``prediction_type`` is "forecast" (the default) or "sliding_window", in any case.
        """
        if prediction_type is not None:
            kind = prediction_type.lower()
            if kind == Score.PREDICT_SLIDING_WINDOW:
                if self.pred_win == 1:
                    return self.predict_sliding_window(X)
                if self.pred_win > 1:
                    return self.predict_multi_step_sliding_window(X)
                raise catalogue_error(Exception, "TESSANTSLIBS0046E", prediction_type)
            if kind != Score.PREDICT_FORECAST:
                raise catalogue_error(Exception, "TESSANTSLIBS0046E", prediction_type)
        return self._forecast(self._table(X))

    def _forecast(self, X):
        check_is_fitted(self)
        self._check_horizon()
        lookback, steps = self.lookback_win, self.multistep_prediction_win
        if self._is_recursive() and steps > 1 and self.pred_win != 1:
            raise catalogue_error(Exception, "TESSANTSLIBS0049E")
        if self.multistep_prediction_strategy == "multioutput":
            self._check_direct_horizon()
        X = self._last_window(X)
        if self.pred_win > 0:
            n_future = self.pred_win if self._is_recursive() else steps
            X = np.concatenate([X, np.full((n_future, X.shape[1]), 0.0)])
        if steps == 1:
            y = self.predict_sliding_window(X)
            return y[lookback - 1 :] if self.pred_win == 0 else y[lookback:]
        if self.pred_win == 1 and self._is_recursive():
            return self._recursive_predict_helper(X)
        return np.reshape(self.predict_multi_step_sliding_window(X), (-1, len(self.target_columns)))

    def _last_window(self, X):
        """The last ``lookback_win`` rows of X, behind the stored history when one is kept."""
        lookback = self.lookback_win
        if self.store_lookback_history:
            X = self._add_lookback_history_to_X(X)
        elif X is None:
            raise ValueError("a forecast needs the latest rows X, as no look-back history is stored")
        n_rows = X.shape[0]
        if n_rows - lookback < 0:
            raise catalogue_error(Exception, "TESSANTSLIBS0047E", lookback, n_rows)
        return X[n_rows - lookback :]

    def _check_direct_horizon(self):
        # the windows after the first pred_win padded rows would be read from the zero padding
        steps, pred_win = self.multistep_prediction_win, self.pred_win
        if pred_win > 0 and steps > pred_win:
            raise ValueError(
                f"multistep_prediction_win={steps} exceeds pred_win={pred_win}: without the "
                "recursive strategy a forecast holds at most pred_win steps"
            )

    def _predict(self, X, num_predictions=-1):
        """Predictions of every window of X on the data's scale; with ``pred_win`` 1, one row per
        row of X, None in the rows that no window predicts."""
        check_is_fitted(self)
        n_rows = X.shape[0]
        X = self._input_data_transformation(X)
        Xt, _ = self._data_transform(X, y=None)
        y = self._to_data_scale(self.estimator.predict(self._encode(Xt)))
        y = np.asarray(y, dtype=float)
        y[np.isinf(y)] = None
        if self.pred_win != 1:
            return y
        filler = np.full((n_rows,) if y.ndim == 1 else (n_rows, y.shape[1]), None, dtype=object)
        kept = y[-num_predictions:] if num_predictions > 0 else y
        return np.concatenate([filler[: max(n_rows - len(kept), 0)], kept])

    def predict_sliding_window(self, X):
        """One-step predictions aligned with the rows of X, one column per target."""
        return np.reshape(self._predict(self._sliding_table(X)), (-1, len(self.target_columns)))

    def _use_multioutput_version_of_multi_step_sliding_window(self, X):
        return np.reshape(self._predict(X), (-1, len(self.target_columns)))

    def _sliding_table(self, X):
        if X is None:
            raise ValueError("a sliding-window prediction needs the rows X to slide over")
        return self._table(X)

    def predict_multi_step_sliding_window(self, X):
        """``multistep_prediction_win`` steps from every window of X; rows step by step, window after window.

        The recursive strategy forecasts the windows in joblib tasks, one run of consecutive
        windows per worker, on ``n_jobs`` workers when the forecaster has that setting (the
        presets do), else on all processors but one.
        """
        X = self._sliding_table(X)
        if self.lookback_win > 0 and self._is_recursive():
            if self.pred_win != 1:
                raise catalogue_error(Exception, "TESSANTSLIBS0049E")
            self._check_horizon()
            self.is_recursive_multi_step_sliding = True
            try:
                result = self._use_parallel_version_of_multi_step_sliding_window(X)
            finally:
                # a failed run must not turn later forecasts into one-step ones
                self.is_recursive_multi_step_sliding = False
            return np.reshape(result, (-1, len(self.target_columns)))
        if self.lookback_win > 0 and self.multistep_prediction_strategy == "multioutput":
            return self._use_multioutput_version_of_multi_step_sliding_window(X)
        raise catalogue_error(Exception, "TESSANTSLIBS0051E")

    def _use_parallel_version_of_multi_step_sliding_window(self, X):
        lookback, steps = self.lookback_win, self.multistep_prediction_win
        windows = [X[i - lookback : i] for i in range(lookback, X.shape[0] - steps + 1)]
        n_workers = worker_count(getattr(self, "n_jobs", -1), max(len(windows), 1), cpu_count=cpu_count)
        # One task of consecutive windows per worker: every task carries the whole fitted
        # forecaster, so a task per window spends more on shipping it than on forecasting.
        chunks = [chunk for chunk in np.array_split(np.arange(len(windows)), n_workers) if len(chunk)]
        tasks = (delayed(self._forecast_windows)([windows[i] for i in chunk]) for chunk in chunks)
        answers = [answer for chunk_answers in Parallel(n_jobs=n_workers)(tasks) for answer in chunk_answers]
        return pd.DataFrame([np.asarray(answer, dtype=float).flatten() for answer in answers]).values

    def _forecast_windows(self, windows):
        # One BLAS/OpenMP thread per task: the tasks already fill the processors, and
        # one-window predictions gain nothing from more threads but their start-up cost.
        with threadpool_limits(limits=1):
            return [self.predit_recursive_multi_step(window) for window in windows]

    def predit_recursive_multi_step(self, X):
        """Recursive forecast of ``multistep_prediction_win`` steps after one window of X."""
        if X.shape[0] != self.lookback_win:
            raise catalogue_error(Exception, "TESSANTSLIBS0048E", self.lookback_win, X.shape[0])
        if self.pred_win != 1:
            raise catalogue_error(Exception, "TESSANTSLIBS0049E")
        if self.multistep_prediction_win == 1:
            return self.predict(X)
        if list(self.feature_columns) != list(self.target_columns):
            raise catalogue_error(Exception, "TESSANTSLIBS0050E")
        self._check_horizon()
        window = np.array(X, dtype=float)
        collected = []
        for _ in range(self.multistep_prediction_win):
            forecast = self.predict(window)
            window = np.append(window[1:], self._fed_back_row(window.shape[1], forecast), axis=0)
            collected.append(forecast)
        return np.concatenate(collected, axis=0)

    def _fed_back_row(self, n_columns, values):
        """A new newest row: the predicted target values, 0.0 in every other column."""
        row = np.zeros((1, n_columns))
        np.put(row, self.target_columns, np.asarray(values, dtype=float).flatten())
        return row

    def _recursive_predict_helper(self, X):
        """Forecast of ``multistep_prediction_win`` steps, each fed back as the newest row."""
        lookback = self.lookback_win
        if getattr(self, "is_recursive_multi_step_sliding", False) == True:  # noqa: E712
            return self.predict_sliding_window(X)[lookback:]
        self._check_recursive_columns()
        collected, window = [], X
        for _ in range(self.multistep_prediction_win):
            step = self.predict_sliding_window(window)[lookback:]
            window = np.concatenate([window[1:lookback], self._fed_back_row(window.shape[1], step)])
            window = np.concatenate([window, np.full((self.pred_win, window.shape[1]), 0.0)])
            collected.append(step)
        return np.reshape(np.concatenate(collected).flatten(), (-1, len(self.target_columns)))

    # ------------------------------------------------------------------ prediction intervals

    def predict_proba(self, X):
        """Lower and upper bounds: shape (target values, rows, 2), [..., 0] the lower bound.

        The bounds are percentiles of the ensemble members' predictions (2.5 and 97.5 with the
        ensemble's default ``prediction_percentile`` 95): they show how much the members
        disagree, not how far the forecast may be from the outcome, and are no 95 % forecast
        interval. With the strategy "recursive", the answers of the ``multistep_prediction_win``
        steps are joined along the first axis. Without X, the bounds follow the stored look-back
        history, as a forecast without X does.
        """
        if not isinstance(self.estimator, EnsembleRegressor):
            raise catalogue_error(Exception, "TESSANTSLIBS0053E")
        check_is_fitted(self)
        X = self._table(X)
        if X is None:
            # like a forecast: from the stored history, or refused as a forecast refuses
            X = self._last_window(X)
        if self.pred_win > 0 and self._is_recursive():
            return self._recursive_predict_proba_helper(X)
        self._check_horizon()
        self._check_direct_horizon()
        return self._interval(X, self.multistep_prediction_win if self.pred_win > 0 else 0)

    def _interval(self, X, n_future):
        """Interval answer of the windows of X followed by ``n_future`` rows of 0.0."""
        if n_future > 0:
            X = np.concatenate([X, np.full((n_future, X.shape[1]), 0.0)])
        X = self._input_data_transformation(X)
        Xt, _ = self._data_transform(X, y=None)
        Xt = self._encode(Xt)
        try:
            bounds = np.transpose(self.estimator.predict_proba(Xt))
            lower, upper = self._to_data_scale(bounds[0]), self._to_data_scale(bounds[1])
            # a decreasing scheme (a reciprocal, a negative mean) swaps the bounds on the way back
            return np.array([np.minimum(lower, upper), np.maximum(lower, upper)]).transpose()
        except Exception as error:
            raise catalogue_error(Exception, "TESSANTSLIBS0052E") from error

    def _recursive_predict_proba_helper(self, X):
        """Intervals of each future step, the window moved forward by the point forecasts."""
        self._check_horizon()
        self._check_recursive_columns()
        # the same window a forecast starts from, so that both accept the same inputs
        X = self._last_window(X)
        predictions = np.reshape(self.predict(X), (-1, len(self.target_columns)))
        answers = [self._interval(X, self.pred_win)]
        for step in range(1, self.multistep_prediction_win):
            X = np.concatenate([X[1 : self.lookback_win], self._fed_back_row(X.shape[1], predictions[step - 1])])
            answers.append(self._interval(X, self.pred_win))
        return np.concatenate(answers, axis=0)

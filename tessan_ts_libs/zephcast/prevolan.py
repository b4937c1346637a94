"""The engine-backed forecaster: one online engine model per target series."""

import logging
import pickle

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.utils.validation import check_array, check_is_fitted

from tessan_ts_libs.utils._validation import as_table, check_int, check_int_at_least, check_no_dates
from tessan_ts_libs.utils.messages.messages import catalogue_error, catalogue_message
from tessan_ts_libs.utils.score import Score
from tessan_ts_libs.zephcast import _engine_settings
from tessan_ts_libs.zephcast._zephcast_input import dense, is_unset, target_columns, training_timestamps, ts_column_of
from tessan_ts_libs.zephcast.kelsomar import ZephcastUtils

logger = logging.getLogger(__name__)
logger.setLevel("WARNING")

try:
    import tessan_ts_libs.deps.chronel  # noqa: F401  (binds the package for the model builds)
except Exception as err:  # the forecaster still loads; engine work fails when it is asked for
    logger.warning(
        "Error importing QELMAR chronel: Make sure QELMAR CHRONEL is installed and " "available in runtime environment"
    )
    logger.warning(err)

_SEASONAL_SIZED = ("autoforecaster", "bats")
_RETRIED = ("arima", "arma")
_RETRY_MIN_TICKS = 50
_RETRY_TRIALS = 5
_NOT_FITTED = "TESSANTSLIBS0056E"


def _log_transform(values):
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.log1p(1 + np.asarray(values, dtype=np.float64))


def _back_transform(forecasts):
    with np.errstate(over="ignore", invalid="ignore"):
        return np.expm1(np.asarray(forecasts, dtype=np.float64)) - 1


class ZephcastForecaster(BaseEstimator):
    """Forecasts every target column of a table with its own online engine model.

    Parameters
    ----------
    algorithm : {"hw", "arima", "arma", "bats", "autoforecaster"}, default "hw"
        The engine algorithm, in any letter case.
    ts_icol_loc : -1 or sequence of int, default -1
        The timestamp column (first element); -1 numbers the rows instead.
    prediction_horizon : int, default 1
        The steps ``predict`` forecasts when it is given the horizon -1.
    log_transform : bool, default True
        Train on ln(value + 2) and transform forecasts back.
    lookback_win : int, default 1
        The look-back window reported to callers.
    target_column_indices : -1 or sequence of int, default -1
        The target columns; -1 for every column but the timestamp column.
    debug : bool, default False
        Print diagnostics while fitting and forecasting.
    **kwargs
        Settings of the engine algorithm, kept in ``all_args``. They are not parameters:
        ``get_params`` does not report them, so ``clone`` and the grid searches built on it
        make forecasters without them (the algorithm's defaults apply). ``set_params``
        replaces ``all_args`` with exactly the keywords it is given and sets no attribute.
    """

    def __init__(
        self,
        algorithm="hw",
        ts_icol_loc=-1,
        prediction_horizon=1,
        log_transform=True,
        lookback_win=1,
        target_column_indices=-1,
        debug=False,
        **kwargs,
    ):
        if not isinstance(algorithm, str) or algorithm == "None":
            raise ValueError(
                f"algorithm={algorithm!r} must name an engine algorithm: "
                "'hw', 'arima', 'arma', 'bats' or 'autoforecaster'"
            )
        self.ts_icol_loc = ts_icol_loc
        self.target_column_indices = target_column_indices
        self._timestamps = None
        self.prediction_horizon = prediction_horizon
        self._totalsamples = None
        self.lookback_win = lookback_win
        self.debug = debug
        self.model = []
        self.model_update_predict = None
        # log_transform is the parameter as given; log_transformed the flag a fit may switch off.
        self.log_transform = log_transform
        self.log_transformed = log_transform
        self.compute_periodicity = True
        self.model_description = None
        self.model_family = "statistical"
        self.model_id = None
        self.algorithm = algorithm
        self.model_name = algorithm
        self.all_args = dict(kwargs)
        self.all_args["algorithm"] = algorithm

    def get_model_params(self):
        return self.all_args

    def name(self):
        return "ZephcastForecaster"

    def get_train_size(self):
        for m in self.model:
            if m.is_initialized():
                self._totalsamples = m.last_time_updated + 1
        return self._totalsamples

    def get_last_updated(self, inmodle_array=None):
        models = self.model if inmodle_array is None else inmodle_array
        last = -1
        for m in models:
            if m.is_initialized():
                last = m.last_time_updated
        return last

    def get_train_interval(self):
        interval = -1
        for m in self.model:
            if m.is_initialized():
                interval = m.average_interval
        return interval

    def set_params(self, **params):
        self.all_args = dict(params)
        return self

    def _getModel(self, **kw_args):
        """Returns model for respective algorithm."""
        plan = _engine_settings.plan_model(kw_args, self._totalsamples)
        if plan is None:
            raise catalogue_error(ValueError, "TESSANTSLIBS0004E")
        self.all_args.update(plan.write_back)
        if plan.hw_type is not None and "_" not in self.model_name:
            self.model_name = self.model_name + "_" + plan.hw_type
        self.model_id = ZephcastForecaster.get_model_id(kw_args["algorithm"], **plan.settings)
        self.model_description = self.model_name + "_" + str(plan.settings)
        build = getattr(tessan_ts_libs.deps.chronel.forecasters, plan.function)
        return build(**plan.call)

    def fit(self, X, y, _reset_model=False):
        """Builds and trains one engine model per target column (``_reset_model`` true, or
        no models yet), or feeds the rows of X newer than the models' history to them."""
        if _reset_model or not self.model:
            try:
                self._rebuild(X, y)
            except BaseException:
                self.__dict__.pop("is_fitted_", None)
                raise
            return self
        _, fed = self._forecast_on_copies(X, -1, -1)
        # Without a copy there is nothing fed to adopt, and the trained models stay.
        if fed is not None:
            self.model = fed
        return self

    def _rebuild(self, X, y):
        if self.debug:
            print(str(self.__class__) + " fit \n X==" + str(X))
            logger.info(" fit \n X==" + str(X))
            print("Y=" + str(y))
        check_no_dates(X)
        X = dense(check_array(X, accept_sparse=True, force_all_finite=False))
        check_int(self.prediction_horizon, "prediction_horizon")
        ts_col = ts_column_of(self.ts_icol_loc, X.shape[1])
        timestamps = training_timestamps(X, ts_col)
        columns, n_features = target_columns(self.target_column_indices, X.shape[1], ts_col)
        self._timestamps = timestamps
        self._totalsamples = len(timestamps)
        self.n_features_ = n_features
        values = [X[:, c] for c in columns]
        models = [self._build_for_column(column) for column in values]
        log_transformed = self.log_transformed
        if log_transformed:
            transformed = _log_transform(values)
            # ln(v + 2) is only usable when finite: v above -2 and no NaN.
            if np.all(np.isfinite(transformed)):
                values = transformed
            else:
                log_transformed = False
        if self.debug:
            print(str(self.__class__) + " fit \n X==" + str(X) + "\n y=" + str(y))
        for col in range(n_features):
            self._train(models, col, values)
        fitted = all([m.is_initialized() for m in models])
        for old in self.model:
            old.reset_model()
        self.model = models
        self.log_transformed = log_transformed
        if fitted:
            self.set_model_fitted()
        else:
            self.__dict__.pop("is_fitted_", None)

    def _build_for_column(self, column):
        if self.compute_periodicity:
            seasonal = self.algorithm.lower() in _SEASONAL_SIZED
            if seasonal:
                _, season, bats_size, _ = ZephcastUtils.get_init_samples(
                    column.tolist(), upper_limit=200, lower_limit=8
                )
                self.all_args["samples_per_season"] = season
                self.all_args["initial_training_seasons"] = int(self._totalsamples / season)
            self.all_args["error_history_length"] = 2
            self.all_args["error_horizon_length"] = 2
            if seasonal:
                self.all_args["min_training_data"] = bats_size
                self.all_args["training_sample_size"] = bats_size
        try:
            return self._getModel(**self.all_args)
        except Exception as e:
            raise Exception(str(e)) from e

    def _train(self, models, col, values):
        try:
            if self.algorithm.lower() in _RETRIED and self._totalsamples > _RETRY_MIN_TICKS:
                self._train_with_retries(models, col, values)
            else:
                models[col].update_model(self._timestamps, values[col].tolist())
        except Exception as e:
            logger.warning(self.all_args)
            raise Exception(str(e)) from e

    def _train_with_retries(self, models, col, values):
        # Smaller minimum training sizes until the engine finds a model it can initialise.
        initialized, trial = False, 0
        while not initialized and trial < _RETRY_TRIALS:
            self.all_args["min_training_data"] = ZephcastUtils.get_arima_init_size(trial, self._totalsamples)
            trial += 1
            models[col] = self._getModel(**self.all_args)
            models[col].update_model(self._timestamps, values[col].tolist())
            initialized = models[col].is_initialized()

    def predict(self, X=None, prediction_horizon=-1, ts_col_loc=-1, prediction_type="forecast"):
        """A reference implementation of a predicting function.

        Forecasts ``prediction_horizon`` steps after the history and the rows of X
        (-1: the constructor's horizon), or with ``prediction_type`` "sliding_window"
        one forecast per window position over X.
        """
        if prediction_type.lower() == Score.PREDICT_SLIDING_WINDOW:
            if prediction_horizon <= 1:
                return self.predict_sliding_window(X=X, prediction_horizon=prediction_horizon, ts_col_loc=ts_col_loc)
            return self.predict_multi_step_sliding_window(
                X=X, prediction_horizon=prediction_horizon, ts_col_loc=ts_col_loc
            )
        return self._forecast_on_copies(X, prediction_horizon, ts_col_loc)[0]

    def _forecast_on_copies(self, X, prediction_horizon, ts_col_loc):
        """The forecast after feeding X to fresh copies of the models, and those copies.

        The copies belong to this call alone, so concurrent predictions stay apart; they are
        left in ``model_update_predict`` at the end, fed as far as the call got.
        """
        self._horizon(prediction_horizon)
        copies = self.get_models_copy()
        try:
            return self._on_history(copies, X, prediction_horizon, ts_col_loc), copies
        finally:
            self.model_update_predict = copies

    def predict_sliding_window(self, X, prediction_horizon=1, ts_col_loc=-1):
        """The forecast made just before every row of X, rows fed one at a time to a copy."""
        return self._slide(X, prediction_horizon, ts_col_loc, multi_step=False)

    def predict_multi_step_sliding_window(self, X, prediction_horizon=1, ts_col_loc=-1):
        """A ``prediction_horizon``-step forecast at every window position inside X."""
        check_int_at_least(prediction_horizon, "prediction_horizon", 1)
        return self._slide(X, prediction_horizon, ts_col_loc, multi_step=True)

    def _slide(self, X, prediction_horizon, ts_col_loc, multi_step):
        check_no_dates(X)
        table = as_table(X, any_shape=True)
        if ts_col_loc == -1 and not is_unset(self.ts_icol_loc):
            ts_col_loc = self.ts_icol_loc[0]
        self._horizon(prediction_horizon)
        if table.ndim == 0:
            raise TypeError(f"X={X!r} has no rows: a sliding window needs a table of observations")
        copies = self.get_models_copy()
        try:
            rows = self._on_history(copies, None, prediction_horizon, ts_col_loc).tolist()
            bound = len(table) - prediction_horizon + 1 if multi_step else len(table)
            for count in range(1, bound):
                answer = self._on_history(copies, [table[count - 1]], prediction_horizon, ts_col_loc)
                rows.extend(answer.tolist())
        finally:
            self.model_update_predict = copies
        return np.asarray(rows)

    def predict_on_history_single(self, X, prediction_horizon=-1, ts_col_loc=-1):
        """A reference implementation of a predicting function.

        Feeds the rows of X after the last update into ``model_update_predict`` and
        forecasts from it, or without rows forecasts from the fitted models.
        """
        return self._on_history(self.model_update_predict, X, prediction_horizon, ts_col_loc)

    def _horizon(self, prediction_horizon):
        """The number of steps to forecast: the argument, or the constructor's for -1."""
        prediction_horizon = check_int(prediction_horizon, "prediction_horizon")
        if prediction_horizon == -1:
            return check_int(self.prediction_horizon, "prediction_horizon")
        return prediction_horizon

    def _on_history(self, copies, X, prediction_horizon, ts_col_loc):
        """Feeds the rows of X after the copies' last update into ``copies``, then forecasts
        from them; without rows, forecasts from the fitted models."""
        has_rows = X is not None and len(X) != 0
        if has_rows:
            check_no_dates(X)
            X = dense(check_array(X, accept_sparse=True))
        if self.debug:
            print(str(self.__class__) + " predict \n X==" + str(X))
        self._check_fitted()
        horizon = self._horizon(prediction_horizon)
        if not has_rows:
            return self._forecast_from_fitted(horizon)
        ticks, values = self._new_rows(copies, X, ts_col_loc)
        if self.debug:
            print(str(self.__class__) + " fit \n X==" + str(X))
        self._feed(copies, ticks, values)
        return self._forecast_from_copies(copies, horizon)

    def _description(self):
        # A forecaster that never built a model has no description yet.
        return self.model_description if self.model_description is not None else self.model_name

    def _check_fitted(self):
        try:
            check_is_fitted(self, "is_fitted_", msg=catalogue_message(_NOT_FITTED))
        except Exception as e:
            logger.warning(self._description() + " Model not Fitted!!")
            if self.model and not all(m.is_initialized() for m in self.model):
                # fit ran, but the engine found too little in the data to start a model
                raise Exception(
                    f"{self.name()} was fitted, but the training data did not initialise a "
                    f"model ({self._description()}): fit it on a longer history of values "
                    "that vary and are not missing"
                ) from e
            raise Exception(str(e)) from e

    def _forecast_steps(self, models, prev_ts, horizon):
        # Step k forecasts for the last update plus k average intervals of the fitted models.
        forecasts = []
        for _ in range(1, horizon + 1):
            prev_ts = prev_ts + self.get_train_interval()
            forecasts.append([m.forecast_at(prev_ts) for m in models])
        if self.log_transformed:
            forecasts = _back_transform(forecasts)
        return np.asarray(forecasts, dtype=np.float64)

    def _forecast_from_fitted(self, horizon):
        prev_ts = self.get_last_updated()
        try:
            return self._forecast_steps(self.model, prev_ts, horizon)
        except Exception as e:
            logger.warning(self._description() + " Model not Fitted or Gateway not connected!!")
            raise Exception(str(e)) from e

    def _forecast_from_copies(self, copies, horizon):
        prev_ts = self.get_last_updated(copies)
        try:
            return self._forecast_steps(copies, prev_ts, horizon)
        except Exception:
            logger.warning(self._description() + "Predict Fail:Model not Fitted or Gateway not connected!!")
            raise

    def _new_rows(self, copies, X, ts_col_loc):
        """The ticks of the new rows and their value columns (one row per value column)."""
        width = X.shape[1]
        if ts_col_loc == -1 and is_unset(self.ts_icol_loc):
            if width < self.n_features_:
                raise catalogue_error(RuntimeError, "TESSANTSLIBS0006E", width, self.n_features_)
            start = self.get_last_updated(copies) + 1
            ticks = list(range(start, start + X.shape[0]))
            ts_col = -1
        else:
            ts_col = ts_col_loc if ts_col_loc != -1 else self.ts_icol_loc
            if not np.isscalar(ts_col):
                ts_col = ts_col[0]
            if ts_col < 0 or ts_col >= width:
                raise catalogue_error(RuntimeError, "TESSANTSLIBS0005E", ts_col)
            if width - 1 < self.n_features_:
                raise catalogue_error(RuntimeError, "TESSANTSLIBS0006E", width - 1, self.n_features_)
            ticks = X[:, ts_col].tolist()
        values = np.asarray([X[:, j] for j in range(width) if j != ts_col], dtype=np.float64)
        if self.log_transformed:
            values = _log_transform(values)
            if np.isnan(values).any():
                raise catalogue_error(Warning, "TESSANTSLIBS0007E")
        return ticks, values

    def _feed(self, models, ticks, values):
        prev_ts = self.get_last_updated(models)
        for r, tick in enumerate(ticks):
            # The engine takes whole ticks, so a row is new only if its whole tick is.
            engine_tick = int(tick)
            if not prev_ts < engine_tick:
                print("Skipping Update model, current timestamp is older than previous one.")
                print("Current Timestamp", str(tick), "Previous Timestamp was ", str(prev_ts))
                continue
            for j in range(self.n_features_):
                value = float(values[j][r])
                try:
                    models[j].update_model(engine_tick, value)
                except Exception as e:
                    raise Exception(
                        f"Update model failed for series {j} at timestamp {tick} " f"with value {value}: {e}"
                    ) from e
            prev_ts = engine_tick

    @classmethod
    def get_model_id(cls, algorithm_name, **params):
        return _engine_settings.model_id(algorithm_name, params)

    def set_model_fitted(self):
        self.is_fitted_ = True

    def get_models_copy(self, verbose=False):
        if self.model is None or self.model == []:
            logger.error("No model defined")
            return None
        try:
            serialised = [pickle.dumps(m) for m in self.model]
            return [pickle.loads(s) for s in serialised]
        except Exception:
            logger.error("Model Copy failed")
            return None

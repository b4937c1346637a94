"""The trend-to-residual forecaster and its component estimators.

A `Tavimor` models a series as a trend of an artificial time index plus a
residual, and learns the next trend residual from the last few residuals.
"""

import numpy as np
import pandas as pd
import scipy.stats as st
from sklearn.base import BaseEstimator
from sklearn.linear_model import LinearRegression
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.ombrel.estimators.time_series.models._residual_regressors import (
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
)
from tessan_ts_libs.ombrel.estimators.time_series.models._scale import unit_exponent
from tessan_ts_libs.ombrel.estimators.time_series.models._trend_models import (
    FourierTermEstimator,
    MeanEstimator,
    PolyEstimator,
    TrendEstimator,
)
from tessan_ts_libs.ombrel.estimators.time_series.models.base import OMBRELTimeSeriesForecaster
from tessan_ts_libs.utils._powers_of_two import largest_exponent
from tessan_ts_libs.utils._validation import check_int, check_int_at_least, check_no_dates, check_real_between
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401

__all__ = [
    "FourierTermEstimator",
    "GeneralizedDifferenceRegressor",
    "GeneralizedMeanRegressor",
    "MeanEstimator",
    "PolyEstimator",
    "Tavimor",
    "TrendEstimator",
]

_SIGNAL = "Singal"
_NEAR_ZERO = 1e-10
_MIN_TRAINING_ROWS = 3


def _make_trend_model(trend):
    if trend == "Linear":
        return TrendEstimator(base_model=LinearRegression())
    if trend == "Poly":
        return PolyEstimator(degree=2)
    if trend == "Mean":
        return MeanEstimator()
    raise catalogue_error(Exception, "TESSANTSLIBS0038E")


def _make_residual_model(residual):
    if residual == "Linear":
        return LinearRegression()
    if residual == "Difference":
        return GeneralizedDifferenceRegressor()
    if residual == "GeneralizedMean":
        return GeneralizedMeanRegressor()
    raise catalogue_error(Exception, "TESSANTSLIBS0039E")


def _as_series(X, name="X"):
    """One-dimensional float64 values of a univariate input (array, list, Series or frame)."""
    check_no_dates(X, name)
    values = np.asarray(X.to_numpy() if isinstance(X, (pd.DataFrame, pd.Series)) else X, dtype=np.float64)
    if values.ndim == 2 and values.shape[1] == 1:
        return values[:, 0]
    if values.ndim != 1:
        raise ValueError(f"{name} must be one value per row (shape (n,) or (n, 1)), " f"got shape {values.shape}")
    return values


def _spread(errors):
    """Standard deviation of the observed errors with two degrees of freedom taken.

    The errors are summed in the unit of the largest, a power of two, so that their squares
    neither underflow nor overflow; on errors whose squares stay in range the digits are those
    of the plain sum.
    """
    observed = errors[~np.isnan(errors)]
    shift = largest_exponent(observed)
    scaled = np.ldexp(observed, -shift)
    return float(np.ldexp(np.sqrt((1 / (len(observed) - 2)) * np.sum(scaled**2)), shift))


def _residual_windows(residuals, width):
    """Row j holds the residuals of rows j, j-1, ..., j-width+1 (NaN before the start)."""
    padded = np.concatenate([np.full(width - 1, np.nan), residuals])
    return np.lib.stride_tricks.sliding_window_view(padded, width)[:, ::-1]


def _guard_near_zero(table, values):
    """Keeps an all-zero or all-negligible training table away from a degenerate fit.

    Negligible is 1e-10 in the unit of the series ``values`` (1 for a series of ordinary
    spread): a series far narrower would otherwise be all negligible, and its forecasts would be
    those of the guard's value.
    """
    near_zero = np.ldexp(_NEAR_ZERO, unit_exponent(values))
    if np.sum(table) == 0.0:
        table[table == 0.0] = near_zero
    tiny = np.abs(table) < near_zero
    if np.count_nonzero(tiny) == table.size:
        table[tiny] = near_zero
    return table


def _sliding_forecasts(residuals, trend, first, horizon, width, predict_residual):
    """Forecasts of `horizon` steps from every position from `first` on, all at once.

    Row j starts at position first + j from the residual window just before it
    and stays inside the series; a window touching a missing residual gives NaN.
    """
    rows = max(len(residuals) - first - horizon + 1, 0)
    starts = first + np.arange(rows)
    windows = np.lib.stride_tricks.sliding_window_view(residuals, width)
    features = windows[first - width : first - width + rows, ::-1]
    valid = ~np.isnan(features).any(axis=1)
    starts, features = starts[valid], np.ascontiguousarray(features[valid])
    forecasts = np.full((rows, horizon), np.nan)
    for step in range(horizon):
        if len(features) == 0:
            break
        estimate = np.asarray(predict_residual(features), dtype=np.float64).reshape(-1)
        forecasts[valid, step] = estimate + trend[starts + step]
        # The residual estimate enters the window in front; the oldest residual leaves.
        features = np.column_stack([estimate, features[:, :-1]])
    return forecasts


class Tavimor(BaseEstimator, OMBRELTimeSeriesForecaster):
    """Trend-to-residual forecaster of a univariate series.

    Parameters
    ----------
    trend : {"Linear", "Poly", "Mean"}, default="Linear"
        Trend model fitted on the time index 0, 1, ..., n-1.
    residual : {"Linear", "Difference", "GeneralizedMean"}, default="Linear"
        Regressor of the next trend residual on the last residuals.
    lookback_win : int or "auto", default="auto"
        Number of lagged residuals; "auto" takes the detected period (5 when none).
    prediction_win : int, default=12
        Default forecast horizon.

    Attributes
    ----------
    i_lookback_win : int
        The look-back in use after a fit.
    X : pandas.DataFrame
        The stored history, one column "Singal".
    predict_lookup : list of float
        The last trend residuals of the history, newest first.
    trend_res_stdev, res_res_stdev : float
        Spreads of the trend residuals and of the residual regressor's errors.
    """

    def __init__(self, trend="Linear", residual="Linear", lookback_win="auto", prediction_win=12):
        self.trend = trend
        self.residual = residual
        self.lookback_win = lookback_win
        self.prediction_win = prediction_win
        self.i_lookback_win = "auto" if lookback_win == "auto" else lookback_win
        self.trend_model = _make_trend_model(trend)
        self.residual_model = _make_residual_model(residual)

    def _add_artifical_time_column(self):
        self.X["row_number"] = np.arange(0, self.X.shape[0])
        self.X["time"] = self.X["row_number"]
        self.maxT = self.X["time"].max()
        self.minT = self.X["time"].min()
        self.deltaT = 1

    def _lookback_for(self, values):
        lookback = self.lookback_win
        if lookback == "auto":
            # Imported here: period detection is only needed on this road.
            from tessan_ts_libs.ombrel.estimators.time_series.models.cyclomera import guess_period

            return guess_period(values) or 5
        return check_int(lookback, "lookback_win")

    def _too_few_rows(self, rows, n, lookback, condition):
        return (
            f"the residual training table has {rows} rows but needs at least "
            f"{_MIN_TRAINING_ROWS}: a history of {n} values with look-back {lookback} needs "
            f"at least {max(lookback, 1) + _MIN_TRAINING_ROWS} values{condition} "
            f"(lookback_win={self.lookback_win!r})"
        )

    def fit(self, X, y=None):
        """Fits the trend on the time index and the residual regressor on lagged residuals.

        X is the univariate history, shape (n,) or (n, 1); y is not used. A fit that fails
        leaves the forecaster as it was.
        """
        values = _as_series(X)
        n = len(values)
        if n <= _MIN_TRAINING_ROWS:
            raise ValueError(
                f"a history of {n} values is too short: the residual "
                f"training table needs at least {_MIN_TRAINING_ROWS} rows, "
                f"which takes at least {_MIN_TRAINING_ROWS + 1} values"
            )
        # Settings come from the current parameters, so set_params takes effect on refit.
        trend_model = _make_trend_model(self.trend)
        residual_model = _make_residual_model(self.residual)
        lookback = self._lookback_for(values)
        width = max(lookback, 1)
        # Checked before anything is built: the residual table grows with the look-back.
        if n - width < _MIN_TRAINING_ROWS:
            raise ValueError(self._too_few_rows(max(n - width, 0), n, lookback, ""))

        time = np.arange(n).reshape(-1, 1)
        trend_model.fit(time, pd.Series(values, name=_SIGNAL))
        residuals = values - np.asarray(trend_model.predict(time), dtype=np.float64)
        windows = _residual_windows(residuals, width)
        table = np.column_stack([windows[:-1], residuals[1:]])
        table = table[~np.isnan(table).any(axis=1)]
        if len(table) < _MIN_TRAINING_ROWS:
            raise ValueError(self._too_few_rows(len(table), n, lookback, " without gaps"))
        table = _guard_near_zero(table, values)
        features, target = table[:, :width], table[:, width]
        residual_model.fit(features, pd.Series(target, name="Trend_Res_y"))
        fitted = np.asarray(residual_model.predict(features), dtype=np.float64).reshape(-1)

        # Only a fit that got this far replaces the fitted state, all of it together.
        self.trend_model, self.residual_model = trend_model, residual_model
        self.i_lookback_win = lookback
        self.X = pd.DataFrame({_SIGNAL: values})
        self.data_shape = self.X.shape
        self._add_artifical_time_column()
        self.X = self.X[[_SIGNAL]].copy()
        self.X_col = ["Trend_Res"] + [f"Trend_Res_{lag}" for lag in range(1, lookback)]
        self.trend_res_stdev = _spread(residuals)
        self.res_res_stdev = _spread(target - fitted)
        self.predict_lookup = [float(value) for value in windows[-1]]
        return self

    def _history_with(self, newX):
        """Stored history followed by the new observations, as float64 values."""
        return np.concatenate([self.X[_SIGNAL].to_numpy(dtype=np.float64), _as_series(newX)])

    def update_multiple_observations(self, newX, pred_horizon=1):
        """Forecasts made for every new observation from the observations before it.

        With `pred_horizon` H above 1, row j holds the forecasts of new observations
        j .. j+H-1 made just before observation j. A forecast whose residual window
        touches a missing value is NaN.
        """
        check_is_fitted(self, "predict_lookup")
        horizon = check_int_at_least(pred_horizon, "pred_horizon", 1)
        values = self._history_with(newX)
        trend = np.asarray(self.trend_model.predict(np.arange(len(values)).reshape(-1, 1)), dtype=np.float64)
        forecasts = _sliding_forecasts(
            values - trend, trend, len(self.X), horizon, len(self.X_col), self.residual_model.predict
        )
        return forecasts[:, 0] if horizon == 1 else forecasts

    def update_single_observation(self, newX):
        """Appends one observation to the history, so later operations continue after it."""
        check_is_fitted(self, "predict_lookup")
        if isinstance(newX, (pd.DataFrame, pd.Series)):
            newX = newX.to_numpy()
        observation = np.asarray(newX, dtype=np.float64)
        if observation.ndim == 0:
            # A bare number is no table: predict refuses it too.
            raise ValueError(f"newX must be one row or a one-element list, got {newX!r}")
        columns = observation.shape[1] if observation.ndim == 2 else 1
        if observation.ndim > 2 or columns != self.data_shape[1]:
            raise catalogue_error(Exception, "TESSANTSLIBS0040E")
        if observation.size != 1:
            raise catalogue_error(Exception, "TESSANTSLIBS0041E")
        value = float(observation.reshape(-1)[0])
        t = len(self.X)
        residual = value - float(np.asarray(self.trend_model.predict(np.array([[t]])))[0])
        self.X = pd.concat([self.X, pd.DataFrame({_SIGNAL: [value]})], ignore_index=True)
        self.maxT = t
        self.predict_lookup = [residual] + self.predict_lookup[: len(self.predict_lookup) - 1]

    def _prepare_predict_X(self, newX):
        """This is the internal method for predict."""
        values = self._history_with(newX)
        width = len(self.X_col)
        # Only the last residuals are needed; the trend is evaluated where they lie.
        times = np.arange(max(len(values) - width, 0), len(values))
        trend = np.asarray(self.trend_model.predict(times.reshape(-1, 1)), dtype=np.float64)
        residuals = values[times] - trend
        return np.int64(len(values) - 1), list(residuals[::-1])

    def _recursion(self, X, prediction_win):
        """Residual estimates and trend values of each forecast step."""
        check_is_fitted(self, "predict_lookup")
        if prediction_win is None:
            prediction_win = self.prediction_win
        horizon = check_int(prediction_win, "prediction_win")
        if X is None:
            lookup, start = list(self.predict_lookup), self.maxT
        else:
            start, lookup = self._prepare_predict_X(X)
        residual_steps, trend_steps = [], []
        for k in range(1, horizon + 1):
            row = np.array([lookup], dtype=np.float64)
            estimate = np.asarray(self.residual_model.predict(row))
            trend = np.asarray(self.trend_model.predict(np.array([[start + k]])))[0]
            residual_steps.append(estimate.reshape(-1)[0])
            trend_steps.append(trend)
            lookup = [residual_steps[-1]] + lookup[:-1]
        return (np.array(residual_steps, dtype=np.float64), np.array(trend_steps, dtype=np.float64))

    def predict(self, X=None, prediction_win=None):
        """This method  is used for predicting future.

        Parameters
        ----------
        X : None.
            Or observations that follow the history; the forecast starts after them.
        prediction_win : (int, default=12) look ahead to be used for prediction.

        Returns
        -------
        numpy array.
        """
        residuals, trend = self._recursion(X, prediction_win)
        return residuals + trend

    def predict_sliding_window(self, X):
        """One-step forecast of every new observation in X, from the observations before it."""
        return self.update_multiple_observations(X, pred_horizon=1)

    def predict_multi_step_sliding_window(self, X, prediction_win):
        """Forecasts of `prediction_win` consecutive new observations from every position of X."""
        return self.update_multiple_observations(X, pred_horizon=prediction_win)

    def predict_interval(self, X=None, prediction_win=None, percentile=95):
        """This method  is used for getting predict_interval.

        Parameters
        ----------
        X : None.
            Or observations that follow the history; the forecast starts after them.
        prediction_win : (int, default=12) look ahead to be used for prediction.
        percentile : (int default=95)

        Returns
        -------
        numpy array.
        """
        # Outside [0, 100] the normal quantile gives NaN bounds, or bounds in the wrong order.
        check_real_between(percentile, "percentile", 0, 100, noun="a number")
        residuals, trend = self._recursion(X, prediction_win)
        z = st.norm.ppf(1 - ((100 - percentile) * 0.01) / 2)
        residual_half = z * self.res_res_stdev
        trend_half = z * self.trend_res_stdev
        if len(residuals) == 0:
            return np.array([], dtype=np.float64)
        lower = (residuals - residual_half) + (trend - trend_half)
        upper = (residuals + residual_half) + (trend + trend_half)
        return np.column_stack([lower, upper])

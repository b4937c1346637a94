"""A regressor that forecasts small multi-series tables through lag windows.

The inputs and the targets are the same columns of one table, so every series is forecast from
its own past and that of the others. The fitted model predicts one step ahead; longer horizons
are reached by feeding each step's predictions back into the windows.
"""

import numpy as np
from sklearn.base import clone
from sklearn.compose import TransformedTargetRegressor
from sklearn.impute import SimpleImputer
from sklearn.utils.validation import check_array, check_is_fitted

from tessan_ts_libs.sklearn.fenestrin import SmallDataWindowTargetTransformer
from tessan_ts_libs.sklearn.moskarel import StandardRowMeanCenterMTS, WindowTransformerMTS
from tessan_ts_libs.utils._validation import as_table, check_int_at_least
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401

_PREDICTION_TYPES = ("forecast", "rowwise", "rowwise_2d")


def _as_list(columns):
    return None if columns is None else list(columns)


class TessanWindowTransformedTargetRegressor(TransformedTargetRegressor):
    """Forecasts the target columns of a table from lag windows of the same columns.

    With ``row_mean_center`` false, ``regressor`` is a pipeline whose step 0 cuts the feature
    columns into lag-major windows (all series of one time step side by side, the oldest step
    first), step 1 prepares them (an imputer, say), and the last step predicts the next row
    (with "SVR" in ``short_name`` step 2 is applied too). It is trained on every row but the
    last, each paired with the next row of the target columns. With ``row_mean_center`` true,
    the windows are cut by ``WindowTransformerMTS`` and centred by ``StandardRowMeanCenterMTS``
    here, and ``regressor`` is a pipeline of a single step.

    Parameters
    ----------
    feature_columns, target_columns : list of int or None
        Equal lists; both None or empty means every column, filled in by ``fit``.
    regressor : Pipeline
        Fitted as a clone.
    lookback_window : int, default=10
    prediction_horizon : int, default=1
        Steps forecast, at least 1; with ``row_mean_center`` 0 is accepted and forecasts one step.
    scaling_func, inverse_scaling_func, one_shot :
        Accepted and ignored.
    check_inverse : bool, default=False
    short_name : str, default=""
    row_mean_center : bool, default=False
    estimator_prediction_type : {"forecast", "rowwise", "rowwise_2d"}, default="forecast"
        Used when ``predict`` is given no type.
    time_column : int, default=-1
        Only -1 (no time column) is supported.
    random_state : int or None, default=42
        Seed of the row centring's noise.

    Attributes
    ----------
    cached_last_window_train_set_ : ndarray
        A copy of the last ``lookback_window`` rows of the training table, all columns.
    forecasts_ : ndarray of shape (steps, n_targets)
        The forecast that follows the training table, one row per step (one step for a
        row-centred horizon of 0).
    regressor_ : Pipeline
        The fitted clone of ``regressor``.
    """

    def __init__(
        self,
        feature_columns=None,
        target_columns=None,
        regressor=None,
        lookback_window=10,
        prediction_horizon=1,
        scaling_func=None,
        inverse_scaling_func=None,
        check_inverse=False,
        short_name="",
        one_shot=False,
        row_mean_center=False,
        estimator_prediction_type="forecast",
        time_column=-1,
        random_state=42,
    ):
        self.prediction_horizon = prediction_horizon
        self.lookback_window = lookback_window
        self.row_mean_center = row_mean_center
        self.estimator_prediction_type = estimator_prediction_type
        self.cached_last_window_train_set_ = None
        self.short_name = short_name
        self.forecasts_ = None
        self.feature_columns = feature_columns
        self.target_columns = target_columns
        self.time_column = time_column
        self.random_state = random_state
        self.scaling_func = scaling_func
        self.inverse_scaling_func = inverse_scaling_func
        self.one_shot = one_shot
        super().__init__(
            regressor=regressor,
            transformer=None,
            func=self.function,
            inverse_func=self.inverse_function,
            check_inverse=check_inverse,
        )
        self._check_args()

    def _check_args(self):
        if self.time_column != -1:
            raise catalogue_error(Exception, "TESSANTSLIBS0058E")
        features, targets = _as_list(self.feature_columns), _as_list(self.target_columns)
        if (features or targets) and features != targets:
            raise ValueError("Target columns must equal feature columns")

    def __repr__(self, N_CHAR_MAX=700):
        return repr(self.regressor)

    def function(self, y):
        """The next row of every target column; the last row takes the column means."""
        if self.row_mean_center:
            return y
        next_rows = SmallDataWindowTargetTransformer(prediction_horizon=1).transform(X=y)
        return SimpleImputer().fit_transform(next_rows)

    def inverse_function(self, y):
        return y

    def _input_data_transformation(self, X):
        columns = _as_list(getattr(self, "feature_columns", None))
        return X[:, columns] if columns else X

    def _output_data_transformation(self, X):
        columns = _as_list(getattr(self, "target_columns", None))
        return X[:, columns] if columns else X

    def _check_features_targets(self, X):
        features, targets = _as_list(self.feature_columns), _as_list(self.target_columns)
        if bool(features) != bool(targets):
            raise ValueError("If one of feature or target columns is specified, they must both be specified.")
        if features:
            return
        columns = [i for i in range(X.shape[1]) if i != self.time_column]
        self.feature_columns = columns
        self.target_columns = columns

    def _check_regressor(self):
        steps = getattr(self.regressor, "steps", None)
        if steps is None:
            raise ValueError(f"regressor must be a pipeline with steps, got {self.regressor!r}")
        if self.row_mean_center:
            if len(steps) != 1:
                raise catalogue_error(ValueError, "TESSANTSLIBS0013E")
            return
        needed = 4 if self._through_svr_step() else 3
        if len(steps) < needed:
            raise ValueError(
                f"regressor must have at least {needed} steps (windows, preparation, "
                f"{'SVR preparation, ' if needed == 4 else ''}estimator), got {len(steps)}"
            )

    def fit(self, X, y):
        """Fits the regressor on the windows of ``X``; ``y`` is not used, the targets come from ``X``."""
        self._check_args()
        self._validate_params()
        self._check_regressor()
        self._checked_horizon()
        check_int_at_least(self.lookback_window, "lookback_window", 1)
        as_table(X, numpy_only=True)
        self._check_features_targets(X)
        targets = self._output_data_transformation(X)
        inputs = self._input_data_transformation(X)
        if self.row_mean_center:
            windows, next_rows = WindowTransformerMTS(lookback_window=self.lookback_window).fit_transform(
                inputs, targets
            )
            inputs, targets = StandardRowMeanCenterMTS(
                lookback_window=self.lookback_window, random_state=getattr(self, "random_state", None)
            ).fit_transform(windows, next_rows)
        self._fit_regressor(inputs, targets)
        self.cached_last_window_train_set_ = (X[-self.lookback_window :] if len(X) > self.lookback_window else X).copy()
        last_row = self.predict_rowwise_2d(X=self.cached_last_window_train_set_)[-1:]
        self.forecasts_ = last_row.reshape(-1, len(self.target_columns))
        return self

    def _fit_regressor(self, inputs, targets):
        """The base's fit, but without the last row: its next row is not known."""
        targets = check_array(targets, input_name="y", force_all_finite=True, dtype="numeric")
        self._training_dim = targets.ndim
        self._fit_transformer(targets)
        next_rows = self.transformer_.transform(targets)
        if not self.row_mean_center:
            inputs, next_rows = inputs[:-1], next_rows[:-1]
        if next_rows.shape[1] == 1:
            next_rows = next_rows[:, 0]
        regressor = clone(self.regressor)
        regressor.fit(inputs, next_rows)
        self.regressor_ = regressor

    def predict(self, X=None, prediction_type=None):
        """Forecasts by ``prediction_type``: "forecast", "rowwise" or "rowwise_2d"."""
        kind = self.estimator_prediction_type if prediction_type is None else prediction_type
        if not isinstance(kind, str) or kind not in _PREDICTION_TYPES:
            raise catalogue_error(ValueError, "TESSANTSLIBS0011E", _as_set(kind))
        return getattr(self, "predict_" + kind)(X=X)

    def predict_forecast(self, X=None):
        """The ``prediction_horizon`` x targets forecast after the training table, or after new rows ``X``."""
        if X is None:
            return None if self.forecasts_ is None else self.forecasts_.copy()
        try:
            n_targets = len(self.target_columns)
            joined = np.concatenate([self.cached_last_window_train_set_, X], axis=0)
        except Exception as error:
            raise catalogue_error(Exception, "TESSANTSLIBS0055E", error) from error
        last_row = self.predict_rowwise_2d(X=joined[-self.lookback_window :])[-1:]
        return last_row.reshape(-1, n_targets)

    def predict_rowwise(self, X):
        """Rows x steps x targets: the forecast made from the window that ends at each new row."""
        if X is None:
            raise catalogue_error(ValueError, "TESSANTSLIBS0012E")
        check_is_fitted(self, "regressor_")
        n_targets = len(self.target_columns)
        cached = self.cached_last_window_train_set_
        rows = self.predict_rowwise_2d(X=np.concatenate([cached, X], axis=0))[len(cached) :]
        return rows.reshape(len(rows), -1, n_targets)

    def predict_rowwise_2d(self, X):
        """One row per row of ``X``: the forecasts 1 .. H steps ahead, all targets per step."""
        check_is_fitted(self, "regressor_")
        horizon = self._checked_horizon()
        features = self._input_data_transformation(as_table(np.asarray(X), numpy_only=True))
        if not self.row_mean_center:
            return self._predict_rolling(features)
        if len(self.regressor_.steps) != 1:
            raise catalogue_error(ValueError, "TESSANTSLIBS0013E")
        windows, _ = WindowTransformerMTS(lookback_window=self.lookback_window).fit_transform(features)
        return self._predict_rolling_recursive(
            X=windows, model=self.regressor_.steps[-1][1], remaining_prediction_horizon=horizon
        )

    def _predict_rolling_recursive(self, X, model=None, remaining_prediction_horizon=0):
        """Forecasts from a series-block window table, re-centring the windows before every step."""
        windows = np.asarray(X, dtype=float)
        seed = getattr(self, "random_state", None)
        steps = []
        for step in range(max(1, remaining_prediction_horizon)):
            if step:
                windows = _roll_blocks(windows, steps[-1], self.lookback_window)
            centring = StandardRowMeanCenterMTS(lookback_window=self.lookback_window, random_state=seed)
            centred, _ = centring.fit_transform(X=windows)
            steps.append(centring.inverse_transform(_as_columns(model.predict(centred))))
        return np.concatenate(steps, axis=1)

    def _predict_rolling(self, X):
        """Forecasts through the pipeline's own window steps, shifting the window table each step."""
        steps = [step for _, step in self.regressor_.steps]
        table = np.asarray(steps[1].transform(steps[0].transform(X)))
        through_svr_step = self._through_svr_step()
        predictions = []
        for _ in range(self.prediction_horizon):
            model_input = steps[2].transform(table) if through_svr_step else table
            predicted = _as_columns(steps[-1].predict(model_input))
            predictions.append(predicted)
            table = np.concatenate([table[:, predicted.shape[1] :], predicted], axis=1)
        return np.concatenate(predictions, axis=1)

    def _checked_horizon(self):
        # the row-centred forecast makes at least one step, so a horizon of 0 means one step there
        return check_int_at_least(self.prediction_horizon, "prediction_horizon", 0 if self.row_mean_center else 1)

    def _through_svr_step(self):
        """Whether step 2 of the pipeline prepares the windows of an SVR variant at every step."""
        return isinstance(self.short_name, str) and "SVR" in self.short_name

    @property
    def get_estimators(self):
        return [getattr(self, "regressor", None)]


def _as_set(kind):
    try:
        return {kind}
    except TypeError:
        return {repr(kind)}


def _as_columns(predicted):
    predicted = np.asarray(predicted)
    return predicted.reshape(-1, 1) if predicted.ndim == 1 else predicted


def _roll_blocks(windows, predicted, lookback):
    """Every series block loses its oldest value and takes the series' prediction as its newest."""
    n_rows, width = windows.shape
    blocks = windows.reshape(n_rows, -1, lookback)
    if predicted.shape[1] != blocks.shape[1]:
        raise ValueError(f"the model predicted {predicted.shape[1]} columns for {blocks.shape[1]} series")
    return np.concatenate([blocks[:, :, 1:], predicted[:, :, None]], axis=2).reshape(n_rows, width)

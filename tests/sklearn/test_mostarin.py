import re

import numpy as np
import pandas as pd
import pytest
from sklearn.base import BaseEstimator, TransformerMixin, clone
from sklearn.compose import TransformedTargetRegressor
from sklearn.impute import SimpleImputer
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.metrics import mean_absolute_error
from sklearn.pipeline import Pipeline, make_pipeline
from sklearn.preprocessing import FunctionTransformer

from tessan_ts_libs.sklearn.fenestrin import SmallDataWindowTransformer
from tessan_ts_libs.sklearn.mostarin import TessanWindowTransformedTargetRegressor
from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.utils.score import Score

T = np.arange(40.0)
RAMPS = np.column_stack([T, 50 - 2 * T, 3 + 0.5 * T])
WALK = np.cumsum(np.random.default_rng(2).normal(size=(25, 2)), axis=0)


def _windowed(lookback, *middle):
    return Pipeline(
        [
            ("windows", SmallDataWindowTransformer(lookback)),
            ("fill", SimpleImputer()),
            *middle,
            ("model", LinearRegression()),
        ]
    )


def _single_step():
    return Pipeline([("model", LinearRegression())])


def _centred(**kwargs):
    return TessanWindowTransformedTargetRegressor(regressor=_single_step(), row_mean_center=True, **kwargs)


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


def _continuation(after, steps):
    """The ramps' rows ``after + 1`` .. ``after + steps``."""
    t = after + 1.0 + np.arange(steps)
    return np.column_stack([t, 50 - 2 * t, 3 + 0.5 * t])


def test_row_centred_forecasts_continue_ramps_exactly():
    model = _centred(lookback_window=5, prediction_horizon=4).fit(RAMPS[:30], None)
    np.testing.assert_allclose(model.predict(), _continuation(29, 4), atol=1e-9)
    np.testing.assert_allclose(model.predict(RAMPS[30:33]), _continuation(32, 4), atol=1e-9)
    rowwise = model.predict(RAMPS[30:33], prediction_type="rowwise")
    assert rowwise.shape == (3, 4, 3)
    for row in range(3):
        np.testing.assert_allclose(rowwise[row], _continuation(30 + row, 4), atol=1e-9)


def _lag_major_windows(X, lookback):
    frame = pd.DataFrame(X)
    return pd.concat([frame.shift(k) for k in range(lookback - 1, -1, -1)], axis=1).values


def test_each_row_learns_the_next_row_and_forecasts_feed_back():
    model = TessanWindowTransformedTargetRegressor(regressor=_windowed(3), lookback_window=3, prediction_horizon=3).fit(
        WALK, None
    )
    windows = SimpleImputer().fit_transform(_lag_major_windows(WALK[:-1], 3))
    reference = LinearRegression().fit(windows, WALK[1:])
    np.testing.assert_allclose(model.regressor_[-1].coef_, reference.coef_, rtol=1e-9)
    window, expected = WALK[-3:].ravel(), []
    for _ in range(3):
        step = reference.predict(window[None])[0]
        expected.append(step)
        window = np.concatenate([window[2:], step])
    np.testing.assert_allclose(model.predict(), expected, rtol=1e-9)


@pytest.mark.parametrize(
    "rows, kwargs, cached_from, n_targets",
    [
        pytest.param(30, {}, 20, 4, id="default-columns"),
        pytest.param(10, {}, 0, 4, id="exactly-a-window"),
        pytest.param(11, {}, 1, 4, id="one-row-more"),
        pytest.param(30, {"feature_columns": [0, 2], "target_columns": [0, 2]}, 20, 2, id="chosen-columns"),
        pytest.param(
            30, {"feature_columns": np.array([1, 3]), "target_columns": np.array([1, 3])}, 20, 2, id="columns-as-arrays"
        ),
    ],
)
def test_fit_keeps_a_copy_of_the_last_window_and_the_forecast_after_it(rows, kwargs, cached_from, n_targets):
    X = np.column_stack([RAMPS, T])[:rows]
    model = TessanWindowTransformedTargetRegressor(
        regressor=_windowed(3), lookback_window=10, prediction_horizon=2, **kwargs
    ).fit(X, None)
    np.testing.assert_array_equal(model.cached_last_window_train_set_, X[cached_from:])
    assert not np.shares_memory(model.cached_last_window_train_set_, X)
    assert model.forecasts_.shape == (2, n_targets)
    assert kwargs or model.feature_columns is model.target_columns


def test_default_columns_are_one_list_and_later_fits_keep_it():
    model = _centred(lookback_window=4).fit(RAMPS, None)
    assert model.feature_columns == [0, 1, 2] and model.feature_columns is model.target_columns
    model.fit(np.column_stack([RAMPS, T, T]), "ignored")
    assert model.forecasts_.shape == (1, 3)


@pytest.mark.parametrize(
    "row_mean_center, y, expected",
    [
        pytest.param(False, [[1.0], [2.0], [3.0], [4.0]], [[2.0], [3.0], [4.0], [3.0]], id="next-rows"),
        pytest.param(False, [[1.0, 10.0], [3.0, 30.0]], [[3.0, 30.0], [3.0, 30.0]], id="two-columns"),
    ],
)
def test_target_function_gives_the_next_row_and_fills_the_last_with_means(row_mean_center, y, expected):
    for horizon in (1, 5):
        model = TessanWindowTransformedTargetRegressor(prediction_horizon=horizon, row_mean_center=row_mean_center)
        np.testing.assert_array_equal(model.function(np.array(y)), expected)


def test_target_function_passes_row_centred_targets_and_inverse_passes_everything():
    y = np.ones((3, 2))
    assert _centred().function(y) is y
    assert TessanWindowTransformedTargetRegressor().inverse_function(y) is y


@pytest.mark.parametrize(
    "kwargs, error, message",
    [
        pytest.param(
            {"feature_columns": [0, 1], "target_columns": [1, 0]},
            ValueError,
            "Target columns must equal feature columns",
            id="other-order",
        ),
        pytest.param({"feature_columns": [0]}, ValueError, "Target columns must equal feature columns", id="one-sided"),
        pytest.param({"time_column": 0}, Exception, _message("TESSANTSLIBS0058E"), id="time-column"),
    ],
)
def test_construction_refuses_unequal_columns_and_a_time_column(kwargs, error, message):
    with pytest.raises(error, match=message):
        TessanWindowTransformedTargetRegressor(**kwargs)


@pytest.mark.parametrize("kwargs", [{"time_column": -1.0}, {"feature_columns": [], "target_columns": None}])
def test_construction_accepts_no_time_column_and_empty_lists(kwargs):
    model = _centred(lookback_window=3, **kwargs).fit(RAMPS, None)
    assert model.target_columns == [0, 1, 2]


@pytest.mark.parametrize(
    "build, X, error, message",
    [
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(),
            RAMPS,
            ValueError,
            "regressor must be a pipeline with steps, got None",
            id="no-regressor",
        ),
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(regressor=LinearRegression()),
            RAMPS,
            ValueError,
            "regressor must be a pipeline with steps",
            id="regressor-without-steps",
        ),
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(regressor=_windowed(3), row_mean_center=True),
            RAMPS,
            ValueError,
            _message("TESSANTSLIBS0013E"),
            id="centring-with-three-steps",
        ),
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(regressor=_single_step()),
            RAMPS,
            ValueError,
            "regressor must have at least 3 steps",
            id="windows-with-one-step",
        ),
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(regressor=_windowed(3), short_name="LinearSVR"),
            RAMPS,
            ValueError,
            "regressor must have at least 4 steps",
            id="svr-with-three-steps",
        ),
        pytest.param(
            lambda: TessanWindowTransformedTargetRegressor(regressor=_windowed(3), prediction_horizon=0),
            RAMPS,
            ValueError,
            "prediction_horizon=0 must be >= 1",
            id="no-horizon",
        ),
        pytest.param(
            lambda: _centred(prediction_horizon=-1),
            RAMPS,
            ValueError,
            "prediction_horizon=-1 must be >= 0",
            id="centred-negative-horizon",
        ),
        pytest.param(
            lambda: _centred(lookback_window=0), RAMPS, ValueError, "lookback_window=0 must be >= 1", id="no-window"
        ),
        pytest.param(
            lambda: _centred(), RAMPS[:, 0], ValueError, "X must be a two-dimensional numpy array", id="one-dimensional"
        ),
        pytest.param(
            lambda: _centred(),
            pd.DataFrame(RAMPS),
            ValueError,
            "X must be a two-dimensional numpy array",
            id="data-frame",
        ),
        pytest.param(
            lambda: _centred().set_params(feature_columns=[0], target_columns=None),
            RAMPS,
            ValueError,
            "Target columns must equal feature columns",
            id="columns-set-afterwards",
        ),
    ],
)
def test_fit_refuses_bad_settings_before_changing_anything(build, X, error, message):
    model = build()
    before = {name: repr(value) for name, value in vars(model).items()}
    with pytest.raises(error, match=message):
        model.fit(X, None)
    assert {name: repr(value) for name, value in vars(model).items()} == before


def test_row_centred_horizon_zero_forecasts_one_step():
    model = _centred(lookback_window=5, prediction_horizon=0).fit(RAMPS[:30], None)
    np.testing.assert_allclose(model.predict(), _continuation(29, 1), atol=1e-9)
    np.testing.assert_allclose(model.predict(RAMPS[30:33]), _continuation(32, 1), atol=1e-9)


def test_forecasts_handed_out_are_copies():
    model = _centred(lookback_window=4, prediction_horizon=2).fit(RAMPS, None)
    first = model.predict()
    first[:] = 0.0
    np.testing.assert_allclose(model.predict(), _continuation(39, 2), atol=1e-9)
    from_no_new_rows = model.predict(np.empty((0, 3)))
    np.testing.assert_allclose(from_no_new_rows, model.forecasts_, rtol=1e-12)
    assert from_no_new_rows is not model.forecasts_


def test_rowwise_2d_forecasts_from_each_row_of_the_table_alone():
    model = _centred(lookback_window=4, prediction_horizon=2).fit(RAMPS[:30], None)
    table = model.predict(RAMPS[20:30], prediction_type="rowwise_2d")
    assert table.shape == (10, 6)
    np.testing.assert_allclose(table[-1], model.predict().ravel(), atol=1e-9)
    model.set_params(estimator_prediction_type="rowwise")
    assert model.predict(RAMPS[30:32]).shape == (2, 2, 3)


@pytest.mark.parametrize(
    "call, error, message",
    [
        pytest.param(
            lambda m: m.predict(RAMPS, prediction_type="weekly"),
            ValueError,
            _message("TESSANTSLIBS0011E", {"weekly"}),
            id="unknown-type",
        ),
        pytest.param(
            lambda m: m.predict(prediction_type="rowwise"),
            ValueError,
            _message("TESSANTSLIBS0012E"),
            id="rowwise-without-rows",
        ),
        pytest.param(
            lambda m: m.predict(RAMPS[:2, :2]),
            Exception,
            re.escape(
                Messages.get_message(
                    "all the input array dimensions except for the concatenation axis must match exactly, but along "
                    "dimension 1, the array at index 0 has size 3 and the array at index 1 has size 2",
                    message_id="TESSANTSLIBS0055E",
                )
            ),
            id="narrower-new-rows",
        ),
        pytest.param(
            lambda m: m.predict(RAMPS[:2, :2], prediction_type="rowwise"),
            ValueError,
            "input array dimensions",
            id="narrower-rowwise",
        ),
        pytest.param(
            lambda m: m.set_params(prediction_horizon=-1).predict(RAMPS),
            ValueError,
            "prediction_horizon=-1 must be >= 0",
            id="horizon-set-below-zero",
        ),
    ],
)
def test_predict_errors(call, error, message):
    with pytest.raises(error, match=message):
        call(_centred(lookback_window=4).fit(RAMPS, None))


def test_before_fit_a_forecast_is_none_and_new_rows_fail():
    model = _centred()
    assert model.predict() is None
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0055E")[:30])):
        model.predict(RAMPS)


class _CountingTransformer(TransformerMixin, BaseEstimator):
    """Passes its input through and counts the calls of ``transform``."""

    calls = 0

    def fit(self, X, y=None):
        return self

    def transform(self, X):
        type(self).calls += 1
        return X


@pytest.mark.parametrize("short_name, calls", [("LinearSVR", 3), ("", 0), ("linearsvr", 0)])
def test_the_svr_preparation_step_runs_at_every_forecast_step_only_for_svr_names(short_name, calls):
    model = TessanWindowTransformedTargetRegressor(
        regressor=_windowed(3, ("prepare", _CountingTransformer())),
        short_name=short_name,
        lookback_window=3,
        prediction_horizon=3,
    ).fit(WALK, None)
    _CountingTransformer.calls = 0
    model.predict(WALK[-3:])
    assert _CountingTransformer.calls == calls


def test_parameters_clone_and_text():
    scaling = np.log
    model = TessanWindowTransformedTargetRegressor(regressor=_single_step(), scaling_func=scaling, one_shot=True)
    params = model.get_params(deep=False)
    assert params["scaling_func"] is scaling and params["one_shot"] is True and params["inverse_scaling_func"] is None
    copy = clone(model)
    assert copy.get_params(deep=False).keys() == params.keys() and copy.scaling_func is scaling
    assert repr(model) == repr(model.regressor) and repr(TessanWindowTransformedTargetRegressor()) == "None"
    assert model.get_estimators[0] is model.regressor
    model.set_params(row_mean_center=True).fit(RAMPS, None)
    assert model.get_estimators == [model.regressor] and model.regressor_ is not model.regressor


def test_check_inverse_warns_that_the_targets_move_and_fits_on():
    model = TessanWindowTransformedTargetRegressor(regressor=_windowed(3), lookback_window=3, check_inverse=True)
    with pytest.warns(UserWarning, match="not strictly inverse"):
        model.fit(WALK, None)
    assert model.forecasts_.shape == (1, 2)


def test_the_base_fit_works_on_the_stored_parameters():
    model = _centred()
    TransformedTargetRegressor.fit(model, RAMPS, RAMPS)
    assert model.regressor_[-1].coef_.shape == (3, 3)


@pytest.mark.parametrize(
    "row_mean_center, regressor",
    [
        pytest.param(True, Pipeline([("model", Ridge())]), id="row-centred"),
        pytest.param(
            False,
            Pipeline([("windows", SmallDataWindowTransformer(12)), ("fill", SimpleImputer()), ("model", Ridge())]),
            id="pipeline-windows",
        ),
    ],
)
def test_small_data_forecast_through_a_pipeline_beats_the_seasonal_naive_forecast(row_mean_center, regressor):
    t = np.arange(60)
    season = np.sin(2 * np.pi * t / 12)
    noise = np.random.default_rng(8).normal(scale=0.3, size=(60, 2))
    X = np.column_stack([10 + 0.3 * t + 3 * season, 20 - 0.2 * t + 2 * np.roll(season, 3)]) + noise
    train, recent, future = X[:36], X[36:48], X[48:]
    forecaster = TessanWindowTransformedTargetRegressor(
        regressor=regressor, lookback_window=12, prediction_horizon=12, row_mean_center=row_mean_center
    )
    pipeline = make_pipeline(FunctionTransformer(), forecaster).fit(train, None)
    forecast = pipeline.predict(recent)
    seasonal_naive = recent  # each month repeats its value of a season earlier
    assert Score.get_lookback_win(pipeline) == 12
    for series in range(2):
        model_error = mean_absolute_error(future[:, series], forecast[:, series])
        naive_error = mean_absolute_error(future[:, series], seasonal_naive[:, series])
        assert model_error < naive_error, (series, model_error, naive_error)

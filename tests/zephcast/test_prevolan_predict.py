"""Forecasts after the history: routing, ticks, new rows, log transform and failures.

The stand-in models forecast the tick they are asked for, so a forecast shows its tick.
"""

import logging
import math
import re

import numpy as np
import pytest

from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.zephcast import prevolan
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

NOT_FITTED = Messages.get_message(message_id="TESSANTSLIBS0056E") % {"name": "ZephcastForecaster"}


@pytest.mark.parametrize(
    "kind, horizon, route, passed",
    [
        pytest.param("SLIDING_WINDOW", None, "predict_sliding_window", -1, id="sliding-default"),
        pytest.param("sliding_window", 1, "predict_sliding_window", 1, id="sliding-1"),
        pytest.param("Sliding_Window", 0, "predict_sliding_window", 0, id="sliding-0"),
        pytest.param("sliding_window", -4, "predict_sliding_window", -4, id="sliding-negative"),
        pytest.param("sliding_window", 2, "predict_multi_step_sliding_window", 2, id="multi-step"),
        pytest.param("forecast", 3, "_on_history", 3, id="forecast"),
        pytest.param("Forecast", None, "_on_history", -1, id="forecast-mixed-case"),
        pytest.param("", None, "_on_history", -1, id="empty-text"),
        pytest.param("anything", None, "_on_history", -1, id="other-text"),
    ],
)
def test_prediction_type_routes(make_fitted, monkeypatch, kind, horizon, route, passed):
    f = make_fitted(rows=10)
    calls = []
    for name in ("predict_sliding_window", "predict_multi_step_sliding_window"):
        monkeypatch.setattr(
            f,
            name,
            lambda X, prediction_horizon, ts_col_loc, name=name: calls.append((name, X, prediction_horizon, ts_col_loc))
            or "answer",
        )
    monkeypatch.setattr(
        f,
        "_on_history",
        lambda copies, X, prediction_horizon, ts_col_loc: calls.append(
            ("_on_history", X, prediction_horizon, ts_col_loc)
        )
        or "answer",
    )
    args = {} if horizon is None else {"prediction_horizon": horizon}
    assert f.predict("X", ts_col_loc=5, prediction_type=kind, **args) == "answer"
    assert calls == [(route, "X", passed, 5)]


def test_prediction_type_that_is_not_text_fails(make_fitted):
    f = make_fitted(rows=10)
    before = f.model_update_predict
    with pytest.raises(AttributeError):
        f.predict(prediction_type=None)
    assert f.model_update_predict is before


@pytest.mark.parametrize("X", [None, [], np.empty((0, 1))], ids=["none", "empty-list", "empty-array"])
def test_without_new_rows_forecasts_follow_the_history(make_fitted, X):
    f = make_fitted(rows=100)
    forecast = f.predict(X, prediction_horizon=3)
    assert forecast.tolist() == [[100.0], [101.0], [102.0]]
    assert f.model[0].asked == [100, 101, 102] and f.model_update_predict[0].asked == []
    assert f.model_update_predict[0].ticks == f.model[0].ticks


def test_new_rows_are_fed_to_copies_after_the_history(make_fitted):
    f = make_fitted(rows=100, columns=2)
    forecast = f.predict([[7.0, 8.0], [9.0, 10.0]], prediction_horizon=3)
    assert forecast.tolist() == [[102.0, 102.0], [103.0, 103.0], [104.0, 104.0]]
    copies = f.model_update_predict
    assert [(c.ticks[-2:], c.values[-2:]) for c in copies] == [([100, 101], [7.0, 9.0]), ([100, 101], [8.0, 10.0])]
    assert [m.last_time_updated for m in f.model] == [99, 99]
    assert f.predict([[7.0, 8.0], [9.0, 10.0]], prediction_horizon=3).tolist() == forecast.tolist()


@pytest.mark.parametrize("horizon, steps", [(-1, 4), (0, 0), (-2, 0), (1, 1)])
def test_horizon(make_fitted, horizon, steps):
    f = make_fitted(rows=10, prediction_horizon=4)
    forecast = f.predict([[11.0]], prediction_horizon=horizon)
    assert f.model_update_predict[0].ticks[-1] == 10
    assert forecast.dtype == np.float64 and len(forecast) == steps
    if steps == 0:
        assert forecast.shape == (0,)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda f: f.predict([[11.0]], prediction_horizon="3"), id="predict"),
        pytest.param(
            lambda f: f.predict([[11.0]], prediction_horizon=2.0, prediction_type="sliding_window"), id="sliding"
        ),
        pytest.param(lambda f: f.predict_sliding_window([[11.0]], prediction_horizon="1"), id="sliding-direct"),
    ],
)
def test_horizon_that_is_not_an_integer_is_refused_before_anything_is_copied(make_fitted, call):
    f = make_fitted(rows=10)
    with pytest.raises(TypeError, match="prediction_horizon must be an integer"):
        call(f)
    assert f.model_update_predict is None and f.model[0].asked == []


def test_timestamp_column_of_new_rows(fake_engine):
    f = ZephcastForecaster(ts_icol_loc=[0], log_transform=False)
    f.fit([[t, float(t), 2.0 * t] for t in range(0, 20, 2)], None, _reset_model=True)
    forecast = f.predict([[20, 5.0, 6.0, 99.0]], prediction_horizon=2)
    assert [(c.ticks[-1], c.values[-1]) for c in f.model_update_predict] == [(20, 5.0), (20, 6.0)]
    assert forecast.tolist() == [[22.0, 22.0], [24.0, 24.0]]
    f.predict([[5.0, 6.0, 22]], ts_col_loc=2)
    assert [(c.ticks[-1], c.values[-1]) for c in f.model_update_predict] == [(22, 5.0), (22, 6.0)]


def test_rows_not_after_the_last_update_are_skipped(make_fitted, capsys):
    f = make_fitted(rows=5, ts_icol_loc=[0])
    f.predict([[5, 1.0], [7, 2.0], [7, 3.0], [6, 4.0]])
    assert f.model_update_predict[0].ticks[-2:] == [5, 7] and f.model_update_predict[0].values[-1] == 2.0
    lines = capsys.readouterr().out.splitlines()
    skip = "Skipping Update model, current timestamp is older than previous one."
    assert lines == [
        skip,
        "Current Timestamp 7.0 Previous Timestamp was  7",
        skip,
        "Current Timestamp 6.0 Previous Timestamp was  7",
    ]


@pytest.mark.parametrize(
    "rows, fed",
    [
        pytest.param([[100.7, 1.0], [100.9, 2.0]], [(100, 1.0)], id="two-inside-one-tick"),
        pytest.param([[100.7, 1.0], [100.5, 2.0], [101.2, 3.0]], [(100, 1.0), (101, 3.0)], id="earlier-inside-tick"),
        pytest.param([[99.5, 1.0], [100.0, 2.0]], [(100, 2.0)], id="inside-the-last-fitted-tick"),
    ],
)
def test_fractional_ticks_are_compared_as_the_engine_receives_them(make_fitted, rows, fed):
    f = make_fitted(rows=100, ts_icol_loc=[0])
    f.predict(rows)
    copy = f.model_update_predict[0]
    assert list(zip(copy.ticks, copy.values))[100:] == fed


@pytest.mark.parametrize(
    "ts_col_loc, X, message",
    [
        pytest.param(2, [[1.0, 2.0]], Messages.get_message("2", message_id="TESSANTSLIBS0005E"), id="past-the-end"),
        pytest.param(-3, [[1.0, 2.0]], Messages.get_message("-3", message_id="TESSANTSLIBS0005E"), id="negative"),
        pytest.param(
            0, [[10, 2.0]], Messages.get_message("1", "2", message_id="TESSANTSLIBS0006E"), id="one-value-column-short"
        ),
    ],
)
def test_new_rows_that_do_not_fit_the_layout(make_fitted, ts_col_loc, X, message):
    f = make_fitted(rows=10, columns=2, ts_icol_loc=[0])
    with pytest.raises(RuntimeError, match=re.escape(message)):
        f.predict(X, ts_col_loc=ts_col_loc)
    assert [len(c.ticks) for c in f.model_update_predict] == [10, 10]


def test_without_timestamp_column_width_is_checked_and_extra_columns_ignored(make_fitted):
    f = make_fitted(rows=10, columns=2)
    with pytest.raises(RuntimeError, match=re.escape(Messages.get_message("1", "2", message_id="TESSANTSLIBS0006E"))):
        f.predict([[1.0]])
    assert [len(c.ticks) for c in f.model_update_predict] == [10, 10]
    f.predict([[1.0, 2.0, 3.0]])
    assert [c.values[-1] for c in f.model_update_predict] == [1.0, 2.0]


def test_log_transform_of_new_rows_and_forecasts(fake_engine):
    f = ZephcastForecaster().fit([[1.0], [2.0], [3.0]], None, _reset_model=True)
    with pytest.raises(Warning, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0007E"))):
        f.predict([[-2.5]])
    assert len(f.model_update_predict[0].ticks) == 3
    forecast = f.predict([[-2.0]], prediction_horizon=2)
    assert f.model_update_predict[0].values[-1] == -math.inf
    np.testing.assert_allclose(forecast.ravel(), np.exp([4.0, 5.0]) - 2, rtol=1e-14)
    np.testing.assert_allclose(f.predict().ravel(), [np.exp(3.0) - 2], rtol=1e-14)


@pytest.mark.parametrize("X", [None, [[5.0]]], ids=["from-fitted", "after-new-rows"])
@pytest.mark.parametrize("log_transform", [False, True])
def test_non_finite_forecasts_are_returned_as_they_are(fake_engine, monkeypatch, X, log_transform):
    answers = iter([math.nan, math.inf, -math.inf])
    monkeypatch.setattr(fake_engine.model_class, "answer", staticmethod(lambda tick: next(answers)))
    f = ZephcastForecaster(log_transform=log_transform).fit([[1.0], [2.0]], None, _reset_model=True)
    forecast = f.predict(X, prediction_horizon=3).ravel()
    assert forecast.dtype == np.float64
    assert math.isnan(forecast[0]) and forecast[1] == math.inf and forecast[2] == (-2 if log_transform else -math.inf)


def test_nan_in_new_rows_is_refused_before_anything_is_fed(make_fitted, capsys):
    f = make_fitted(rows=10, ts_icol_loc=[0], debug=True)
    capsys.readouterr()
    with pytest.raises(ValueError, match="Input contains NaN"):
        f.predict([[np.nan, 1.0]])
    assert capsys.readouterr().out == "" and len(f.model_update_predict[0].ticks) == 10


def test_unfitted_forecaster_warns_and_raises(fake_engine, caplog, capsys):
    f = ZephcastForecaster(debug=True)
    with caplog.at_level(logging.WARNING, logger=prevolan.__name__):
        with pytest.raises(Exception, match=re.escape(NOT_FITTED)) as raised:
            f.predict([[1.0]])
    assert type(raised.value) is Exception and raised.value.__cause__ is not None
    assert "No model defined" in caplog.text and "hw Model not Fitted!!" in caplog.text
    assert f.model_update_predict is None
    assert capsys.readouterr().out.startswith(str(ZephcastForecaster) + " predict \n X==")


def test_update_fit_on_an_unfitted_forecaster_fails_through_predict(fake_engine, monkeypatch):
    f = ZephcastForecaster(log_transform=False).fit([[1.0], [2.0]], None, _reset_model=True)
    monkeypatch.setattr(fake_engine.model_class, "ready", staticmethod(lambda m: False))
    f.fit([[1.0], [2.0]], None, _reset_model=True)
    models = f.model
    with pytest.raises(Exception, match="the training data did not initialise a model"):
        f.fit([[3.0]], None)
    assert f.model is models


def test_refused_update_names_the_tick_and_value(make_fitted, monkeypatch):
    f = make_fitted(rows=10, columns=2)
    monkeypatch.setattr(f.model[0].__class__, "refuse", staticmethod(lambda tick, value: value == 2.0))
    with pytest.raises(Exception, match="series 1 at timestamp 10 with value 2.0") as raised:
        f.predict([[1.0, 2.0], [3.0, 4.0]])
    assert isinstance(raised.value.__cause__, RuntimeError)
    assert [c.ticks[-1] for c in f.model_update_predict] == [10, 9]


def test_engine_failure_while_forecasting(make_fitted, monkeypatch, caplog):
    f = make_fitted(rows=10)
    monkeypatch.setattr(f.model[0].__class__, "answer", staticmethod(lambda tick: 1 / 0))
    with caplog.at_level(logging.WARNING, logger=prevolan.__name__):
        with pytest.raises(Exception, match="division by zero") as raised:
            f.predict()
        assert type(raised.value) is Exception
        with pytest.raises(ZeroDivisionError):
            f.predict([[11.0]])
    assert f.model_update_predict[0].ticks[-1] == 10
    assert f.model_description + " Model not Fitted or Gateway not connected!!" in caplog.text
    assert f.model_description + "Predict Fail:Model not Fitted or Gateway not connected!!" in caplog.text


def test_missing_copy_refuses_new_rows(make_fitted, monkeypatch):
    f = make_fitted(rows=10)
    monkeypatch.setattr(f, "get_models_copy", lambda verbose=False: None)
    assert f.predict().tolist() == [[10.0]]
    with pytest.raises(Exception, match="timestamp 10 with value 11.0"):
        f.predict([[11.0]])
    f.fit(None, None)
    assert f.model is not None and f.model[0].ticks[-1] == 9

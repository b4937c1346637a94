import re

import numpy as np
import pytest
from joblib import Parallel
from sklearn.exceptions import NotFittedError
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.metrics import mean_absolute_error
from threadpoolctl import threadpool_info

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.time_series.models import _windowed_estimator
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import OMBRELTimeSeriesEstimator
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import DifferenceFlatten, Flatten, LocalizedFlatten
from tessan_ts_libs.utils.messages.messages import Messages

LOOKBACK = 4


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


def _levels(n=60):
    """Two columns of x_t = 1.6 x_(t-1) - 0.8 x_(t-2) + 1, and a third column (a clock) that is neither."""
    x = np.zeros((n, 3))
    x[:2, :2] = [[3.0, -2.0], [4.0, 1.0]]
    for t in range(2, n):
        x[t, :2] = 1.6 * x[t - 1, :2] - 0.8 * x[t - 2, :2] + 1.0
    x[:, 2] = np.arange(n)
    return x


def _differences(n=60):
    """Two columns whose steps follow d_t = 0.5 d_(t-1) + 0.3, at different levels."""
    x = np.zeros((n, 2))
    x[:2] = [[100.0, -5.0], [102.0, -4.0]]
    for t in range(2, n):
        x[t] = x[t - 1] + 0.5 * (x[t - 1] - x[t - 2]) + 0.3
    return x


def _forecaster(
    first=Flatten, estimator=None, features=(0, 1), targets=(0, 1), lookback_win=LOOKBACK, pred_win=1, **settings
):
    step = first(list(features), list(targets), lookback_win=lookback_win, pred_win=pred_win)
    return OMBRELTimeSeriesEstimator(
        [(first.__name__, step), ("model", estimator or LinearRegression())],
        list(features),
        list(targets),
        lookback_win=lookback_win,
        pred_win=pred_win,
        **settings,
    )


def _floats(values):
    return np.asarray(values, dtype=float)


# ---------------------------------------------------------------- forecasts


@pytest.mark.parametrize(
    "first, make", [(Flatten, _levels), (LocalizedFlatten, _levels), (DifferenceFlatten, _differences)]
)
def test_recursive_forecast_continues_an_exact_linear_recurrence(first, make):
    data = make()
    forecaster = _forecaster(
        first, multistep_prediction_strategy="recursive", multistep_prediction_win=6, store_lookback_history=True
    ).fit(data[:40])
    np.testing.assert_allclose(_floats(forecaster.predict()), data[40:46, :2], rtol=1e-7)
    np.testing.assert_allclose(_floats(forecaster.predict(data[:30])), data[30:36, :2], rtol=1e-7)


def test_recursive_forecast_leaves_its_input_alone():
    data = _levels()
    forecaster = _forecaster(multistep_prediction_strategy="recursive", multistep_prediction_win=3).fit(data[:40])
    window = data[30:40].copy()
    forecaster.predict(window)
    np.testing.assert_array_equal(window, data[30:40])


@pytest.mark.parametrize(
    "settings, rows",
    [
        pytest.param(dict(), 1, id="one-step"),
        pytest.param(
            dict(multistep_prediction_strategy="multioutput", multistep_prediction_win=3, pred_win=3),
            3,
            id="multioutput",
        ),
    ],
)
def test_forecast_rows_are_the_steps_after_the_history(settings, rows):
    data = _levels()
    forecaster = _forecaster(**settings).fit(data[:40])
    np.testing.assert_allclose(
        _floats(forecaster.predict(data[20:40], "ForeCast")), data[40 : 40 + rows, :2], rtol=1e-7
    )


@pytest.mark.parametrize(
    "first, make", [(Flatten, _levels), (LocalizedFlatten, _levels), (DifferenceFlatten, _differences)]
)
def test_multioutput_rows_are_step_major_per_window(first, make):
    data = make()
    forecaster = _forecaster(
        first, pred_win=3, multistep_prediction_strategy="multioutput", multistep_prediction_win=3
    ).fit(data[:40])
    rows = _floats(forecaster.predict(data[40:52], "sliding_window"))
    n_windows = 12 - LOOKBACK - 3 + 1
    expected = np.concatenate([data[40 + LOOKBACK + w : 40 + LOOKBACK + w + 3, :2] for w in range(n_windows)])
    np.testing.assert_allclose(rows, expected, rtol=1e-7)


def test_sliding_window_rows_align_with_the_rows_they_predict():
    data = _levels()
    forecaster = _forecaster().fit(data[:40])
    rows = forecaster.predict(data[40:50], prediction_type="Sliding_Window")
    assert rows.shape == (10, 2) and rows.dtype == object
    assert all(value is None for value in rows[:LOOKBACK].ravel())
    np.testing.assert_allclose(_floats(rows[LOOKBACK:]), data[40 + LOOKBACK : 50, :2], rtol=1e-7)
    last_two = forecaster._predict(data[40:50], num_predictions=2)
    assert all(value is None for value in last_two[:8].ravel())
    np.testing.assert_array_equal(last_two[8:], rows[8:])
    for everything in (0, -1):
        np.testing.assert_array_equal(forecaster._predict(data[40:50], num_predictions=everything), rows)


@pytest.mark.parametrize("n_jobs", [1, 2, None])
def test_recursive_sliding_window_forecasts_every_window(n_jobs):
    data = _levels()
    forecaster = _forecaster(multistep_prediction_strategy="recursive", multistep_prediction_win=3).fit(data[:40])
    forecaster.set_params(n_jobs=n_jobs)
    rows = forecaster.predict_multi_step_sliding_window(data[40:60])
    n_windows = 20 - 3 - LOOKBACK + 1
    assert rows.shape == (n_windows * 3, 2)
    expected = np.concatenate([data[40 + k + LOOKBACK : 40 + k + LOOKBACK + 3, :2] for k in range(n_windows)])
    np.testing.assert_allclose(rows, expected, rtol=1e-7)
    assert forecaster.is_recursive_multi_step_sliding is False
    assert forecaster.predict_multi_step_sliding_window(data[: LOOKBACK + 2]).shape == (0, 2)


@pytest.mark.parametrize("n_jobs, n_rows, tasks", [(2, 20, 2), (3, LOOKBACK + 3 + 1, 2)])
def test_recursive_sliding_window_sends_one_task_per_worker(monkeypatch, n_jobs, n_rows, tasks):
    """Each task ships the fitted forecaster, so the windows travel in one run per worker."""
    sent = []

    class RecordingParallel(Parallel):
        def __call__(self, iterable):
            iterable = list(iterable)
            sent.append(len(iterable))
            return super().__call__(iterable)

    monkeypatch.setattr(_windowed_estimator, "Parallel", RecordingParallel)
    data = _levels()
    forecaster = _forecaster(multistep_prediction_strategy="recursive", multistep_prediction_win=3).fit(data[:40])
    forecaster.set_params(n_jobs=n_jobs)
    rows = forecaster.predict_multi_step_sliding_window(data[40 : 40 + n_rows])
    n_windows = n_rows - 3 - LOOKBACK + 1
    expected = np.concatenate([data[40 + k + LOOKBACK : 40 + k + LOOKBACK + 3, :2] for k in range(n_windows)])
    assert sent == [tasks]
    np.testing.assert_allclose(rows, expected, rtol=1e-7)


class _ThreadRecordingRegression(LinearRegression):
    """Records the largest BLAS/OpenMP thread count in force at each predict."""

    seen = []

    def predict(self, X):
        type(self).seen.append(max(pool["num_threads"] for pool in threadpool_info()))
        return super().predict(X)


def test_recursive_sliding_window_predicts_on_one_inner_thread():
    """Tasks already fill the processors; more BLAS threads per one-window predict only contend."""
    data = _levels()
    forecaster = _forecaster(
        estimator=_ThreadRecordingRegression(), multistep_prediction_strategy="recursive", multistep_prediction_win=3
    ).fit(data[:40])
    forecaster.set_params(n_jobs=1)
    _ThreadRecordingRegression.seen = []
    forecaster.predict_multi_step_sliding_window(data[40:50])
    assert _ThreadRecordingRegression.seen and set(_ThreadRecordingRegression.seen) == {1}


def test_a_failed_recursive_run_leaves_forecasts_multi_step():
    data = _levels()
    forecaster = _forecaster(
        multistep_prediction_strategy="recursive", multistep_prediction_win=3, features=(0, 1), targets=(0, 1)
    ).fit(data[:40])
    forecaster.set_params(n_jobs=1)
    with pytest.raises(ValueError, match="X has a different number of columns"):
        forecaster.predict_multi_step_sliding_window(data[:20, :2])  # a column short
    assert forecaster.is_recursive_multi_step_sliding is False
    assert forecaster.predict(data[30:40]).shape == (3, 2)


# ---------------------------------------------------------------- refused requests


def test_prediction_errors():
    data = _levels()
    fitted = _forecaster().fit(data[:40])
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0046E", "later")):
        fitted.predict(data, prediction_type="later")
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0047E", "4", "3")):
        fitted.predict(data[:3])
    no_horizon = _forecaster().fit(data[:40]).set_params(pred_win=0)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0046E", "sliding_window")):
        no_horizon.predict(data, prediction_type="sliding_window")
    with pytest.raises(NotFittedError):
        _forecaster().predict(data)


@pytest.mark.parametrize(
    "settings, call, error, match",
    [
        pytest.param(
            dict(features=(0, 1, 2)), "forecast", Exception, _message("TESSANTSLIBS0050E"), id="feature-not-fed-back"
        ),
        pytest.param(dict(pred_win=2), "forecast", Exception, _message("TESSANTSLIBS0049E"), id="two-row-windows"),
        pytest.param(
            dict(pred_win=2), "sliding", Exception, _message("TESSANTSLIBS0049E"), id="two-row-windows-sliding"
        ),
        pytest.param(dict(targets=(1, 0)), "sliding", Exception, _message("TESSANTSLIBS0050E"), id="targets-reordered"),
        pytest.param(
            dict(multistep_prediction_win=0), "forecast", ValueError, "multistep_prediction_win=0", id="no-steps"
        ),
        pytest.param(
            dict(multistep_prediction_win=0), "sliding", ValueError, "multistep_prediction_win=0", id="no-steps-sliding"
        ),
        pytest.param(
            dict(multistep_prediction_win=2.5),
            "forecast",
            TypeError,
            "multistep_prediction_win must be an integer, got 2.5",
            id="fractional-steps",
        ),
        pytest.param(
            dict(multistep_prediction_strategy="Recursive"),
            "sliding",
            Exception,
            _message("TESSANTSLIBS0051E"),
            id="strategy-is-case-sensitive",
        ),
    ],
)
def test_recursive_requests_that_cannot_be_served(settings, call, error, match):
    data = _levels()
    settings = {"multistep_prediction_strategy": "recursive", "multistep_prediction_win": 3, **settings}
    forecaster = _forecaster(**settings).fit(data[:40])
    forecaster.set_params(n_jobs=1)
    with pytest.raises(error, match=match):
        if call == "forecast":
            forecaster.predict(data[30:40])
        else:
            forecaster.predict_multi_step_sliding_window(data[30:45])


@pytest.mark.parametrize("call", ["forecast", "interval"])
def test_direct_forecast_longer_than_its_windows_is_refused(call):
    """Steps beyond pred_win would be read from windows of zero padding, so they are never answered."""
    line = np.arange(60.0)[:, None] + 10.0
    forecaster = _forecaster(
        estimator=_ensemble() if call == "interval" else None,
        features=(0,),
        targets=(0,),
        pred_win=2,
        multistep_prediction_strategy="multioutput",
        multistep_prediction_win=3,
    ).fit(line[:50])
    with pytest.raises(ValueError, match=re.escape("multistep_prediction_win=3 exceeds pred_win=2")):
        forecaster.predict(line[50:57]) if call == "forecast" else forecaster.predict_proba(line[50:57])
    forecaster.set_params(multistep_prediction_win=2)
    if call == "forecast":
        np.testing.assert_allclose(_floats(forecaster.predict(line[50:57])), [[67.0], [68.0]], rtol=1e-9)
    else:
        intervals = forecaster.predict_proba(line[50:57])
        assert intervals.shape == (2, 7 + 2 - LOOKBACK - 2 + 1, 2)  # the last window ends at row 56
        np.testing.assert_allclose(intervals[:, -1].mean(axis=1), [67.0, 68.0], atol=0.5)


def test_recursive_window_must_have_lookback_rows():
    forecaster = _forecaster(lookback_win=5, multistep_prediction_strategy="recursive", multistep_prediction_win=2)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0048E", "5", "4")):
        forecaster.predit_recursive_multi_step(np.zeros((4, 3)))


# ---------------------------------------------------------------- intervals


def _ensemble():
    return EnsembleRegressor(n_leaders_for_ensemble=2, n_estimators_for_pred_interval=4)


@pytest.mark.parametrize(
    "first, targets, settings, rows, shape",
    [
        pytest.param(Flatten, (0,), dict(), 12, (1, 12 - LOOKBACK + 1, 2), id="one-target"),
        pytest.param(Flatten, (0, 1), dict(), 12, (2, 12 - LOOKBACK + 1, 2), id="two-targets"),
        pytest.param(
            LocalizedFlatten,
            (0, 1),
            dict(pred_win=3, multistep_prediction_win=3, multistep_prediction_strategy="multioutput"),
            12,
            (6, 12 - LOOKBACK + 1, 2),
            id="per-column-three-steps",
        ),
        pytest.param(
            LocalizedFlatten,
            (0, 1),
            dict(
                pred_win=3,
                multistep_prediction_win=3,
                multistep_prediction_strategy="multioutput",
                multivariate_column_encoding=True,
            ),
            12,
            (6, 12 - LOOKBACK + 1, 2),
            id="per-column-encoded",
        ),
        pytest.param(
            Flatten,
            (0, 1),
            dict(multistep_prediction_strategy="recursive", multistep_prediction_win=3),
            LOOKBACK,
            (6, 1, 2),
            id="recursive",
        ),
    ],
)
def test_interval_shapes(first, targets, settings, rows, shape):
    data = _levels()
    forecaster = _forecaster(first, _ensemble(), features=targets, targets=targets, **settings).fit(data[:40])
    answer = forecaster.predict_proba(data[40 : 40 + rows])
    assert answer.shape == shape
    assert np.all(answer[..., 0] <= answer[..., 1])


def test_recursive_intervals_follow_the_point_forecast():
    data = _levels()
    forecaster = _forecaster(
        Flatten,
        _ensemble(),
        features=(0,),
        targets=(0,),
        multistep_prediction_win=3,
        multistep_prediction_strategy="recursive",
    ).fit(data[:40])
    window = data[36:40]
    points = _floats(forecaster.predict(window))[:, 0]
    intervals = forecaster.predict_proba(window)
    # each step's interval is that of the one-step forecast after the window moved by the points
    moved = np.vstack([window[2:], [[points[0], 0.0, 0.0], [points[1], 0.0, 0.0]]])
    np.testing.assert_allclose(intervals[2], forecaster._interval(moved, 1)[0])


def test_recursive_interval_accepts_the_history_a_forecast_accepts():
    """Both start from the last look-back window of a longer table."""
    data = _levels()
    forecaster = _forecaster(
        Flatten,
        _ensemble(),
        features=(0,),
        targets=(0,),
        multistep_prediction_win=3,
        multistep_prediction_strategy="recursive",
    ).fit(data[:40])
    history = data[:40]
    assert forecaster.predict(history).shape == (3, 1)
    np.testing.assert_array_equal(forecaster.predict_proba(history), forecaster.predict_proba(history[-LOOKBACK:]))
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0047E", str(LOOKBACK), "3")):
        forecaster.predict_proba(history[:3])
    forecaster.set_params(store_lookback_history=True).fit(history)  # then no new rows are needed either
    assert forecaster.predict().shape == (3, 1)
    np.testing.assert_array_equal(forecaster.predict_proba(None), forecaster.predict_proba(history[-LOOKBACK:]))


@pytest.mark.parametrize(
    "settings",
    [
        pytest.param(dict(), id="direct"),
        pytest.param(dict(multistep_prediction_strategy="recursive", multistep_prediction_win=3), id="recursive"),
    ],
)
def test_intervals_without_rows_follow_the_stored_history(settings):
    data = _levels()
    forecaster = _forecaster(Flatten, _ensemble(), features=(0,), targets=(0,), store_lookback_history=True, **settings)
    forecaster.fit(data[:40])
    np.testing.assert_array_equal(forecaster.predict_proba(None), forecaster.predict_proba(data[40 - LOOKBACK : 40]))
    forecaster.set_params(store_lookback_history=False).fit(data[:40])
    with pytest.raises(ValueError, match="no look-back history is stored"):
        forecaster.predict_proba(None)


def test_interval_errors():
    data = _levels()
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0053E")):
        _forecaster().fit(data[:40]).predict_proba(None)
    single = EnsembleRegressor(
        n_leaders_for_ensemble=1,
        n_estimators_for_pred_interval=1,
        selvaro=AutoRegression(best_estimator_so_far=Ridge()),
    )
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0052E")):
        _forecaster(Flatten, single).fit(data[:40]).predict_proba(data[40:50])


# ---------------------------------------------------------------- scoring


@pytest.mark.parametrize(
    "first, targets, settings",
    [
        pytest.param(Flatten, (0,), dict(data_transformation_scheme="log"), id="log-scheme"),
        pytest.param(
            DifferenceFlatten, (0, 1), dict(data_transformation_scheme="mean_division"), id="differences-and-means"
        ),
        pytest.param(LocalizedFlatten, (0, 1), dict(multivariate_column_encoding=True), id="encoded-columns"),
    ],
)
def test_score_compares_predictions_with_the_data(first, targets, settings):
    t = np.arange(60.0)
    data = np.column_stack([30 + 0.4 * t + 2 * np.sin(t / 2), 20 + 3 * np.cos(t / 3)])
    forecaster = _forecaster(first, Ridge(alpha=10.0), features=targets, targets=targets, **settings).fit(data[:40])
    predictions = _floats(forecaster.predict(data[40:], "sliding_window")[LOOKBACK:])
    truth = data[40 + LOOKBACK :, list(targets)]
    assert forecaster.score(data[40:]) == pytest.approx(-mean_absolute_error(truth, predictions), rel=1e-9)
    weights = np.linspace(1.0, 2.0, len(truth))
    assert forecaster.score(data[40:], sample_weight=weights) == pytest.approx(
        -mean_absolute_error(truth, predictions, sample_weight=weights), rel=1e-9
    )

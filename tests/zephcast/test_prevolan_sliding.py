"""Sliding-window predictions: window positions, fed rows and the untouched fitted models.

The stand-in models forecast the tick they are asked for, so a forecast shows its tick.
"""

import numpy as np
import pytest

NEW_ROWS = [[101.0], [102.0], [103.0], [104.0], [105.0]]


@pytest.mark.parametrize(
    "n, expected, fed",
    [
        pytest.param(5, [[100.0], [101.0], [102.0], [103.0], [104.0]], [100, 101, 102, 103], id="five-rows"),
        pytest.param(1, [[100.0]], [], id="one-row"),
        pytest.param(0, [[100.0]], [], id="no-rows"),
    ],
)
def test_one_step_window_per_row(make_fitted, n, expected, fed):
    f = make_fitted(rows=100)
    X = np.asarray(NEW_ROWS[:n]).reshape(n, 1)
    result = f.predict_sliding_window(X)
    assert result.tolist() == expected
    assert f.model_update_predict[0].ticks[100:] == fed
    assert f.model_update_predict[0].values[100:] == [101.0, 102.0, 103.0, 104.0][: len(fed)]


def test_one_step_windows_with_a_longer_horizon_reach_past_the_rows(make_fitted):
    f = make_fitted(rows=100)
    result = f.predict_sliding_window(NEW_ROWS[:3], prediction_horizon=2)
    assert result.ravel().tolist() == [100.0, 101.0, 101.0, 102.0, 102.0, 103.0]


def test_sliding_window_from_predict_uses_the_constructor_horizon(make_fitted):
    f = make_fitted(rows=100, prediction_horizon=3)
    result = f.predict(NEW_ROWS[:2], prediction_type="sliding_window")
    assert result.ravel().tolist() == [100.0, 101.0, 102.0, 101.0, 102.0, 103.0]


@pytest.mark.parametrize("horizon", [0, -2])
def test_empty_windows_still_feed_the_rows(make_fitted, horizon):
    f = make_fitted(rows=100)
    result = f.predict_sliding_window(NEW_ROWS, prediction_horizon=horizon)
    assert result.shape == (0,) and f.model_update_predict[0].ticks[-1] == 103


@pytest.mark.parametrize(
    "n, h, starts, fed",
    [
        pytest.param(5, 2, [100, 101, 102, 103], [100, 101, 102], id="more-rows-than-horizon"),
        pytest.param(3, 3, [100], [], id="rows-equal-horizon"),
        pytest.param(2, 3, [100], [], id="fewer-rows-than-horizon"),
    ],
)
def test_multi_step_windows_stay_inside_the_rows(make_fitted, n, h, starts, fed):
    f = make_fitted(rows=100, columns=2)
    X = [[v, v + 1000] for v in range(101, 101 + n)]
    result = f.predict_multi_step_sliding_window(X, prediction_horizon=h)
    expected = [[float(s + k)] * 2 for s in starts for k in range(h)]
    assert result.tolist() == expected
    assert [c.ticks[100:] for c in f.model_update_predict] == [fed, fed]
    assert f.predict(X, prediction_horizon=h, prediction_type="sliding_window").tolist() == expected


def test_fitted_models_are_untouched_and_calls_repeat(make_fitted):
    f = make_fitted(rows=100)
    first = f.predict_sliding_window(NEW_ROWS)
    assert f.get_last_updated() == 99 and len(f.model[0].ticks) == 100
    assert f.predict_sliding_window(NEW_ROWS).tolist() == first.tolist()
    assert f.predict(prediction_horizon=1).tolist() == [[100.0]]


@pytest.mark.parametrize(
    "ts_icol_loc, ts_col_loc, X, fed_ticks",
    [
        pytest.param([0], -1, [[200, 1.0], [300, 2.0]], [200], id="forecaster-timestamp-column"),
        pytest.param([0], 1, [[1.0, 200], [2.0, 300]], [200], id="argument-wins"),
        pytest.param(-1, -1, [[1.0], [2.0]], [100], id="numbered-after-history"),
    ],
)
def test_timestamp_column_of_the_windows(make_fitted, ts_icol_loc, ts_col_loc, X, fed_ticks):
    f = make_fitted(rows=100, ts_icol_loc=ts_icol_loc)
    f.predict_sliding_window(X, ts_col_loc=ts_col_loc)
    assert f.model_update_predict[0].ticks[100:] == fed_ticks and f.ts_icol_loc == ts_icol_loc


@pytest.mark.parametrize("X", [None, 3.0])
def test_window_without_rows_dimension_is_refused_before_any_forecast(make_fitted, X):
    f = make_fitted(rows=10)
    with pytest.raises(TypeError, match=f"X={X!r} has no rows"):
        f.predict_sliding_window(X)
    assert f.model[0].asked == [] and f.model_update_predict is None


@pytest.mark.parametrize("horizon", [0, -1])
def test_multi_step_windows_need_a_horizon_of_at_least_one(make_fitted, horizon):
    f = make_fitted(rows=10)
    with pytest.raises(ValueError, match=f"prediction_horizon={horizon} must be >= 1"):
        f.predict_multi_step_sliding_window(NEW_ROWS, prediction_horizon=horizon)
    assert f.model_update_predict is None

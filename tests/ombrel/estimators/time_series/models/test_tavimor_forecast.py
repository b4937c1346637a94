import copy
import re

import numpy as np
import pandas as pd
import pytest
from scipy import stats
from sklearn.exceptions import NotFittedError

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor
from tessan_ts_libs.utils.messages.messages import Messages


def _seasonal(period=12, n=200, seed=0):
    t = np.arange(n)
    noise = np.random.default_rng(seed).normal(scale=0.3, size=n)
    return 5.0 + 0.1 * t + 2.0 * np.sin(2 * np.pi * t / period) + noise


@pytest.fixture
def series():
    return _seasonal()


@pytest.fixture(
    params=[("Linear", "Linear", 12), ("Poly", "Difference", 5), ("Mean", "GeneralizedMean", 3)],
    ids=lambda p: "-".join(map(str, p)),
)
def fitted(request, series):
    trend, residual, lookback = request.param
    return Tavimor(trend, residual, lookback).fit(series[:150])


# --- predict --------------------------------------------------------------------------------


def test_predict_hand_worked_ramp():
    # Mean trend 4.5; the residuals rise by one per step and the regression continues them.
    model = Tavimor("Mean", "Linear", 3).fit(np.arange(1.0, 11.0))
    np.testing.assert_allclose(model.predict(), np.arange(11.0, 23.0), atol=1e-9)
    np.testing.assert_allclose(model.predict(X=np.array([11.0, 12.0]), prediction_win=3), [13, 14, 15], atol=1e-9)


def test_predict_of_a_constant_series_is_that_constant():
    model = Tavimor("Mean", "Linear", 3).fit(np.full(10, 7.0))
    np.testing.assert_array_equal(model.predict(), np.full(12, 7.0))


def test_predict_follows_the_recursion(fitted):
    # Each step adds the trend at the next time to the residual estimate, fed back newest first.
    lookup, expected = list(fitted.predict_lookup), []
    for k in range(1, 7):
        estimate = fitted.residual_model.predict(np.array([lookup]))[0]
        expected.append(estimate + fitted.trend_model.predict(np.array([[149 + k]]))[0])
        lookup = [estimate] + lookup[:-1]
    np.testing.assert_allclose(fitted.predict(prediction_win=6), expected, rtol=1e-12)


@pytest.mark.parametrize("horizon, length", [(None, 12), (3, 3), (0, 0), (-4, 0)])
def test_predict_horizon(fitted, horizon, length):
    result = fitted.predict(prediction_win=horizon)
    assert result.shape == (length,) and result.dtype == np.float64


def test_predict_leaves_the_forecaster_unchanged(fitted):
    lookup = list(fitted.predict_lookup)
    first = fitted.predict()
    fitted.predict(X=np.ones(5))
    np.testing.assert_array_equal(fitted.predict(), first)
    assert fitted.predict_lookup == lookup and len(fitted.X) == 150


def test_predict_with_an_empty_extension_equals_predict_without(fitted):
    np.testing.assert_allclose(fitted.predict(X=np.array([])), fitted.predict(), rtol=1e-12)


def test_predict_with_an_extension_equals_predict_after_appending_it(fitted, series):
    new = series[150:170]
    extended = fitted.predict(X=new, prediction_win=5)
    appended = copy.deepcopy(fitted)
    for value in new:
        appended.update_single_observation([value])
    np.testing.assert_allclose(extended, appended.predict(prediction_win=5), rtol=1e-12)
    assert len(fitted.X) == 150


@pytest.mark.parametrize(
    "convert",
    [
        pytest.param(lambda a: pd.DataFrame({"y": a}, index=a.astype(int) * 3), id="frame"),
        pytest.param(lambda a: pd.Series(a, index=np.arange(len(a)) + 77), id="series"),
        pytest.param(list, id="list"),
    ],
)
def test_every_entry_point_accepts_univariate_containers(fitted, series, convert):
    new = series[150:160]
    np.testing.assert_allclose(fitted.predict(X=convert(new)), fitted.predict(X=new), rtol=1e-12)
    np.testing.assert_allclose(fitted.predict_interval(X=convert(new)), fitted.predict_interval(X=new), rtol=1e-12)
    np.testing.assert_allclose(fitted.predict_sliding_window(convert(new)), fitted.predict_sliding_window(new))
    np.testing.assert_allclose(
        fitted.predict_multi_step_sliding_window(convert(new), 3), fitted.predict_multi_step_sliding_window(new, 3)
    )


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.predict(X=np.zeros((4, 2))),
        lambda m: m.predict_interval(X=pd.DataFrame(np.zeros((4, 2)))),
        lambda m: m.predict_sliding_window(np.zeros((4, 2))),
    ],
)
def test_entry_points_reject_several_columns(fitted, call):
    with pytest.raises(ValueError, match=r"shape \(4, 2\)"):
        call(fitted)


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.predict(),
        lambda m: m.predict_interval(),
        lambda m: m.predict_sliding_window(np.ones(3)),
        lambda m: m.update_single_observation([1.0]),
    ],
)
def test_unfitted_forecaster_refuses_to_predict(call):
    with pytest.raises(NotFittedError):
        call(Tavimor())


def test_non_integer_horizon_is_refused(fitted):
    with pytest.raises(TypeError, match="prediction_win"):
        fitted.predict(prediction_win=2.5)


# --- predict_interval -----------------------------------------------------------------------


@pytest.mark.parametrize("percentile", [0, 90, 95, 99, 99.9])
def test_interval_is_centred_on_the_forecast(fitted, series, percentile):
    for X in (None, series[150:155]):
        bounds = fitted.predict_interval(X=X, prediction_win=7, percentile=percentile)
        forecast = fitted.predict(X=X, prediction_win=7)
        z = stats.norm.ppf(0.5 + percentile / 200)
        assert bounds.shape == (7, 2)
        np.testing.assert_allclose(bounds.mean(axis=1), forecast, rtol=1e-12)
        np.testing.assert_allclose(
            bounds[:, 1] - bounds[:, 0], 2 * z * (fitted.res_res_stdev + fitted.trend_res_stdev), rtol=1e-9, atol=1e-12
        )


@pytest.mark.parametrize(
    "percentile, error, message",
    [
        pytest.param(150, ValueError, "percentile=150 must be between 0 and 100", id="above-100"),
        pytest.param(-5, ValueError, "percentile=-5 must be between 0 and 100", id="negative"),
        pytest.param(float("nan"), ValueError, "percentile=nan must be between 0 and 100", id="nan"),
        pytest.param("95", TypeError, "percentile must be a number, got '95'", id="text"),
    ],
)
def test_interval_refuses_percentiles_outside_0_to_100(fitted, percentile, error, message):
    with pytest.raises(error, match=re.escape(message)):
        fitted.predict_interval(percentile=percentile)


def test_interval_defaults_and_empty_horizon(fitted):
    bounds = fitted.predict_interval()
    assert bounds.shape == (12, 2) and np.all(bounds[:, 0] <= bounds[:, 1])
    assert fitted.predict_interval(prediction_win=0).shape == (0,)


def test_interval_of_the_constant_series_hand_worked():
    model = Tavimor("Mean", "Linear", 3).fit(np.full(10, 7.0))
    assert model.res_res_stdev == 0.0
    assert model.trend_res_stdev == pytest.approx(np.sqrt(7.8125))
    np.testing.assert_allclose(model.predict_interval(), np.tile([1.5217, 12.4783], (12, 1)), atol=1e-4)


# --- sliding windows ------------------------------------------------------------------------


def _brute_sliding(model, new, horizon):
    """Row j: what predict forecasts from the first j new observations; NaN if its window has a gap."""
    history = model.X["Singal"].to_numpy()
    width, rows = len(model.X_col), []
    for j in range(len(new) - horizon + 1):
        window = np.concatenate([history, new[:j]])[-width:]
        if np.isnan(window).any():
            rows.append(np.full(horizon, np.nan))
        else:
            rows.append(model.predict(X=new[:j] if j else None, prediction_win=horizon))
    return np.array(rows).reshape(-1, horizon)


@pytest.mark.parametrize("horizon", [1, 3, 12])
def test_sliding_window_matches_predict_at_every_position(fitted, series, horizon):
    new = series[150:]
    expected = _brute_sliding(fitted, new, horizon)
    got = fitted.predict_multi_step_sliding_window(new, horizon)
    if horizon == 1:
        np.testing.assert_allclose(fitted.predict_sliding_window(new), expected[:, 0], rtol=1e-12, atol=1e-9)
        assert got.shape == (50,)
        got = got.reshape(-1, 1)
    np.testing.assert_allclose(got, expected, rtol=1e-12, atol=1e-9)


@pytest.mark.parametrize(
    "m, horizon, shape",
    [
        (10, 3, (8, 3)),
        (10, 10, (1, 10)),
        (10, 11, (0, 11)),
        (0, 1, (0,)),
        (0, 4, (0, 4)),
    ],
)
def test_sliding_window_shapes(fitted, series, m, horizon, shape):
    assert fitted.predict_multi_step_sliding_window(series[150 : 150 + m], horizon).shape == shape


def test_multi_step_first_column_is_the_one_step_forecast(fitted, series):
    new = series[150:160]
    multi = fitted.predict_multi_step_sliding_window(new, 3)
    np.testing.assert_allclose(multi[:, 0], fitted.predict_sliding_window(new)[:8], rtol=1e-12)


def test_sliding_window_leaves_the_forecaster_unchanged(fitted, series):
    first = fitted.predict_sliding_window(series[150:])
    np.testing.assert_array_equal(fitted.predict_sliding_window(series[150:]), first)
    assert len(fitted.X) == 150


@pytest.mark.parametrize("gaps", [[0], [4], [4, 5, 20], [49]])
@pytest.mark.parametrize("horizon", [1, 4])
def test_sliding_window_stays_aligned_around_missing_values(fitted, series, gaps, horizon):
    new = series[150:].copy()
    new[gaps] = np.nan
    got = fitted.predict_multi_step_sliding_window(new, horizon).reshape(-1, horizon)
    expected = _brute_sliding(fitted, new, horizon)
    assert got.shape == (50 - horizon + 1, horizon)
    np.testing.assert_allclose(got, expected, rtol=1e-12, atol=1e-9)


def test_a_gap_silences_exactly_the_forecasts_that_read_it(fitted, series):
    new = series[150:].copy()
    new[10] = np.nan
    width = len(fitted.X_col)
    got = fitted.predict_sliding_window(new)
    # the forecast of observation j reads observations j - width .. j - 1
    silenced = np.zeros(50, dtype=bool)
    silenced[11 : 11 + width] = True
    np.testing.assert_array_equal(np.isnan(got), silenced)


@pytest.mark.parametrize("horizon, error", [(0, ValueError), (-1, ValueError), (1.5, TypeError)])
def test_multi_step_rejects_bad_horizon(fitted, series, horizon, error):
    with pytest.raises(error, match="pred_horizon"):
        fitted.predict_multi_step_sliding_window(series[150:], horizon)


def test_multi_step_has_no_default_horizon(fitted, series):
    with pytest.raises(TypeError):
        fitted.predict_multi_step_sliding_window(series[150:])


# --- update_single_observation --------------------------------------------------------------


@pytest.mark.parametrize(
    "bad, message_id",
    [
        pytest.param(np.array([[1.0], [2.0]]), "TESSANTSLIBS0041E", id="two-rows"),
        pytest.param(np.array([1.0, 2.0]), "TESSANTSLIBS0041E", id="two-values"),
        pytest.param(np.array([[1.0, 2.0]]), "TESSANTSLIBS0040E", id="two-columns"),
        pytest.param(pd.DataFrame({"a": [1.0], "b": [2.0]}), "TESSANTSLIBS0040E", id="frame-two-columns"),
    ],
)
def test_single_update_refuses_and_leaves_state(fitted, bad, message_id):
    state = (len(fitted.X), fitted.maxT, list(fitted.predict_lookup))
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id=message_id))) as info:
        fitted.update_single_observation(bad)
    assert type(info.value) is Exception
    assert (len(fitted.X), fitted.maxT, list(fitted.predict_lookup)) == state


@pytest.mark.parametrize("bare", [5.0, np.float64(5.0), np.array(5.0)])
def test_single_update_refuses_a_bare_number(fitted, bare):
    state = (len(fitted.X), fitted.maxT, list(fitted.predict_lookup))
    with pytest.raises(ValueError, match="one row or a one-element list"):
        fitted.update_single_observation(bare)
    assert (len(fitted.X), fitted.maxT, list(fitted.predict_lookup)) == state


@pytest.mark.parametrize(
    "wrap",
    [
        pytest.param(lambda v: np.array([[v]]), id="one-by-one"),
        pytest.param(lambda v: [v], id="list"),
        pytest.param(lambda v: pd.DataFrame({"y": [v]}, index=[99]), id="frame"),
    ],
)
def test_single_update_continues_after_the_observation(fitted, series, wrap):
    v, later = series[150], series[151:170]
    forecast_before = fitted.predict(X=np.array([v]))
    interval_before = fitted.predict_interval(X=np.array([v]))
    sliding_before = fitted.predict_sliding_window(series[150:170])
    fitted.update_single_observation(wrap(v))
    assert len(fitted.X) == 151 and fitted.X["Singal"].iloc[-1] == v
    assert fitted.X.index.tolist() == list(range(151)) and fitted.maxT == 150
    assert fitted.predict_lookup[0] == pytest.approx(v - fitted.trend_model.predict(np.array([[150]]))[0])
    np.testing.assert_allclose(fitted.predict(), forecast_before, rtol=1e-12)
    np.testing.assert_allclose(fitted.predict_interval(), interval_before, rtol=1e-12)
    np.testing.assert_allclose(fitted.predict_sliding_window(later), sliding_before[1:], rtol=1e-12)


def test_two_single_updates_move_the_window_twice(fitted):
    lookup = list(fitted.predict_lookup)
    fitted.update_single_observation([3.0])
    fitted.update_single_observation([-2.0])
    trend = fitted.trend_model.predict(np.array([[150], [151]]))
    assert fitted.maxT == 151
    np.testing.assert_allclose(fitted.predict_lookup[:2], [-2.0 - trend[1], 3.0 - trend[0]])
    assert fitted.predict_lookup[2:] == lookup[: len(lookup) - 2]


@pytest.mark.parametrize(
    "seed, n, lookback, level",
    [
        (1, 200, 4, 0.0),
        (3, 50, 2, 0.0),
        (7, 200, 3, 0.0),
        (5, 120, 12, 1e4),
    ],
)
def test_generalized_mean_forecasts_equal_linear_ones(seed, n, lookback, level):
    # The row mean adds no direction the lags do not span, so both regressions fit the same
    # function; a "Mean" trend leaves the series level in the residuals, the hardest case.
    series = _seasonal(n=n, seed=seed) + level
    linear = Tavimor("Mean", "Linear", lookback).fit(series[:-20])
    mean = Tavimor("Mean", "GeneralizedMean", lookback).fit(series[:-20])
    np.testing.assert_allclose(mean.predict(), linear.predict(), rtol=0, atol=1e-8)
    np.testing.assert_allclose(mean.predict_interval(), linear.predict_interval(), rtol=0, atol=1e-8)
    np.testing.assert_allclose(
        mean.predict_multi_step_sliding_window(series[-20:], 3),
        linear.predict_multi_step_sliding_window(series[-20:], 3),
        rtol=0,
        atol=1e-8,
    )


@pytest.mark.parametrize("level", [1e9, -1e9])
@pytest.mark.parametrize("trend", ["Linear", "Poly", "Mean"])
@pytest.mark.parametrize("residual", ["Linear", "Difference", "GeneralizedMean"])
def test_forecasts_move_with_the_level_of_the_series(trend, residual, level):
    # every model is fitted by least squares with an intercept: a level only moves the forecasts
    series = _seasonal(n=120)
    base = Tavimor(trend, residual, lookback_win=12, prediction_win=6).fit(series).predict()
    moved = Tavimor(trend, residual, lookback_win=12, prediction_win=6).fit(series + level).predict()
    # the shifted series itself carries the rounding of the level, about 1e-7
    np.testing.assert_allclose(moved - level, base, atol=1e-14 * abs(level))


@pytest.mark.parametrize(
    "lookback, scale",
    [(12, 1e-150), (12, 1e-300), (12, 1e150), (12, 1e300), ("auto", 1e-150), ("auto", 1e-300), ("auto", 1e300)],
)
@pytest.mark.parametrize("trend, residual", [("Linear", "Linear"), ("Poly", "Difference")])
@pytest.mark.parametrize(
    "series, rel",
    [
        pytest.param(_seasonal(n=120), 1e-12, id="seasonal"),
        # every residual vanishes: the guard's value, 1e-10 of the series' unit, joins the
        # forecast, and that unit is a power of two, not the scale itself
        pytest.param(np.full(60, 3.0), 1e-9, id="constant"),
    ],
)
def test_forecasts_and_intervals_scale_with_the_series(series, rel, trend, residual, lookback, scale):
    base = Tavimor(trend, residual, lookback_win=lookback, prediction_win=6).fit(series)
    scaled = Tavimor(trend, residual, lookback_win=lookback, prediction_win=6).fit(series * scale)
    assert scaled.i_lookback_win == base.i_lookback_win
    np.testing.assert_allclose(scaled.predict() / scale, base.predict(), rtol=rel)
    np.testing.assert_allclose(scaled.predict_interval() / scale, base.predict_interval(), rtol=rel)

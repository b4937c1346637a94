import copy
import re
import tracemalloc

import numpy as np
import pandas as pd
import pytest
from sklearn.base import clone
from sklearn.linear_model import LinearRegression

from tessan_ts_libs.ombrel.estimators.time_series.models.base import OMBRELTimeSeriesForecaster
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import (
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
    MeanEstimator,
    PolyEstimator,
    Tavimor,
    TrendEstimator,
)
from tessan_ts_libs.utils.messages.messages import Messages


def _seasonal(period=12, n=240, seed=0):
    t = np.arange(n)
    noise = np.random.default_rng(seed).normal(scale=0.3, size=n)
    return 5.0 + 0.1 * t + 2.0 * np.sin(2 * np.pi * t / period) + noise


def _lag_table(residuals, width):
    """Rows [r(j), r(j-1), ..., r(j-width+1)] with target r(j+1), by a plain loop."""
    rows, targets = [], []
    for j in range(width - 1, len(residuals) - 1):
        rows.append([residuals[j - lag] for lag in range(width)])
        targets.append(residuals[j + 1])
    return np.array(rows), np.array(targets)


def test_defaults_and_parameters():
    model = Tavimor()
    assert isinstance(model, OMBRELTimeSeriesForecaster)
    assert model.get_params() == {"trend": "Linear", "residual": "Linear", "lookback_win": "auto", "prediction_win": 12}
    assert model.i_lookback_win == "auto"
    assert isinstance(model.trend_model, TrendEstimator)
    assert type(model.trend_model.base_model) is LinearRegression
    assert type(model.residual_model) is LinearRegression


@pytest.mark.parametrize(
    "trend, residual, trend_cls, residual_cls",
    [
        ("Poly", "Difference", PolyEstimator, GeneralizedDifferenceRegressor),
        ("Mean", "GeneralizedMean", MeanEstimator, GeneralizedMeanRegressor),
    ],
)
def test_constructor_builds_the_named_models(trend, residual, trend_cls, residual_cls):
    model = Tavimor(trend, residual, 4)
    assert type(model.trend_model) is trend_cls and type(model.residual_model) is residual_cls
    assert model.i_lookback_win == 4


@pytest.mark.parametrize(
    "kwargs, message_id",
    [
        pytest.param({"trend": "linear"}, "TESSANTSLIBS0038E", id="trend-lower-case"),
        pytest.param({"trend": None}, "TESSANTSLIBS0038E", id="trend-none"),
        pytest.param({"residual": "Mean"}, "TESSANTSLIBS0039E", id="residual-unknown"),
    ],
)
def test_constructor_rejects_unknown_models(kwargs, message_id):
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id=message_id))) as info:
        Tavimor(**kwargs)
    assert type(info.value) is Exception


def test_fit_hand_worked_mean_trend():
    model = Tavimor("Mean", "Linear", 3)
    assert model.fit(np.arange(1.0, 11.0)) is model
    assert model.trend_res_stdev == pytest.approx(np.sqrt(92.5 / 8), rel=1e-12)
    assert model.X_col == ["Trend_Res", "Trend_Res_1", "Trend_Res_2"]
    assert model.predict_lookup == [5.5, 4.5, 3.5]
    assert (model.maxT, model.minT, model.deltaT, model.data_shape) == (9, 0, 1, (10, 1))
    assert list(model.X.columns) == ["Singal"]
    assert model.X.index.tolist() == list(range(10))
    np.testing.assert_array_equal(model.X["Singal"], np.arange(1.0, 11.0))


@pytest.mark.parametrize("residual", ["Linear", "Difference", "GeneralizedMean"])
def test_fit_matches_least_squares(residual):
    series = _seasonal()
    model = Tavimor("Linear", residual, 12).fit(series)
    t = np.arange(len(series))
    slope, intercept = np.polyfit(t, series, 1)
    residuals = series - (slope * t + intercept)
    rows, targets = _lag_table(residuals, 12)
    if residual == "Difference":
        design, target, offset = rows[:, :-1] - rows[:, 1:], targets - rows[:, 0], rows[:, 0]
    elif residual == "GeneralizedMean":
        design, target, offset = np.column_stack([rows, rows.mean(axis=1)]), targets, 0.0
    else:
        design, target, offset = rows, targets, 0.0
    design = np.column_stack([design, np.ones(len(design))])
    coef = np.linalg.lstsq(design, target, rcond=None)[0]
    fitted = design @ coef + offset
    np.testing.assert_allclose(model.predict_lookup, residuals[::-1][:12], atol=1e-9)
    assert model.trend_res_stdev == pytest.approx(np.sqrt(np.sum(residuals**2) / (len(series) - 2)), rel=1e-9)
    assert model.res_res_stdev == pytest.approx(np.sqrt(np.sum((targets - fitted) ** 2) / (len(targets) - 2)), rel=1e-7)


@pytest.fixture
def residual_training(monkeypatch):
    """Records the tables that linear regressions are fitted on; the last one is the residual fit."""
    seen = []
    original = LinearRegression.fit

    def spy(self, X, y, *args, **kwargs):
        seen.append((np.array(X, dtype=float), np.array(y, dtype=float)))
        return original(self, X, y, *args, **kwargs)

    monkeypatch.setattr(LinearRegression, "fit", spy)
    return seen


@pytest.mark.parametrize(
    "trend, series",
    [
        pytest.param("Mean", np.full(10, 4.5), id="exact-zero-residuals"),
        # a straight line leaves residuals of rounding size, not exactly zero
        pytest.param("Linear", 0.3 + 0.7 * np.arange(30), id="negligible-residuals"),
    ],
)
def test_vanishing_residuals_are_guarded_to_a_tiny_value(residual_training, trend, series):
    model = Tavimor(trend, "Linear", 3).fit(series)
    features, target = residual_training[-1]
    np.testing.assert_array_equal(features, 1e-10)
    np.testing.assert_array_equal(target, 1e-10)
    assert features.shape == (len(series) - 3, 3)
    assert model.trend_res_stdev == pytest.approx(0.0, abs=1e-12)


def test_guard_leaves_ordinary_residuals_alone(residual_training):
    Tavimor("Mean", "Linear", 3).fit(np.arange(1.0, 11.0))
    features, target = residual_training[-1]
    np.testing.assert_array_equal(features[0], [-1.5, -2.5, -3.5])
    np.testing.assert_array_equal(target, np.arange(-0.5, 6.0))


def test_auto_lookback_takes_the_detected_period():
    model = Tavimor().fit(_seasonal(period=12))
    assert model.lookback_win == "auto" and model.i_lookback_win == 12
    assert len(model.X_col) == 12 and len(model.predict_lookup) == 12


def test_auto_lookback_falls_back_to_five():
    model = Tavimor(trend="Mean").fit(np.arange(40.0))
    assert model.lookback_win == "auto" and model.i_lookback_win == 5
    assert model.X_col == ["Trend_Res"] + [f"Trend_Res_{i}" for i in range(1, 5)]
    assert len(model.predict_lookup) == 5


@pytest.mark.parametrize("lookback", [1, 0, -2])
def test_lookback_of_one_or_less_uses_one_residual(lookback):
    series = _seasonal(n=60)
    model = Tavimor(lookback_win=lookback).fit(series)
    assert model.X_col == ["Trend_Res"] and model.i_lookback_win == lookback
    assert model.residual_model.n_features_in_ == 1
    assert len(model.predict_lookup) == 1
    np.testing.assert_allclose(model.predict(X=series[:0]), model.predict())


def test_difference_residual_needs_two_lags():
    with pytest.raises(ValueError, match="Found array with 0 feature"):
        Tavimor(residual="Difference", lookback_win=1).fit(_seasonal(n=60))


@pytest.mark.parametrize(
    "lookback, n, message",
    [
        (1, 3, "history of 3 values is too short.*needs at least 3 rows"),
        ("auto", 1, "history of 1 values is too short.*needs at least 3 rows"),
        ("auto", 2, "history of 2 values is too short.*needs at least 3 rows"),
        (2, 4, "table has 2 rows but needs at least 3"),
        (3, 5, "table has 2 rows but needs at least 3"),
        (5, 7, "table has 2 rows but needs at least 3"),
        ("auto", 7, "look-back 5 needs at least 8 values"),
    ],
)
def test_too_short_history_is_refused(lookback, n, message):
    with pytest.raises(ValueError, match=message):
        Tavimor(trend="Mean", lookback_win=lookback).fit(np.sin(np.arange(float(n))))


@pytest.mark.parametrize("lookback", [198, 10**5])
def test_look_back_longer_than_the_history_is_refused_before_allocating(lookback):
    # The residual table grows with the look-back: a long one must fail before it is built.
    series = _seasonal(n=200)
    tracemalloc.start()
    try:
        with pytest.raises(ValueError, match=f"look-back {lookback} needs at least {lookback + 3} values"):
            Tavimor(lookback_win=lookback).fit(series)
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    assert peak < 1_000_000


@pytest.mark.parametrize(
    "refit, message",
    [
        pytest.param(
            lambda model, series: model.set_params(lookback_win=10**5).fit(series),
            "needs at least 100003 values",
            id="look-back",
        ),
        pytest.param(
            lambda model, series: model.fit(np.where(np.arange(len(series)) % 2, np.nan, series)),
            "contains NaN",
            id="gaps",
        ),
    ],
)
def test_failed_refit_leaves_the_fitted_state_intact(refit, message):
    series = _seasonal(n=120)
    model = Tavimor("Linear", "Difference", 4).fit(series[:100])
    state = {
        name: copy.deepcopy(getattr(model, name))
        for name in ("X", "X_col", "predict_lookup", "i_lookback_win", "maxT", "data_shape")
    }
    forecast = model.predict()
    with pytest.raises(ValueError, match=message):
        refit(model, series)
    for name, value in state.items():
        if isinstance(value, pd.DataFrame):
            pd.testing.assert_frame_equal(getattr(model, name), value)
        else:
            assert getattr(model, name) == value, name
    np.testing.assert_array_equal(model.predict(), forecast)
    model.update_single_observation([series[100]])
    reference = Tavimor("Linear", "Difference", 4).fit(series[:100])
    np.testing.assert_allclose(model.predict(), reference.predict(X=series[100:101]), rtol=1e-12)


def test_missing_values_leave_rows_out_of_the_training_table():
    series = np.arange(1.0, 31.0) % 4
    gappy = series.copy()
    gappy[10] = np.nan
    model = Tavimor("Mean", "Linear", 3).fit(gappy)
    residuals = gappy - 14.5
    rows, targets = _lag_table(residuals, 3)
    keep = ~np.isnan(np.column_stack([rows, targets])).any(axis=1)
    expected = LinearRegression().fit(rows[keep], targets[keep])
    np.testing.assert_allclose(model.residual_model.coef_, expected.coef_, atol=1e-9)
    observed = residuals[~np.isnan(residuals)]
    assert model.trend_res_stdev == pytest.approx(np.sqrt(np.sum(observed**2) / (len(observed) - 2)))


@pytest.mark.parametrize(
    "convert",
    [
        pytest.param(lambda a: pd.DataFrame({"value": a}, index=np.arange(len(a)) + 500), id="frame"),
        pytest.param(lambda a: pd.Series(a, index=np.arange(len(a)) + 500), id="series"),
        pytest.param(lambda a: a.reshape(-1, 1), id="column"),
        pytest.param(list, id="list"),
    ],
)
def test_fit_accepts_univariate_containers(convert):
    series = np.round(_seasonal(n=120) * 100) / 100
    expected = Tavimor(lookback_win=6).fit(series).predict()
    model = Tavimor(lookback_win=6).fit(convert(series))
    np.testing.assert_allclose(model.predict(), expected, rtol=1e-12)
    assert model.X.index.tolist() == list(range(120))


@pytest.mark.parametrize("bad", [np.zeros((20, 2)), pd.DataFrame(np.zeros((20, 2)))])
def test_fit_rejects_several_columns(bad):
    with pytest.raises(ValueError, match=r"shape \(20, 2\)"):
        Tavimor(lookback_win=3).fit(bad)


def test_fit_rejects_non_integer_lookback():
    with pytest.raises(TypeError, match="lookback_win"):
        Tavimor(lookback_win=2.5).fit(_seasonal(n=60))


def test_set_params_takes_effect_at_the_next_fit():
    model = Tavimor().fit(_seasonal(period=12))
    assert model.i_lookback_win == 12
    model.set_params(trend="Poly", residual="Difference")
    model.fit(_seasonal(period=7, seed=1))
    assert type(model.trend_model) is PolyEstimator
    assert type(model.residual_model) is GeneralizedDifferenceRegressor
    assert model.i_lookback_win == 7  # "auto" is detected on the data being fitted
    model.set_params(lookback_win=4).fit(_seasonal(period=7, seed=1))
    assert model.i_lookback_win == 4 and len(model.X_col) == 4
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0038E"))):
        model.set_params(trend="Cubic").fit(_seasonal())


def test_forecasters_never_share_models():
    first = Tavimor(residual="Difference", lookback_win=6).fit(_seasonal(seed=1))
    second = clone(first)
    assert second.trend_model is not first.trend_model
    assert second.residual_model is not first.residual_model
    before = first.predict()
    coef = first.residual_model.model.coef_.copy()
    second.fit(_seasonal(period=7, seed=2) * 3)
    np.testing.assert_array_equal(first.predict(), before)
    assert not np.allclose(second.residual_model.model.coef_, coef)

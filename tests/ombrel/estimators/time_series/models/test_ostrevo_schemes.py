import re

import numpy as np
import pytest
from sklearn.linear_model import LinearRegression

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.time_series.models import _schemes
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import OMBRELTimeSeriesEstimator
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import Flatten
from tessan_ts_libs.utils.messages.messages import Messages
from tests._numeric import assert_equal_within_ulps


def _forecaster(scheme, feature_columns=(0, 1, 2), target_columns=(2, 0), lookback_win=3, estimator=None, **settings):
    steps = [
        ("Flatten", Flatten(list(feature_columns), list(target_columns), lookback_win=lookback_win)),
        ("lr", estimator or LinearRegression()),
    ]
    return OMBRELTimeSeriesEstimator(
        steps,
        list(feature_columns),
        list(target_columns),
        lookback_win=lookback_win,
        data_transformation_scheme=scheme,
        **settings,
    )


@pytest.mark.parametrize(
    "function, x, expected",
    [
        pytest.param(
            _schemes._get_log_transform,
            [0.0, 1.0, -1.0, -1e6],
            [0.0, 0.6931471805599453, -0.6931471805599453, -13.815511557963774],
            id="signed-log",
        ),
        pytest.param(
            _schemes._get_inv_log_transform,
            [0.0, 0.6931471805599453, -0.6931471805599453],
            [0.0, 1.0, -1.0],
            id="inverse-log",
        ),
        pytest.param(_schemes.reci_fun, [0.0, 1.0, -1.0], [1.0, 0.5, np.inf], id="reciprocal"),
        pytest.param(
            _schemes.fisher_fun,
            [0.5, 1.0, 7.0, -3.0],
            [0.5493061443340548, 9.556913957243776, 9.556913957243776, -9.556913957243776],
            id="fisher",
        ),
        pytest.param(_schemes.sqrt_fun, [-4.0, 9.0], [np.nan, 3.0], id="sqrt"),
        pytest.param(_schemes.anscombe_fun, [0.0], [2.0 * np.sqrt(0.375)], id="anscombe"),
    ],
)
def test_element_functions(function, x, expected):
    assert_equal_within_ulps(function(np.array(x)), expected)


def test_signed_log_round_trip_and_symmetry():
    x = np.array([-1e6, -3.5, -1e-9, 0.0, 2e-12, 0.25, 7.0, 1e8])
    forward = _schemes._get_log_transform(x)
    np.testing.assert_array_equal(forward, -_schemes._get_log_transform(-x))
    np.testing.assert_allclose(_schemes._get_inv_log_transform(forward), x, rtol=1e-14)


@pytest.mark.parametrize(
    "operation, column, stored_mean, expected",
    [
        pytest.param("division", [0.0, 0.0], 1.0, [0.0, 0.0], id="zero-mean-divides-by-one"),
        pytest.param("division", [-1.0, -3.0], -2.0, [0.5, 1.5], id="negative-mean-flips-sign"),
        pytest.param("substraction", [-1.0, 1.0], 0.0, [-1.0, 1.0], id="zero-mean-subtracts-nothing"),
        pytest.param("substraction", [1.0, np.nan], np.nan, [np.nan, np.nan], id="nan-spreads"),
    ],
)
def test_mean_transform_scales_selected_columns_only(operation, column, stored_mean, expected):
    x = np.array([[5.0, column[0]], [7.0, column[1]]])
    out, means = _schemes._mean_transform([1], x, operation)
    assert out is x
    np.testing.assert_array_equal(means, [stored_mean])
    np.testing.assert_array_equal(x, [[5.0, expected[0]], [7.0, expected[1]]])


def test_inv_mean_transform_reads_runs_of_target_values():
    y = np.arange(24.0).reshape(4, 6)
    out = _schemes.inv_mean_transform(y, 2, np.array([10.0, 3.0, 100.0]), [2, 1], "division")
    expected = (y.reshape(-1, 2) * [100.0, 3.0]).reshape(4, 6)
    np.testing.assert_array_equal(out, expected)
    np.testing.assert_array_equal(
        _schemes.inv_mean_transform(y[:, :1], 1, np.array([2.0]), [0], "substraction"), y[:, :1] + 2.0
    )


@pytest.fixture
def unit_table():
    """Three columns strictly inside (0, 1), so that every scheme is defined on them."""
    rng = np.random.default_rng(3)
    return rng.uniform(0.05, 0.95, size=(30, 3))


@pytest.mark.parametrize("scheme", _schemes.SCHEMES)
def test_every_scheme_round_trips_the_targets(scheme, unit_table):
    forecaster = _forecaster(scheme)
    before = unit_table.copy()
    transformed = forecaster._input_data_transformation(unit_table, fitting=True)
    np.testing.assert_array_equal(unit_table, before)
    assert not np.allclose(transformed, unit_table)
    # target columns 2 then 0: each must come back with its own column's statistics
    back = forecaster._output_data_transformation(transformed[:, [2, 0]])
    np.testing.assert_allclose(back, unit_table[:, [2, 0]], rtol=1e-12)


def test_mean_schemes_reuse_the_training_means(unit_table):
    forecaster = _forecaster("mean_division")
    forecaster._input_data_transformation(unit_table, fitting=True)
    other = np.zeros((4, 3)) + [1.0, 2.0, 3.0]
    np.testing.assert_allclose(forecaster._input_data_transformation(other), other / unit_table.mean(axis=0))


@pytest.mark.parametrize("scheme", ["mean_division", "mean_substraction"])
def test_mean_scheme_forecast_matches_the_unscaled_forecast_of_a_linear_model(scheme):
    # A linear model is indifferent to per-column scaling; means taken from the zero-filled
    # forecast rows instead of the training rows would shift every forecast.
    t = np.arange(80.0)
    table = np.column_stack([50 + 3 * np.sin(t / 4), 20 + 0.5 * t, 8 + np.cos(t / 5)])
    plain = _forecaster(
        None,
        multistep_prediction_strategy="recursive",
        multistep_prediction_win=3,
        feature_columns=(0, 1, 2),
        target_columns=(0, 1, 2),
    ).fit(table[:70])
    scaled = _forecaster(
        scheme,
        multistep_prediction_strategy="recursive",
        multistep_prediction_win=3,
        feature_columns=(0, 1, 2),
        target_columns=(0, 1, 2),
    ).fit(table[:70])
    np.testing.assert_allclose(
        np.asarray(scaled.predict(table[60:70]), dtype=float),
        np.asarray(plain.predict(table[60:70]), dtype=float),
        rtol=1e-9,
    )
    np.testing.assert_allclose(
        np.asarray(scaled.predict(table[40:60], "sliding_window")[3:], dtype=float),
        np.asarray(plain.predict(table[40:60], "sliding_window")[3:], dtype=float),
        rtol=1e-9,
    )


@pytest.mark.parametrize(
    "table, resolved",
    [
        pytest.param([[1.0, 2.0, 3.0, 4.0], [2.0, 3.0, 4.0, 5.0]], "log", id="all-positive"),
        pytest.param([[1.0, 2.0, 3.0, 0.0], [2.0, 3.0, 4.0, 5.0]], None, id="zero-outside-the-selected-columns"),
    ],
)
def test_auto_resolves_from_every_column(table, resolved):
    forecaster = _forecaster("auto")
    forecaster._input_data_transformation(np.array(table), fitting=True)
    assert forecaster.data_transformation_scheme == resolved


def test_unknown_scheme_is_refused(unit_table):
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0042E"))):
        _forecaster("cube").fit(unit_table)


# sqrt and anscombe are not defined on negative values, so they are tried on a positive table only
@pytest.mark.parametrize(
    "scheme, sign",
    [(scheme, 1.0) for scheme in _schemes.SCHEMES]
    + [(scheme, -1.0) for scheme in _schemes.SCHEMES if scheme not in ("sqrt", "anscombe")],
)
def test_interval_bounds_stay_in_order_through_every_scheme(scheme, sign, unit_table):
    """A decreasing inverse (a reciprocal, a division by a negative mean) must not swap the bounds."""
    table = sign * unit_table[:, :1]
    ensemble = EnsembleRegressor(n_leaders_for_ensemble=2, n_estimators_for_pred_interval=5)
    forecaster = _forecaster(scheme, feature_columns=(0,), target_columns=(0,), estimator=ensemble)
    intervals = forecaster.fit(table[:24]).predict_proba(table[20:])
    assert intervals.shape == (1, 10 - 3 + 1, 2)
    assert np.all(intervals[..., 0] <= intervals[..., 1])
    assert np.any(intervals[..., 0] < intervals[..., 1])

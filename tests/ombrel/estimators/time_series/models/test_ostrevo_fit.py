import re
from unittest import mock

import numpy as np
import pandas as pd
import pytest
from sklearn.base import clone
from sklearn.exceptions import NotFittedError
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.time_series.models import _auto_ensemblers
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import (
    DifferenceFlattenAutoEnsembler,
    FlattenAutoEnsembler,
    LocalizedFlattenAutoEnsembler,
    OMBRELTimeSeriesEstimator,
)
from tessan_ts_libs.ombrel.joint_optimizers.auto._leaders import leaders
from tessan_ts_libs.ombrel.joint_optimizers.cv.scindel import TimeSeriesTrainTestSplit
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import Flatten
from tessan_ts_libs.utils.messages.messages import Messages

PRESETS = [FlattenAutoEnsembler, DifferenceFlattenAutoEnsembler, LocalizedFlattenAutoEnsembler]
SMALL_ENSEMBLE = dict(n_leaders_for_ensemble=2, n_estimators_for_pred_interval=3)


def _message(message_id, *values):
    return re.escape(Messages.get_message(*values, message_id=message_id))


def _steps(lookback_win=3, columns=(0, 1)):
    return [("Flatten", Flatten(list(columns), list(columns), lookback_win=lookback_win)), ("lr", LinearRegression())]


@pytest.fixture
def table():
    t = np.arange(40.0)
    return np.column_stack([1.0 + 0.5 * t, np.sin(t / 3.0)])


# ---------------------------------------------------------------- construction and parameters


def test_defaults_and_shared_scorer():
    first = OMBRELTimeSeriesEstimator(_steps(), [0], [0])
    second = OMBRELTimeSeriesEstimator(
        _steps(), [0], [0], data_transformation_scheme="log", estimator=Ridge(), unused_keyword=1
    )
    assert (first.lookback_win, first.pred_win, first.time_column, first.multistep_prediction_win) == (5, 1, -1, 1)
    assert first.estimator is None and first.transformer_steps is None and first.cv is None
    assert (first.algorithm, second.algorithm) == ("_None", "_log")
    assert first.scoring is second.scoring
    assert isinstance(second.estimator, Ridge) and not hasattr(second, "unused_keyword")
    assert list(first.named_steps) == ["Flatten", "lr"]


@pytest.mark.parametrize(
    "make",
    [
        pytest.param(lambda: OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3), id="windowed"),
        *[
            pytest.param(lambda cls=cls: cls([0, 1], [0, 1], 3, 1, **SMALL_ENSEMBLE), id=cls.__name__)
            for cls in PRESETS
        ],
    ],
)
def test_clone_before_and_after_fit(make, table):
    estimator = make()
    assert clone(estimator).get_params()["estimator"] is None
    estimator.fit(table)
    copy = clone(estimator).fit(table)
    np.testing.assert_allclose(
        np.asarray(copy.predict(table), dtype=float), np.asarray(estimator.predict(table), dtype=float)
    )


def test_get_params_lists_the_arguments_and_the_estimator():
    estimator = Ridge()
    params = OMBRELTimeSeriesEstimator(_steps(), [0], [0], estimator=estimator).get_params(deep=False)
    assert set(params) == {
        "steps",
        "feature_columns",
        "target_columns",
        "lookback_win",
        "pred_win",
        "time_column",
        "init_time_optimization",
        "data_transformation_scheme",
        "multistep_prediction_strategy",
        "multistep_prediction_win",
        "multivariate_column_encoding",
        "store_lookback_history",
        "estimator",
    }
    assert params["estimator"] is estimator


def test_set_params_routes_step_keys_and_hands_lookback_to_the_first_step():
    forecaster = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3)
    values = [1, 2]
    assert (
        forecaster.set_params("ignored", Flatten__lookback_win=7, lr__fit_intercept=False, pred_win=2, anything=values)
        is forecaster
    )
    assert forecaster.steps[0][1].lookback_win == 7 and forecaster.lookback_win == 3
    assert forecaster.steps[1][1].fit_intercept is False
    assert forecaster.pred_win == 2 and forecaster.anything == values and forecaster.anything is not values
    forecaster.set_params(lookback_win=10)
    assert forecaster.steps[0][1].lookback_win == 10 and forecaster.lookback_win == 10


def test_preset_set_params_reaches_its_steps():
    preset = LocalizedFlattenAutoEnsembler([0], [0], 4, 1, **SMALL_ENSEMBLE)
    assert preset.set_params("anything", AutoEnsemble__prediction_percentile=80, lookback_win=6) is preset
    assert preset.steps[1][1].prediction_percentile == 80
    assert preset.steps[0][1].lookback_win == 6 and preset.lookback_win == 6


# ---------------------------------------------------------------- steps


@pytest.mark.parametrize(
    "steps, error, match",
    [
        pytest.param([("lr", LinearRegression())], Exception, _message("TESSANTSLIBS0043E"), id="no-transformer"),
        pytest.param(
            [("Flatten", Flatten([0], [0], 3)), ("odd", object())],
            Exception,
            _message("TESSANTSLIBS0044E"),
            id="not-an-estimator",
        ),
        pytest.param(
            [("step", Flatten([0], [0], 3)), ("step", LinearRegression())], ValueError, "unique", id="repeated-name"
        ),
        pytest.param([], IndexError, "", id="empty"),
    ],
)
def test_fit_refuses_bad_steps(steps, error, match, table):
    with pytest.raises(error, match=match):
        OMBRELTimeSeriesEstimator(steps, [0], [0], lookback_win=3).fit(table)


@pytest.mark.parametrize(
    "settings, error, match",
    [
        (dict(lookback_win="3"), TypeError, "lookback_win must be an integer"),
        (dict(lookback_win=-2), ValueError, "lookback_win=-2 must be >= 0"),
        (dict(pred_win=1.5), TypeError, "pred_win must be an integer"),
        (dict(pred_win=-1), ValueError, "pred_win=-1 must be >= 0"),
    ],
)
def test_fit_names_a_bad_window_size(settings, error, match, table):
    settings = {"lookback_win": 3, **settings}
    with pytest.raises(error, match=match):
        OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], store_lookback_history=True, **settings).fit(table)


def test_set_params_refuses_repeated_step_names():
    forecaster = OMBRELTimeSeriesEstimator([("s", Flatten([0], [0], 3)), ("s", LinearRegression())], [0], [0])
    with pytest.raises(ValueError, match="unique"):
        forecaster.set_params(s__lookback_win=4)


def test_init_time_optimization_keeps_the_held_estimator(table):
    held = Ridge(alpha=3.0)
    forecaster = OMBRELTimeSeriesEstimator(
        _steps(), [0, 1], [0, 1], lookback_win=3, init_time_optimization=True, estimator=held
    ).fit(table)
    assert forecaster.estimator is held and hasattr(held, "coef_")
    forecaster.is_automate_run = False
    forecaster.fit(table)
    assert forecaster.estimator is forecaster.steps[-1][1]


def test_init_time_optimization_without_an_estimator_fails_before_fitting_a_transformer(table):
    forecaster = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3, init_time_optimization=True)
    with pytest.raises(ValueError, match="init_time_optimization"):
        forecaster.fit(table)
    assert not hasattr(forecaster.steps[0][1], "n_features_")
    assert forecaster.transformer_steps is None


class _ListOfRows:
    """A step without fit_transform whose transform answers a list, not a pair."""

    def fit(self, X, y=None):
        self.fitted_targets = y
        return self

    def transform(self, X):
        return list(X)


class _Recorder(LinearRegression):
    def fit(self, X, y):
        self.seen = (X, y)
        return super().fit(X, y)


def test_fit_carries_pairs_between_steps_and_keeps_list_results_whole(table):
    steps = [("Flatten", Flatten([0, 1], [0], lookback_win=3)), ("rows", _ListOfRows()), ("lr", _Recorder())]
    OMBRELTimeSeriesEstimator(steps, [0, 1], [0], lookback_win=3).fit(table)
    windows, targets = steps[0][1].transform(table)
    np.testing.assert_array_equal(steps[1][1].fitted_targets, targets)
    seen_X, seen_y = steps[2][1].seen
    assert isinstance(seen_X, list) and len(seen_X) == len(windows)
    np.testing.assert_array_equal(seen_y, targets)


def test_fit_makes_a_hold_out_splitter_and_keeps_a_given_one(table):
    forecaster = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3).fit(table)
    assert isinstance(forecaster.cv, TimeSeriesTrainTestSplit) and forecaster.cv.n_test_size == int(0.3 * 37)
    given = object()
    assert (
        OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3).set_cross_validation(given).fit(table).cv
        is given
    )


def test_data_frames_fit_and_predict_like_arrays(table):
    frame = pd.DataFrame(table, columns=["level", "wave"])
    from_frame = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3).fit(frame)
    from_array = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3).fit(table)
    np.testing.assert_array_equal(from_frame.predict(frame.tail(5)), from_array.predict(table[-5:]))


# ---------------------------------------------------------------- look-back history


def test_history_is_a_copy_of_the_last_rows(table):
    data = table.copy()
    forecaster = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=5, store_lookback_history=True).fit(
        data
    )
    expected_forecast = forecaster.predict()
    data[:] = 0.0
    np.testing.assert_array_equal(forecaster.lookback_data_X, table[-5:])
    np.testing.assert_array_equal(forecaster.predict(), expected_forecast)
    joined = forecaster._add_lookback_history_to_X(table[:2])
    np.testing.assert_array_equal(joined, np.vstack([table[-5:], table[:2]]))


@pytest.mark.parametrize("lookback_win, rows, stored", [(5, 3, slice(0, 3)), (0, 10, None)])
def test_history_of_short_tables_and_no_lookback(lookback_win, rows, stored, table):
    forecaster = OMBRELTimeSeriesEstimator(
        _steps(), [0, 1], [0, 1], lookback_win=lookback_win, store_lookback_history=True
    )
    forecaster._store_lookback_history_X(table[:rows])
    if stored is None:
        assert forecaster.lookback_data_X is None
        assert forecaster._add_lookback_history_to_X(None) is None
    else:
        np.testing.assert_array_equal(forecaster.lookback_data_X, table[stored])


def test_history_errors(table):
    plain = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0045E")):
        plain._store_lookback_history_X(table)
    keeping = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3, store_lookback_history=True)
    keeping.fit(table)
    prefix = Messages.get_message(message_id="TESSANTSLIBS0055E").split("{0}")[0]
    with pytest.raises(Exception, match=re.escape(prefix)):
        keeping._add_lookback_history_to_X(np.ones((2, 3)))


# ---------------------------------------------------------------- presets


def test_preset_steps_and_names():
    for cls, first in zip(PRESETS, ["Flatten", "DifferenceFlatten", "LocalizedFlatten"]):
        preset = cls([0, 1], [0, 1], 4, 1)
        assert [name for name, _ in preset.steps] == [first, "AutoEnsemble"]
        assert isinstance(preset.steps[1][1], EnsembleRegressor)
        assert preset.name() == cls.__name__


@pytest.mark.parametrize(
    "cls, features, targets",
    [
        (DifferenceFlattenAutoEnsembler, [0, 1], [0]),
        (DifferenceFlattenAutoEnsembler, [0, 1], [1, 0]),
        (LocalizedFlattenAutoEnsembler, [0, 1], [0]),
    ],
)
def test_presets_refuse_targets_other_than_the_features(cls, features, targets):
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0035E")):
        cls(features, targets, 4, 1)


def test_flatten_preset_accepts_other_targets():
    assert FlattenAutoEnsembler([0, 1], [0], 4, 1).target_columns == [0]


@pytest.mark.parametrize(
    "n_targets, pred_win, budgets",
    [
        (20, 100, (4, 2)),
        (19, 100, (2, 1)),
        (20, 99, (2, 1)),
    ],
)
def test_flatten_preset_doubles_the_budgets_of_wide_long_problems_in_its_regressor_only(n_targets, pred_win, budgets):
    preset = FlattenAutoEnsembler(list(range(n_targets)), list(range(n_targets)), 2, pred_win)
    selvaro = preset.steps[1][1].selvaro
    assert (selvaro.total_execution_time, selvaro.execution_time_per_pipeline) == budgets
    assert (preset.total_execution_time, preset.execution_time_per_pipeline) == (2, 1)
    rebuilt = clone(preset)
    assert rebuilt.steps[1][1].selvaro.total_execution_time == budgets[0]


@pytest.mark.parametrize(
    "cls, n_targets, pred_win, outputs",
    [
        (FlattenAutoEnsembler, 3, 4, 12),
        (DifferenceFlattenAutoEnsembler, 3, 1, 1),
        (LocalizedFlattenAutoEnsembler, 3, 2, 2),
    ],
)
def test_presets_keep_n_jobs_as_given_and_size_the_regressor_by_outputs(cls, n_targets, pred_win, outputs):
    columns = list(range(n_targets))
    sizing_of = _auto_ensemblers.get_optimized_n_jobs
    with mock.patch.object(_auto_ensemblers, "get_optimized_n_jobs", wraps=sizing_of) as sizing:
        preset = cls(columns, columns, 2, pred_win, n_jobs=-1)
    sizing.assert_called_once_with(n_jobs=-1, no_outputs=outputs)
    assert preset.n_jobs == -1 and preset.get_params()["n_jobs"] == -1


def test_prepare_regressor_errors_pass_through():
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0037E")):
        FlattenAutoEnsembler([0], [0], 2, 1, dag_granularity="nonexistent")


def test_presets_fit_and_forecast_a_small_problem_end_to_end(table):
    t = np.arange(60.0)
    data = np.column_stack([10 + 0.2 * t + np.sin(t / 2), 5 + np.cos(t / 3)])
    for cls in PRESETS:
        preset = cls(
            [0, 1],
            [0, 1],
            6,
            1,
            multistep_prediction_strategy="recursive",
            multistep_prediction_win=4,
            store_lookback_history=True,
            **SMALL_ENSEMBLE,
        ).fit(data[:50])
        forecast = np.asarray(preset.predict(), dtype=float)
        assert forecast.shape == (4, 2)
        # the continuation of the series, within the reach of a small ensemble
        assert np.max(np.abs(forecast - data[50:54])) < 1.5, cls.__name__


@pytest.mark.parametrize(
    "rows, settings",
    [
        pytest.param(6 + 4, {}, id="four-windows"),
        pytest.param(60, {"max_samples_for_pred_interval": 0.05}, id="members-of-three-rows"),
    ],
)
@pytest.mark.parametrize("ensemble_type", ["voting", "stacked"])
def test_a_preset_with_the_neighbours_leader_predicts_whatever_its_members_saw(rows, settings, ensemble_type):
    """The fourth leader asks for 5 neighbours; members that saw fewer rows must still predict."""
    t = np.arange(70.0)
    data = np.column_stack([10 + 0.2 * t + np.sin(t / 2), 5 + np.cos(t / 3)])
    preset = FlattenAutoEnsembler(
        [0, 1],
        [0, 1],
        6,
        1,
        n_leaders_for_ensemble=4,
        n_estimators_for_pred_interval=3,
        ensemble_type=ensemble_type,
        **settings,
    ).fit(data[:rows])
    assert np.isfinite(np.asarray(preset.predict(data[rows - 6 : rows]), dtype=float)).all()
    intervals = preset.predict_proba(data[rows - 8 : rows])
    assert intervals.shape == (2, 3, 2) and np.all(intervals[..., 0] <= intervals[..., 1])


@pytest.mark.parametrize("cls", PRESETS)
def test_single_model_presets_fit_the_leading_regressor_and_give_no_intervals(cls):
    t = np.arange(50.0)
    data = np.column_stack([10 + 0.2 * t + np.sin(t / 2), 5 + np.cos(t / 3)])
    preset = cls([0, 1], [0, 1], 6, 1, n_leaders_for_ensemble=1, n_estimators_for_pred_interval=1, n_jobs=1)
    preset.fit(data[:45])
    # the same windows with the first leader of the ensembles' ranking as the plain estimator
    name, window = preset.steps[0]
    plain = OMBRELTimeSeriesEstimator(
        [(name, clone(window)), ("model", leaders(1)[0])], [0, 1], [0, 1], lookback_win=6, pred_win=1
    ).fit(data[:45])
    np.testing.assert_allclose(
        np.asarray(preset.predict(data[39:46]), dtype=float), np.asarray(plain.predict(data[39:46]), dtype=float)
    )
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0052E")):
        preset.predict_proba(data[39:46])


@pytest.mark.parametrize("leaders", [0, 7])
def test_presets_refuse_a_leader_count_outside_the_catalogue_when_built(leaders):
    for cls in PRESETS:
        with pytest.raises(
            ValueError, match=re.escape(f"n_leaders_for_ensemble={leaders} must be an integer " "from 1 to 6")
        ):
            cls([0, 1], [0, 1], 4, 1, n_leaders_for_ensemble=leaders)


def test_scikit_learn_sees_the_fitted_state(table):
    forecaster = OMBRELTimeSeriesEstimator(_steps(), [0, 1], [0, 1], lookback_win=3)
    with pytest.raises(NotFittedError, match="This OMBRELTimeSeriesEstimator instance is not fitted yet"):
        check_is_fitted(forecaster)
    check_is_fitted(forecaster.fit(table))

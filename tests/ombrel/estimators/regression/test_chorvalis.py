import re

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.exceptions import NotFittedError
from sklearn.linear_model import Ridge

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor, OMBRELEnsemble
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.utils.messages.messages import Messages

_RNG = np.random.default_rng(11)
X = _RNG.normal(size=(100, 4))
Y = np.column_stack([X @ [2.0, -1.0, 0.5, 0.0], X[:, 1] + X[:, 2], -X[:, 0]]) + _RNG.normal(scale=0.05, size=(100, 3))
X_NEW = _RNG.normal(size=(10, 4))

SEARCH_SETTINGS = [
    "level",
    "save_prefix",
    "execution_platform",
    "cv",
    "scoring",
    "stages",
    "execution_time_per_pipeline",
    "num_options_per_pipeline_for_random_search",
    "num_option_per_pipeline_for_intelligent_search",
    "total_execution_time",
    "param_grid",
]


class _Recorder(AutoRegression):
    """An automatic regression that records which of its operations the regressor calls."""

    def __init__(self, **kwarg):
        super().__init__(**kwarg)
        self.calls = []

    def _record(self, name, *args, **kwargs):
        self.calls.append((name, args[2:], kwargs))
        return name

    def fit(self, X, y):
        return self._record("fit", X, y)

    def predict(self, X):
        return self._record("predict")

    def fit_voting_ensemble(self, *args, **kwargs):
        return self._record("voting", *args, **kwargs)

    def fit_stacked_ensemble(self, *args, **kwargs):
        return self._record("stacked", *args, **kwargs)

    def predict_voting_ensemble(self, X):
        return self._record("predict voting")

    def predict_stacked_ensemble(self, X):
        return self._record("predict stacked")


def _recorded(**settings):
    recorder = _Recorder()
    return EnsembleRegressor(selvaro=recorder, **settings), recorder


@pytest.mark.parametrize(
    "leaders, estimators, ensemble_type, path",
    [
        (5, 30, "voting", "voting"),
        (1, 1, "voting", "fit"),
        (1.0, 1, "stacked", "fit"),
        (1, 30, "voting", "voting"),
        (5, 1, "voting", "voting"),
        (5, 30, "Voting", "stacked"),
        (5, 30, "stacked", "stacked"),
        (5, 30, None, "stacked"),
    ],
)
def test_mode_and_kind_choose_the_path_of_fit_and_predict(leaders, estimators, ensemble_type, path):
    regressor, recorder = _recorded(
        n_leaders_for_ensemble=leaders, n_estimators_for_pred_interval=estimators, ensemble_type=ensemble_type
    )
    assert regressor.fit(X, Y) is regressor
    assert recorder.calls[0][0] == path
    assert regressor.predict(X) == ("predict" if path == "fit" else f"predict {path}")


def test_ensemble_fit_hands_on_the_ensemble_settings():
    regressor, recorder = _recorded()
    regressor.fit(X, Y)
    assert recorder.calls == [
        ("voting", (5,), {"n_estimators": 30, "aggr_type": "median", "bootstrap": True, "max_samples": 1.0})
    ]


@pytest.mark.parametrize("setting, handed", [(200, 1.0), (100, 100), (40, 40), (0.5, 0.5), (True, True)])
def test_row_counts_larger_than_x_fall_back_to_every_row(setting, handed):
    regressor, recorder = _recorded(max_samples_for_pred_interval=setting)
    regressor.fit(X, Y)
    assert recorder.calls[0][2]["max_samples"] == handed
    assert type(recorder.calls[0][2]["max_samples"]) is type(handed)


@pytest.mark.parametrize(
    "leaders, error, message",
    [
        (7, ValueError, "n_leaders_for_ensemble=7 must be an integer from 1 to 6"),
        (0, ValueError, "n_leaders_for_ensemble=0 must be an integer from 1 to 6"),
        (2.0, TypeError, "n_leaders_for_ensemble must be an integer, got 2.0"),
    ],
)
def test_fit_names_a_leader_count_it_cannot_serve_before_any_work(leaders, error, message):
    regressor, recorder = _recorded(n_leaders_for_ensemble=leaders)
    with pytest.raises(error, match=re.escape(message)):
        regressor.fit(X, Y)
    assert recorder.calls == []


def test_single_model_mode_has_no_interval():
    regressor = EnsembleRegressor(
        n_leaders_for_ensemble=1,
        n_estimators_for_pred_interval=1,
        selvaro=AutoRegression(best_estimator_so_far=Ridge()),
    )
    np.testing.assert_allclose(regressor.fit(X, Y).predict(X_NEW), Ridge().fit(X, Y).predict(X_NEW))
    with pytest.raises(Exception, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0052E"))):
        regressor.predict_proba(X_NEW)


def test_params_hold_the_ensemble_settings_the_automatic_regression_and_no_search_setting():
    regressor = EnsembleRegressor(level="Late", total_execution_time=3, ensemble_type="stacked", n_jobs=4)
    params = regressor.get_params()
    assert params["selvaro"] is regressor.selvaro
    assert (regressor.selvaro.level, regressor.selvaro.total_execution_time) == ("Late", 3)
    assert all(params[name] is None for name in SEARCH_SETTINGS)
    assert {
        name: params[name]
        for name in [
            "n_estimators_for_pred_interval",
            "bootstrap_for_pred_interval",
            "prediction_percentile",
            "aggr_type_for_pred_interval",
            "n_leaders_for_ensemble",
            "max_samples_for_pred_interval",
            "ensemble_type",
        ]
    } == {
        "n_estimators_for_pred_interval": 30,
        "bootstrap_for_pred_interval": True,
        "prediction_percentile": 95,
        "aggr_type_for_pred_interval": "median",
        "n_leaders_for_ensemble": 5,
        "max_samples_for_pred_interval": 1.0,
        "ensemble_type": "stacked",
    }
    assert not hasattr(regressor, "n_jobs") and isinstance(regressor, OMBRELEnsemble)
    copy = clone(regressor)
    assert isinstance(copy.selvaro, AutoRegression) and copy.selvaro is not regressor.selvaro
    assert copy.selvaro.level == "Late" and copy.ensemble_type == "stacked"
    assert "level=None" in repr(regressor)


@pytest.mark.parametrize("ensemble_type", ["voting", "stacked"])
def test_ensembles_fit_and_bound_a_multi_output_problem(ensemble_type):
    regressor = EnsembleRegressor(
        n_leaders_for_ensemble=3,
        n_estimators_for_pred_interval=4,
        ensemble_type=ensemble_type,
        prediction_percentile=90,
    )
    regressor.fit(X, Y)
    prediction, interval = regressor.predict(X_NEW), regressor.predict_proba(X_NEW)
    assert prediction.shape == (10, 3) and interval.shape == (3, 10, 2)
    lower, upper = interval.T  # how the forecaster reads the bounds: (2, 10, 3)
    assert np.all(lower <= prediction) and np.all(prediction <= upper) and np.any(lower < upper)
    assert regressor.score(X, Y) > 0.9
    kind = regressor.selvaro.voting_ensemble_estimator or regressor.selvaro.stacked_ensemble_estimator
    np.testing.assert_array_equal(interval, kind.predict_interval(X_NEW, 90))


def test_one_output_interval_has_a_row_per_sample():
    regressor = EnsembleRegressor(n_leaders_for_ensemble=2, n_estimators_for_pred_interval=3).fit(X, Y[:, 0])
    interval = regressor.predict_proba(X_NEW)
    assert interval.shape == (10, 2) and np.all(interval[:, 0] <= interval[:, 1])


def test_switching_to_a_kind_never_fitted_is_a_not_fitted_error():
    regressor = EnsembleRegressor(n_leaders_for_ensemble=2, n_estimators_for_pred_interval=2).fit(X, Y)
    regressor.set_params(ensemble_type="stacked")
    with pytest.raises(NotFittedError, match=re.escape(Messages.get_message(message_id="TESSANTSLIBS0014E"))):
        regressor.predict(X_NEW)

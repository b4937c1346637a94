import re
import sys

import numpy as np
import pytest
from sklearn.base import clone, is_regressor
from sklearn.exceptions import NotFittedError
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.neighbors import KNeighborsRegressor
from sklearn.pipeline import Pipeline

from tessan_ts_libs.ombrel.estimators.regression.doubtrel import PredictiveUncertaintyEstimator
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.utils.messages.messages import Messages

_RNG = np.random.default_rng(5)
X = _RNG.normal(size=(30, 3))
Y = np.column_stack([X @ [1.0, -1.0, 2.0], X[:, 0] - X[:, 2]])
SMALL = {"num_leader": 2, "n_estimators": 3}

VOTING = "TESSANTSLIBS0015E"
STACKED = "TESSANTSLIBS0014E"


class _RecordingLeaders(AutoRegression):
    """Records the leader requests and the lists it answered."""

    def get_leaders(self, num_leader):
        self.calls = getattr(self, "calls", []) + [num_leader]
        self.answered = super().get_leaders(num_leader)
        return self.answered


@pytest.mark.parametrize(
    "operation, message_id",
    [
        ("predict_voting_ensemble", VOTING),
        ("predict_voting_ensemble_interval", VOTING),
        ("predict_stacked_ensemble", STACKED),
        ("predict_stacked_ensemble_interval", STACKED),
    ],
)
def test_predictions_of_an_ensemble_never_built_are_not_fitted_errors(operation, message_id):
    with pytest.raises(NotFittedError, match=re.escape(Messages.get_message(message_id=message_id))):
        getattr(AutoRegression(), operation)(X)


def test_default_stages_are_the_given_stages():
    stages = [Ridge()]
    assert AutoRegression()._initialize_default_stages() is None
    assert AutoRegression(stages=stages)._initialize_default_stages() is stages


def test_voting_fit_bags_the_leaders_with_the_default_settings():
    auto = _RecordingLeaders()
    assert auto.fit_voting_ensemble(X, Y) is auto
    ensemble = auto.voting_ensemble_estimator
    assert auto.calls == [5]
    assert ensemble.base_model is auto.answered
    assert (ensemble.n_estimators, ensemble.aggr_type, ensemble.bootstrap, ensemble.max_samples) == (
        30,
        "median",
        True,
        1.0,
    )
    assert auto.stacked_ensemble_estimator is None


def test_stacked_fit_bags_one_stacking_pipeline_with_the_shared_meta_regressor():
    first, second = _RecordingLeaders(), _RecordingLeaders()
    first.fit_stacked_ensemble(X, Y, **SMALL)
    second.fit_stacked_ensemble(X, Y[:, 0], **SMALL)
    models = [auto.stacked_ensemble_estimator.base_model for auto in (first, second)]
    assert all(len(model) == 1 and isinstance(model[0], Pipeline) and len(model[0].steps) == 1 for model in models)
    stacks = [model[0].steps[0][1] for model in models]
    assert stacks[0].regressors is first.answered
    assert isinstance(stacks[0].meta_regressor, LinearRegression)
    assert stacks[0].meta_regressor is stacks[1].meta_regressor
    assert first.voting_ensemble_estimator is None


@pytest.mark.parametrize("kind", ["voting", "stacked"])
def test_ensembles_predict_and_bound_several_outputs(kind):
    auto = getattr(AutoRegression(), f"fit_{kind}_ensemble")(X, Y, **SMALL)
    ensemble = getattr(auto, f"{kind}_ensemble_estimator")
    prediction = getattr(auto, f"predict_{kind}_ensemble")(X[:4])
    np.testing.assert_array_equal(prediction, ensemble.predict(X[:4]))
    interval = getattr(auto, f"predict_{kind}_ensemble_interval")(X[:4])
    np.testing.assert_array_equal(interval, ensemble.predict_interval(X[:4], 95))
    assert prediction.shape == (4, 2) and interval.shape == (2, 4, 2)
    assert np.all(interval[..., 0] <= prediction.T) and np.all(prediction.T <= interval[..., 1])


def test_the_other_ensemble_survives_a_fit():
    auto = AutoRegression().fit_voting_ensemble(X, Y, **SMALL)
    voting = auto.voting_ensemble_estimator
    auto.fit_stacked_ensemble(X, Y, **SMALL)
    assert auto.voting_ensemble_estimator is voting
    stacked = auto.stacked_ensemble_estimator
    auto.fit_voting_ensemble(X, Y, **SMALL)
    assert auto.stacked_ensemble_estimator is stacked and auto.voting_ensemble_estimator is not voting


def test_a_failed_ensemble_fit_leaves_the_new_unfitted_ensemble_in_place():
    auto = AutoRegression()
    with pytest.raises(ValueError, match="inconsistent numbers of samples"):
        auto.fit_voting_ensemble(X, Y[:10], **SMALL)
    assert isinstance(auto.voting_ensemble_estimator, PredictiveUncertaintyEstimator)
    with pytest.raises(NotFittedError) as raised:
        auto.predict_voting_ensemble(X)
    assert Messages.get_message(message_id=VOTING) not in str(raised.value)


def test_without_mlxtend_only_the_stacked_fit_fails(monkeypatch):
    monkeypatch.setitem(sys.modules, "mlxtend.regressor", None)
    auto = _RecordingLeaders()
    with pytest.raises(ImportError):
        auto.fit_stacked_ensemble(X, Y, **SMALL)
    assert auto.calls == [2] and auto.stacked_ensemble_estimator is None
    assert auto.fit_voting_ensemble(X, Y, **SMALL).predict_voting_ensemble(X).shape == (30, 2)


@pytest.mark.parametrize("keyword", ["bayesian_paramgrid", "mivrak_paramgrid"])
def test_search_grids_are_not_constructor_keywords(keyword):
    with pytest.raises(TypeError):
        AutoRegression(**{keyword: {}})


def test_a_clone_keeps_the_held_estimator_but_no_ensemble():
    auto = AutoRegression(best_estimator_so_far=Ridge()).fit_voting_ensemble(X, Y, **SMALL)
    assert not {"voting_ensemble_estimator", "stacked_ensemble_estimator"} & set(auto.get_params())
    copy = clone(auto)
    assert isinstance(copy.best_estimator_so_far, Ridge)
    assert copy.voting_ensemble_estimator is None and copy.stacked_ensemble_estimator is None


@pytest.mark.parametrize("count", [1, 3, 6])
def test_leaders_are_fresh_unfitted_multi_output_regressors(count):
    auto = AutoRegression()
    leaders, again = auto.get_leaders(count), auto.get_leaders(count)
    assert len(leaders) == count and all(is_regressor(leader) for leader in leaders)
    assert not {id(leader) for leader in leaders} & {id(leader) for leader in again}
    for leader in leaders:
        assert not any(name.endswith("_") and not name.startswith("_") for name in vars(leader))
        assert leader.fit(X, Y).predict(X[:2]).shape == (2, 2)


@pytest.mark.parametrize("rows", [1, 3, 5, 8])
def test_the_neighbours_leader_asks_for_no_more_neighbours_than_it_was_fitted_on(rows):
    """Checked against scikit-learn's own k-nearest neighbours with the count that the rows allow."""
    neighbours = [leader for leader in AutoRegression().get_leaders(4) if isinstance(leader, KNeighborsRegressor)]
    assert [leader.n_neighbors for leader in neighbours] == [5]
    fitted = neighbours[0].fit(X[:rows], Y[:rows])
    expected = KNeighborsRegressor(n_neighbors=min(5, rows), algorithm="kd_tree").fit(X[:rows], Y[:rows])
    np.testing.assert_allclose(fitted.predict(X[10:20]), expected.predict(X[10:20]), rtol=1e-12)
    assert fitted.n_neighbors == 5 and clone(fitted).n_neighbors == 5


@pytest.mark.parametrize(
    "count, error, message",
    [
        (0, ValueError, "num_leader=0 must be an integer from 1 to"),
        (7, ValueError, "num_leader=7 must be an integer from 1 to"),
        (2.0, TypeError, "num_leader must be an integer, got 2.0"),
        (True, TypeError, "num_leader must be an integer, got True"),
        (None, TypeError, "num_leader must be an integer, got None"),
    ],
)
def test_leader_counts_outside_the_catalogue_are_refused(count, error, message):
    with pytest.raises(error, match=re.escape(message)):
        AutoRegression().get_leaders(count)

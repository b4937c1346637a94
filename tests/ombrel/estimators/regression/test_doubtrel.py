import re

import numpy as np
import pytest
from sklearn.ensemble import BaggingRegressor
from sklearn.linear_model import Ridge
from sklearn.tree import DecisionTreeRegressor

from tessan_ts_libs.ombrel.estimators.regression.doubtrel import PredictiveUncertaintyEstimator
from tessan_ts_libs.utils.messages.messages import Messages

_RNG = np.random.default_rng(3)
X = _RNG.normal(size=(40, 4))
Y = np.column_stack([X @ [1.0, -2.0, 0.5, 0.0], X[:, 0] ** 2, np.sin(X[:, 1])]) + _RNG.normal(scale=0.1, size=(40, 3))
X_NEW = _RNG.normal(size=(7, 4))


class _ColumnRidge(Ridge):
    """A regressor answering a column vector (rows, 1) instead of (rows,)."""

    def predict(self, X):
        return super().predict(X).reshape(-1, 1)


def _estimator(**settings):
    settings = {
        "base_model": [Ridge(), DecisionTreeRegressor(max_depth=3, random_state=0)],
        "n_estimators": 4,
        **settings,
    }
    return PredictiveUncertaintyEstimator(**settings)


def _members(estimator, X):
    return np.array([member.predict(X) for model in estimator.bagging_models for member in model.estimators_])


@pytest.mark.parametrize("y", [Y[:, 0], Y], ids=["one_output", "three_outputs"])
@pytest.mark.parametrize("percentile", [95, 80, 100, 0])
def test_interval_holds_member_percentiles_per_output_and_row(y, percentile):
    estimator = _estimator().fit(X, y)
    members = _members(estimator, X_NEW)
    assert members.shape[0] == 8
    interval = estimator.predict_interval(X_NEW, percentile)
    tail = (100 - percentile) / 2
    lower, upper = np.percentile(members, tail, axis=0), np.percentile(members, 100 - tail, axis=0)
    if y.ndim == 1:
        assert interval.shape == (7, 2)
        np.testing.assert_allclose(interval[:, 0], lower)
        np.testing.assert_allclose(interval[:, 1], upper)
    else:
        assert interval.shape == (3, 7, 2)
        for output in range(3):
            np.testing.assert_allclose(interval[output, :, 0], lower[:, output])
            np.testing.assert_allclose(interval[output, :, 1], upper[:, output])
    if percentile == 100:
        np.testing.assert_allclose(lower, members.min(axis=0))
        np.testing.assert_allclose(upper, members.max(axis=0))
    if percentile == 0:
        np.testing.assert_allclose(lower, np.median(members, axis=0))
        np.testing.assert_allclose(upper, lower)


def test_interval_defaults_to_the_central_95_percent():
    estimator = _estimator().fit(X, Y)
    np.testing.assert_array_equal(estimator.predict_interval(X_NEW), estimator.predict_interval(X_NEW, 95))
    assert not np.array_equal(estimator.predict_interval(X_NEW), estimator.predict_interval(X_NEW, 50))


@pytest.mark.parametrize("bootstrap, max_samples", [(True, 1.0), (False, 0.5), (True, 12)])
def test_mean_of_one_bagged_model_matches_scikit_learn_bagging(bootstrap, max_samples):
    settings = {"n_estimators": 5, "bootstrap": bootstrap, "max_samples": max_samples}
    ours = PredictiveUncertaintyEstimator([DecisionTreeRegressor(random_state=0)], aggr_type="mean", **settings)
    peer = BaggingRegressor(DecisionTreeRegressor(random_state=0), random_state=0, **settings)
    np.testing.assert_allclose(ours.fit(X, Y).predict(X_NEW), peer.fit(X, Y).predict(X_NEW))


def test_median_aggregates_every_member_of_every_model():
    estimator = _estimator().fit(X, Y)
    prediction = estimator.predict(X_NEW)
    assert prediction.shape == (7, 3)
    np.testing.assert_allclose(prediction, np.median(_members(estimator, X_NEW), axis=0))


def test_column_vector_members_count_like_flat_ones():
    flat = PredictiveUncertaintyEstimator([Ridge(), Ridge(alpha=5.0)], n_estimators=3).fit(X, Y[:, 0])
    mixed = PredictiveUncertaintyEstimator([_ColumnRidge(), Ridge(alpha=5.0)], n_estimators=3).fit(X, Y[:, 0])
    assert mixed.predict(X_NEW).shape == (7,)
    np.testing.assert_allclose(mixed.predict(X_NEW), flat.predict(X_NEW))
    np.testing.assert_allclose(mixed.predict_interval(X_NEW), flat.predict_interval(X_NEW))


def test_one_member_gives_its_prediction_as_both_bounds():
    estimator = PredictiveUncertaintyEstimator([Ridge()], n_estimators=1).fit(X, Y)
    member = estimator.bagging_models[0].estimators_[0].predict(X_NEW)
    np.testing.assert_allclose(estimator.predict(X_NEW), member)
    interval = estimator.predict_interval(X_NEW)
    np.testing.assert_allclose(interval[..., 0], member.T)
    np.testing.assert_allclose(interval[..., 1], member.T)


def test_unknown_aggregation_fails_predict_but_not_the_interval():
    estimator = _estimator(aggr_type="Mean").fit(X, Y)
    with pytest.raises(Exception, match=re.escape(Messages.get_message("Mean", message_id="TESSANTSLIBS0054E"))):
        estimator.predict(X_NEW)
    assert estimator.predict_interval(X_NEW).shape == (3, 7, 2)


def test_fit_uses_the_settings_changed_after_construction():
    estimator = _estimator()
    estimator.set_params(n_estimators=2, base_model=[Ridge()])
    estimator.fit(X, Y)
    assert len(estimator.bagging_models) == 1
    assert len(estimator.bagging_models[0].estimators_) == 2


def test_an_empty_set_of_base_models_is_refused():
    with pytest.raises(ValueError, match=re.escape("base_model=[]")):
        PredictiveUncertaintyEstimator([]).fit(X, Y)

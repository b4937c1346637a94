import re
from types import SimpleNamespace

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.linear_model import LinearRegression, LogisticRegression
from sklearn.pipeline import Pipeline
from sklearn.svm import LinearSVC

from tessan_ts_libs.ombrel.joint_optimizers.auto.fundamor import OMBRELAutoPipeline
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.utils.messages.messages import Messages

X = np.column_stack([np.arange(10.0), np.arange(10.0) % 3])
Y = X @ [1.0, 2.0] + 1.0
LABELS = (X[:, 0] > 4).astype(int)


def _message(message_id):
    return re.escape(Messages.get_message(message_id=message_id))


def test_the_base_cannot_be_built_but_a_full_subclass_can():
    with pytest.raises(TypeError, match="abstract"):
        OMBRELAutoPipeline(*range(14))
    assert isinstance(AutoRegression(), OMBRELAutoPipeline)


@pytest.mark.parametrize(
    "platform, stored",
    [
        ("spark", "spark_node_random_search"),
        ("celery", "celery_node_random_search"),
        (None, "spark_node_random_search"),
        ("celery_node_random_search", "celery_node_random_search"),
        ("local", "local"),
    ],
)
def test_execution_platform_is_normalised_and_survives_a_clone(platform, stored):
    auto = AutoRegression(execution_platform=platform)
    assert auto.execution_platform == stored
    assert clone(auto).execution_platform == stored


def test_only_best_estimator_so_far_is_taken_from_extra_keywords():
    model = LinearRegression()
    auto = AutoRegression(best_estimator_so_far=model, colour="blue")
    assert auto.best_estimator_so_far is model
    assert not hasattr(auto, "colour")
    assert AutoRegression().explored_estimator is not AutoRegression().explored_estimator


def test_without_a_held_estimator_fit_fails_and_predictions_are_none():
    auto = AutoRegression()
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0016E")):
        auto.fit(X, Y)
    assert auto.predict(X) is None
    assert auto.predict_proba(X) is None
    assert clone(auto).best_estimator_so_far is None


def test_fit_refits_the_held_estimator_and_predict_uses_it():
    model = LinearRegression()
    auto = AutoRegression(best_estimator_so_far=model)
    assert auto.fit(X, Y) is auto
    np.testing.assert_allclose(model.coef_, [1.0, 2.0])
    np.testing.assert_allclose(auto.predict(X), Y)


@pytest.mark.parametrize(
    "model, method",
    [
        (LogisticRegression(), "predict_proba"),
        (LinearSVC(max_iter=10_000, random_state=0), "decision_function"),
    ],
)
def test_predict_proba_prefers_probabilities_then_decision_values(model, method):
    auto = AutoRegression(best_estimator_so_far=model).fit(X, LABELS)
    np.testing.assert_array_equal(auto.predict_proba(X), getattr(model, method)(X))


def test_predict_proba_of_a_plain_regressor_fails():
    auto = AutoRegression(best_estimator_so_far=LinearRegression()).fit(X, Y)
    with pytest.raises(Exception, match=_message("TESSANTSLIBS0017E")):
        auto.predict_proba(X)


@pytest.mark.parametrize("deep", [False, True])
def test_params_carry_the_held_estimator_whole(deep):
    model = LinearRegression()
    params = AutoRegression(best_estimator_so_far=model, level="Late").get_params(deep=deep)
    assert params["best_estimator_so_far"] is model
    assert params["level"] == "Late"
    assert not any(key.startswith("best_estimator_so_far__") for key in params)
    copy = clone(AutoRegression(best_estimator_so_far=model))
    assert isinstance(copy.best_estimator_so_far, LinearRegression) and copy.best_estimator_so_far is not model


@pytest.mark.parametrize(
    "steps, text",
    [
        ([("lr", LinearRegression(fit_intercept=False))], "[('lr',LinearRegression(fit_intercept=False)),]"),
        ([], "[]"),
    ],
)
def test_pipeline_text_lists_steps_without_blanks(steps, text):
    pipeline = Pipeline(steps) if steps else SimpleNamespace(steps=steps)
    assert AutoRegression()._get_sklearn_str_repr(pipeline) == text

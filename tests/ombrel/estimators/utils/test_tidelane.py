import re

import pytest
from scikeras.wrappers import KerasRegressor
from sklearn.linear_model import LinearRegression

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.utils import tidelane
from tessan_ts_libs.ombrel.estimators.utils.tidelane import (
    check_model_type_is_dl,
    check_object_is_estimator,
    get_optimized_n_jobs,
    prepare_regressor,
)
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.ombrel.joint_optimizers.utils import graddow
from tessan_ts_libs.utils.messages.messages import Messages

SHARED = {
    "tiny": "tiny_reg_dag",
    "regression_chain_flat": "regression_chain_flat_dag",
    "regression_chain_tiny": "regression_chain_tiny_dag",
    "MIMO_flat": "mimo_flat_dag",
    "MINO_complete_flat": "complete_mino_flat_dag",
    "xgboost": "xgb_dag",
    "lgbm": "lgbm_dag",
}
FROM_GETTER = {
    "flat": "get_flat_dag",
    "multioutput_tiny": "get_multi_output_tiny_dag",
    "multioutput_flat": "get_multi_output_flat_dag",
    "multi_xgboost": "get_xgboost_multi_dag",
    "multi_lgbm": "get_lgbm_multi_dag",
}


class _Keras(KerasRegressor):
    pass


def _stages(step):
    name, regressor = step
    return regressor.selvaro.stages if name == "AutoEnsemble" else regressor.stages


def test_default_granularity_builds_an_automatic_regression_without_stages():
    name, regressor = prepare_regressor("default", 10, 2, "AutoRegressor", n_leaders_for_ensemble=9)
    assert name == "AutoRegressor" and type(regressor) is AutoRegression
    assert (
        regressor.stages,
        regressor.total_execution_time,
        regressor.execution_time_per_pipeline,
        regressor.execution_platform,
        regressor.level,
    ) == (None, 10, 2, "spark_node_random_search", "Early")


def test_ensemble_step_gets_the_factory_settings_and_the_shared_list():
    first = prepare_regressor("tiny", 2, 1, "AutoEnsemble")
    second = prepare_regressor("tiny", 2, 1, "AutoEnsemble", ensemble_type="stacked", n_leaders_for_ensemble=3)
    name, regressor = first
    assert name == "AutoEnsemble" and type(regressor) is EnsembleRegressor
    assert (
        regressor.n_leaders_for_ensemble,
        regressor.n_estimators_for_pred_interval,
        regressor.max_samples_for_pred_interval,
        regressor.ensemble_type,
    ) == (1, 5, 1.0, "voting")
    assert (regressor.selvaro.total_execution_time, regressor.selvaro.execution_time_per_pipeline) == (2, 1)
    assert (second[1].ensemble_type, second[1].n_leaders_for_ensemble) == ("stacked", 3)
    assert _stages(first) is graddow.tiny_reg_dag and _stages(second) is graddow.tiny_reg_dag


@pytest.mark.parametrize("r_type", ["AutoRegressor", "AutoEnsemble"])
@pytest.mark.parametrize("granularity", sorted(SHARED))
def test_granularities_bound_at_load_share_one_list(granularity, r_type):
    assert _stages(prepare_regressor(granularity, 2, 1, r_type)) is getattr(graddow, SHARED[granularity])


@pytest.mark.parametrize("n_jobs, handed", [(-1, -1), (0, 1), (3, 3)])
@pytest.mark.parametrize("granularity", sorted(FROM_GETTER))
def test_getter_granularities_make_a_new_list_per_regressor(granularity, n_jobs, handed, monkeypatch):
    getter = getattr(graddow, FROM_GETTER[granularity])
    calls, answers = [], []

    def recording(*args):
        calls.append(args)
        answers.append(getter(*args))
        return answers[-1]

    monkeypatch.setattr(graddow, FROM_GETTER[granularity], recording)
    first = _stages(prepare_regressor(granularity, 2, 1, "AutoEnsemble", n_jobs=n_jobs))
    second = _stages(prepare_regressor(granularity, 2, 1, "AutoEnsemble", n_jobs=n_jobs))
    assert first is answers[0] and second is answers[1] and first is not second
    assert calls == ([(), ()] if granularity == "flat" else [(handed,), (handed,)])


@pytest.mark.parametrize(
    "granularity, r_type, message",
    [
        pytest.param("tiny", "autoensemble", ("autoensemble", "TESSANTSLIBS0036E"), id="lower_case_type"),
        pytest.param("nonsense", "Forest", ("Forest", "TESSANTSLIBS0036E"), id="type_checked_first"),
        pytest.param("Tiny", "AutoEnsemble", ("TESSANTSLIBS0037E",), id="capitalised_granularity"),
        pytest.param("tiny_reg_dag", "AutoRegressor", ("TESSANTSLIBS0037E",), id="list_name"),
        pytest.param(None, "AutoRegressor", ("TESSANTSLIBS0037E",), id="none"),
        pytest.param(["tiny"], "AutoRegressor", ("TESSANTSLIBS0037E",), id="unhashable"),
    ],
)
def test_unknown_choices_are_refused_before_anything_is_built(granularity, r_type, message, monkeypatch):
    monkeypatch.setattr(tidelane, "AutoRegression", None)  # building anything would fail differently
    monkeypatch.setattr(tidelane, "EnsembleRegressor", None)
    *values, message_id = message
    with pytest.raises(Exception, match=re.escape(Messages.get_message(*values, message_id=message_id))):
        prepare_regressor(granularity, 2, 1, r_type)


@pytest.mark.parametrize(
    "cpus, n_jobs, no_outputs, expected",
    [
        (8, -1, 100, 7),
        (8, -1, 3, 3),
        (8, 4, 4, 4),
        (8, -2, 10, 1),
        (8, 0, 10, 1),
        (8, 3, 0, 0),
        (8, 5, -2, -2),
        (1, -1, 10, 1),
        (8, -1, 1, 1),
    ],
)
def test_optimized_n_jobs(cpus, n_jobs, no_outputs, expected, monkeypatch):
    monkeypatch.setattr(tidelane, "cpu_count", lambda: cpus)
    assert get_optimized_n_jobs(n_jobs, no_outputs) == expected
    assert get_optimized_n_jobs() == 1


@pytest.mark.parametrize(
    "model, estimator, deep_learning",
    [
        pytest.param(LinearRegression(), True, False, id="scikit_learn"),
        pytest.param(AutoRegression(), True, False, id="automatic_regression"),
        pytest.param(KerasRegressor(model=None), True, True, id="keras"),
        pytest.param(_Keras(model=None), True, True, id="keras_subclass"),
        pytest.param(LinearRegression, False, False, id="class"),
        pytest.param(object(), False, False, id="object"),
        pytest.param(3, False, False, id="number"),
        pytest.param(None, False, False, id="none"),
    ],
)
def test_estimator_checks(model, estimator, deep_learning):
    assert check_object_is_estimator(model) is estimator
    assert check_model_type_is_dl(model) is deep_learning


def test_checks_read_the_supported_types_at_each_call(monkeypatch):
    monkeypatch.setattr(
        tidelane, "MODEL_TYPES_SUPPORTED_AS_ESTIMATOR", tidelane.MODEL_TYPES_SUPPORTED_AS_ESTIMATOR + [int]
    )
    assert check_object_is_estimator(3)

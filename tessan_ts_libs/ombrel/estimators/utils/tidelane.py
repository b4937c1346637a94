"""The regressor factory of the ensemble run time, and estimator checks."""

from multiprocessing import cpu_count

from scikeras.wrappers import KerasRegressor
from sklearn.base import BaseEstimator

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.ombrel.joint_optimizers.utils import graddow
from tessan_ts_libs.ombrel.joint_optimizers.utils.graddow import (
    complete_mino_flat_dag,
    lgbm_dag,
    mimo_flat_dag,
    regression_chain_flat_dag,
    regression_chain_tiny_dag,
    tiny_reg_dag,
    xgb_dag,
)
from tessan_ts_libs.utils._workers import worker_count
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401

MODEL_TYPES_SUPPORTED_FOR_DEEP_LEARNING = [KerasRegressor]
MODEL_TYPES_SUPPORTED_AS_ESTIMATOR = [KerasRegressor, BaseEstimator]

# Candidate list of each granularity, from the adjusted n_jobs. Lists bound at load are
# shared by every regressor; the getters make a new list per call.
_CANDIDATE_LISTS = {
    "tiny": lambda n_jobs: tiny_reg_dag,
    "flat": lambda n_jobs: graddow.get_flat_dag(),
    "multioutput_tiny": lambda n_jobs: graddow.get_multi_output_tiny_dag(n_jobs),
    "multioutput_flat": lambda n_jobs: graddow.get_multi_output_flat_dag(n_jobs),
    "regression_chain_flat": lambda n_jobs: regression_chain_flat_dag,
    "regression_chain_tiny": lambda n_jobs: regression_chain_tiny_dag,
    "MIMO_flat": lambda n_jobs: mimo_flat_dag,
    "MINO_complete_flat": lambda n_jobs: complete_mino_flat_dag,
    "multi_xgboost": lambda n_jobs: graddow.get_xgboost_multi_dag(n_jobs),
    "multi_lgbm": lambda n_jobs: graddow.get_lgbm_multi_dag(n_jobs),
    "xgboost": lambda n_jobs: xgb_dag,
    "lgbm": lambda n_jobs: lgbm_dag,
}


def _is_instance_of_any(model, types):
    return any(isinstance(model, model_type) for model_type in types)


def check_model_type_is_dl(model, /):
    """check if model is deep learning"""
    return _is_instance_of_any(model, MODEL_TYPES_SUPPORTED_FOR_DEEP_LEARNING)


def check_object_is_estimator(model, /):
    """check if model is estimator"""
    return _is_instance_of_any(model, MODEL_TYPES_SUPPORTED_AS_ESTIMATOR)


def get_optimized_n_jobs(n_jobs=-1, no_outputs=1):
    """return optimized n_jobs based on n_jobs and no_outputs"""
    return worker_count(n_jobs, no_outputs, cpu_count=cpu_count)


def prepare_regressor(
    dag_granularity,
    total_execution_time,
    execution_time_per_pipeline,
    r_type,
    execution_platform="spark_node_random_search",
    n_leaders_for_ensemble=1,
    n_estimators_for_pred_interval=5,
    max_samples_for_pred_interval=1.0,
    ensemble_type="voting",
    n_jobs=-1,
):
    """Builds a new, unfitted automatic regressor as the pipeline step (r_type, regressor).

    Parameters
    ----------
    dag_granularity : str
        Name of the candidate list handed to the regressor as its stages; "default" hands none.
    total_execution_time : number
        Total execution time of the automatic regression search, in minutes.
    execution_time_per_pipeline : number
        Execution time per pipeline, in minutes.
    r_type : {"AutoRegressor", "AutoEnsemble"}
        The regressor to build; also the name of the step.
    execution_platform : str, default="spark_node_random_search"
        Platform on which the search runs.
    n_leaders_for_ensemble : int, default=1
        Number of models combined into the ensemble ("AutoEnsemble" only).
    n_estimators_for_pred_interval : int, default=5
        Number of estimators for the prediction interval ("AutoEnsemble" only).
    max_samples_for_pred_interval : int or float, default=1.0
        Share of the samples of X drawn to train each base estimator ("AutoEnsemble" only).
    ensemble_type : {"voting", "stacked"}, default="voting"
        Kind of ensemble ("AutoEnsemble" only).
    n_jobs : int, default=-1
        Parallel jobs handed to the candidate-list getters that take it.
    """
    if n_jobs == 0:
        n_jobs = 1
    options = {
        "total_execution_time": total_execution_time,
        "execution_time_per_pipeline": execution_time_per_pipeline,
        "execution_platform": execution_platform,
    }
    regressors = {"AutoRegressor": AutoRegression, "AutoEnsemble": EnsembleRegressor}
    if r_type not in regressors:
        raise catalogue_error(Exception, "TESSANTSLIBS0036E", r_type)
    if r_type == "AutoEnsemble":
        options.update(
            n_leaders_for_ensemble=n_leaders_for_ensemble,
            n_estimators_for_pred_interval=n_estimators_for_pred_interval,
            max_samples_for_pred_interval=max_samples_for_pred_interval,
            ensemble_type=ensemble_type,
        )
    known = isinstance(dag_granularity, str) and (dag_granularity == "default" or dag_granularity in _CANDIDATE_LISTS)
    if not known:
        raise catalogue_error(Exception, "TESSANTSLIBS0037E")
    if dag_granularity == "default":
        return r_type, regressors[r_type](**options)
    stages = _CANDIDATE_LISTS[dag_granularity](n_jobs)
    return r_type, regressors[r_type](stages=stages, **options)

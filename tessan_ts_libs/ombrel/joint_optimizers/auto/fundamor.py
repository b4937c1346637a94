"""Abstract bases of the automatic pipelines.

``OMBRELAutoPipeline`` keeps the settings and the initial state of a pipeline search
and delegates ``fit``, ``predict`` and ``predict_proba`` to the estimator it holds,
``best_estimator_so_far``.
"""

# Only logging, ABC, abstractmethod, BaseEstimator and catalogue_error are used; the other
# imports are part of what loading this module needs (latticor is loaded first).
import logging
import math  # noqa: F401
import os  # noqa: F401
import tempfile  # noqa: F401
import time  # noqa: F401
import uuid  # noqa: F401
import warnings  # noqa: F401
from abc import ABC, abstractmethod
from operator import itemgetter  # noqa: F401

import numpy as np  # noqa: F401
from sklearn.base import BaseEstimator

from tessan_ts_libs.ombrel.joint_optimizers.pipeline.latticor import OMBRELParamGrid  # noqa: F401
from tessan_ts_libs.utils.messages.messages import catalogue_error

# Named after the file path rather than the dotted name, on purpose; nothing writes to it.
LOGGER = logging.getLogger(__file__)

_PLATFORM_ALIASES = {"spark": "spark_node_random_search", "celery": "celery_node_random_search"}


class OMBRELAuto(ABC):
    """Base (abstract) class implementing the default version of the pipeline, upon which the
    other automatic pipelines are built."""

    @abstractmethod
    def fit(self, X, y, **fit_params):
        pass

    @abstractmethod
    def predict(self, X):
        pass


class OMBRELAutoPipeline(OMBRELAuto, BaseEstimator):
    """Base (abstract) class of the automatic pipelines."""

    @abstractmethod
    def __init__(
        self,
        level,
        save_prefix,
        execution_platform,
        cv,
        scoring,
        stages,
        execution_time_per_pipeline,
        num_options_per_pipeline_for_random_search,
        num_option_per_pipeline_for_intelligent_search,
        total_execution_time,
        bayesian_paramgrid,
        mivrak_paramgrid,
        param_grid,
        execution_round,
        **kwarg,
    ):
        self.level = level
        self.save_prefix = save_prefix
        self.execution_platform = execution_platform
        self.cv = cv
        self.scoring = scoring
        self.stages = stages
        self.execution_time_per_pipeline = execution_time_per_pipeline
        self.num_options_per_pipeline_for_random_search = num_options_per_pipeline_for_random_search
        self.num_option_per_pipeline_for_intelligent_search = num_option_per_pipeline_for_intelligent_search
        self.total_execution_time = total_execution_time
        self.bayesian_paramgrid = bayesian_paramgrid
        self.mivrak_paramgrid = mivrak_paramgrid
        self.execution_round = execution_round
        self._top_k_bottom_nodes = 3
        self._top_k_paths = 3
        self.best_score_so_far = None
        self.explored_estimator = []
        self.explored_score = []
        self.csv_filename = ""
        self.dill_filename = ""
        self.estimator_id = 1
        self.best_path_info = None
        self.number_of_combinations = 0
        self.param_grid = param_grid
        if isinstance(execution_platform, str) and execution_platform in _PLATFORM_ALIASES:
            self.execution_platform = _PLATFORM_ALIASES[execution_platform]
        if execution_platform is None:
            self.execution_platform = "spark_node_random_search"
        self.best_estimator_so_far = kwarg.get("best_estimator_so_far")

    @abstractmethod
    def _initialize_default_stages(self):
        pass

    def _get_sklearn_str_repr(self, sk_pipeline):
        text = "[" + "".join(str(step) + "," for step in sk_pipeline.steps) + "]"
        return text.replace(" ", "").replace("\n", "")

    @abstractmethod
    def fit(self, X, y):
        if self.best_estimator_so_far is None:
            raise catalogue_error(Exception, "TESSANTSLIBS0016E")
        self.best_estimator_so_far.fit(X, y)
        return self

    @abstractmethod
    def predict(self, X):
        if self.best_estimator_so_far is None:
            return None
        return self.best_estimator_so_far.predict(X)

    def predict_proba(self, X):
        estimator = self.best_estimator_so_far
        if estimator is None:
            return None
        # Listed names, not attribute look-ups: a pipeline lists methods its last step may lack.
        names = dir(estimator)
        if "predict_proba" in names:
            return estimator.predict_proba(X)
        if "decision_function" in names:
            return estimator.decision_function(X)
        raise catalogue_error(Exception, "TESSANTSLIBS0017E")

    def get_params(self, deep=True):
        params = super().get_params(deep=deep)
        params["best_estimator_so_far"] = self.best_estimator_so_far
        return params

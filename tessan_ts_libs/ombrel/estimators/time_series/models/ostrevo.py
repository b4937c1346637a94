"""Windowed pipeline forecaster and its auto-ensemble presets.

``OMBRELTimeSeriesEstimator`` runs transformer steps that turn the pair (X, y) into a new pair,
then a final estimator, over flattened look-back windows; it forecasts one or several steps
(recursively or all at once), predicts over sliding windows and gives prediction intervals.
The presets build a windowing transformer and an automatic ensemble regressor for the caller.
The work lives in ``_windowed_estimator`` and ``_auto_ensemblers``.
"""

# Loading the module is meant to need these, in this order; the classes use what they need.
import copy  # noqa: F401
import random  # noqa: F401
import time  # noqa: F401
import warnings  # noqa: F401
from multiprocessing import cpu_count  # noqa: F401
from random import randint  # noqa: F401

import numpy as np  # noqa: F401
import pandas as pd  # noqa: F401
from joblib import Parallel, delayed  # noqa: F401
from sklearn.base import BaseEstimator, RegressorMixin  # noqa: F401
from sklearn.model_selection import cross_val_score  # noqa: F401

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor, OMBRELEnsemble  # noqa: F401
from tessan_ts_libs.ombrel.estimators.utils.tidelane import (  # noqa: F401
    check_model_type_is_dl,
    check_object_is_estimator,
    get_optimized_n_jobs,  # noqa: F401
    prepare_regressor,  # noqa: F401
)
from tessan_ts_libs.ombrel.joint_optimizers.auto.fundamor import OMBRELAuto  # noqa: F401
from tessan_ts_libs.ombrel.transformers.feature_engineering.base import TargetTransformer  # noqa: F401
from tessan_ts_libs.ombrel.transformers.preprocessing.lumbrix import (  # noqa: F401
    DifferenceFlatten,
    DifferenceNormalizedFlatten,
    Flatten,
    LocalizedFlatten,
    NormalizedFlatten,
)
from tessan_ts_libs.utils.messages.messages import Messages  # noqa: F401
from tessan_ts_libs.utils.score import Score  # noqa: F401

from ._auto_ensemblers import (  # noqa: E402
    DifferenceFlattenAutoEnsembler,
    FlattenAutoEnsembler,
    LocalizedFlattenAutoEnsembler,
)
from ._windowed_estimator import OMBRELTimeSeriesEstimator, neg_mean_absolute_error_scorer  # noqa: E402

__all__ = [
    "OMBRELTimeSeriesEstimator",
    "FlattenAutoEnsembler",
    "DifferenceFlattenAutoEnsembler",
    "LocalizedFlattenAutoEnsembler",
    "neg_mean_absolute_error_scorer",
]

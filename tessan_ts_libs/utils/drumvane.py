"""The best-imputer search: whether a table needs imputing, which candidate fills it best, and the fit
parameters that let a pipeline's prepared imputers skip their fit."""

import copy
import inspect

import numpy as np
from sklearn.pipeline import Pipeline

from tessan_ts_libs.ombrel.imputers.interpolators import PreMLImputer
from tessan_ts_libs.utils._validation import as_table
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401

_TOO_MANY_MISSING = "TESSANTSLIBS0060E"
_NO_CANDIDATES = "TESSANTSLIBS0061E"
_SAMPLED_ROWS = 3000
_IMPUTER_STEP_SUFFIX = "_imputer"


def _missing_mask(X, missing_val_identifier):
    """The missing cells of ``X`` as a (rows, columns) mask; a data frame or one series is accepted."""
    table = as_table(X)
    if np.isnan(missing_val_identifier):
        return np.isnan(table)
    return table == missing_val_identifier


def best_imputer_search_required(X, missing_val_identifier, imputation_threshold):
    """False for a table without missing cells; True when every column's missing share is within
    ``imputation_threshold``; otherwise an exception naming the first column (1-based) beyond it."""
    if X is None:
        return False
    x_mask = _missing_mask(X, missing_val_identifier)
    if np.count_nonzero(x_mask) == 0:
        return False
    for i in range(x_mask.shape[1]):
        share = np.count_nonzero(x_mask[:, i]) / len(x_mask)
        if share > imputation_threshold:
            print(i, share)
            raise catalogue_error(Exception, _TOO_MANY_MISSING, i + 1)
    return True


def search_best_imputer(X, imputers, imputation_threshold, missing_val_identifier):
    """The best of the candidate ``imputers`` for ``X``, its score, and every (candidate, score) pair.

    Candidates are scored on a copy of the table (its last 3000 rows when it is longer) and fitted
    in place; without missing cells, or with a single candidate, nothing is scored and the score
    is 0.0.
    """
    if len(imputers) < 1:
        raise catalogue_error(Exception, _NO_CANDIDATES)
    if not best_imputer_search_required(X, missing_val_identifier, imputation_threshold):
        return imputers[-1], 0.0, [(imputers[-1], 0.0)]
    if len(imputers) == 1:
        return imputers[0], 0.0, [(imputers[0], 0.0)]
    pre_ml_imputer = PreMLImputer(
        missing_values=missing_val_identifier, random_sample_size=_SAMPLED_ROWS if len(X) > _SAMPLED_ROWS else None
    )
    pre_ml_imputer.default_options = imputers
    pre_ml_imputer.transform(copy.copy(X))
    best_imputer, best_imputer_score = pre_ml_imputer.get_best_imputer()
    return best_imputer, best_imputer_score, pre_ml_imputer.get_performance_score()


def get_skip_imputer_params(pipeline, /):
    """Fit parameters that make every imputer step of ``pipeline`` that takes fit parameters skip its fit."""
    tmp_fit_params = {}
    if isinstance(pipeline, Pipeline):
        for step_name_, step in pipeline.named_steps.items():
            if step_name_.endswith(_IMPUTER_STEP_SUFFIX) and "fit_params" in inspect.signature(step.fit).parameters:
                tmp_fit_params[step_name_ + "__skip_fit"] = True
    return tmp_fit_params

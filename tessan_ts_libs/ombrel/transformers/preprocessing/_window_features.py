"""Transformers that summarise each window by named features: fixed, custom and the shared path."""

import importlib
import sys
from multiprocessing import cpu_count

import numpy as np
import pandas as pd
from joblib import Parallel, delayed

from tessan_ts_libs.utils._workers import worker_count

from ._feature_batch import batch_plan, exact_float64
from ._windowing import TimeTensorTransformer, layout_targets

_FACE = __package__ + ".lumbrix"


def _feature_lists(func_name, pd_name):
    """The module's feature lists named, read at call time so that changes to them count."""
    face = sys.modules.get(_FACE) or importlib.import_module(_FACE)
    return (
        None if func_name is None else getattr(face, func_name),
        None if pd_name is None else getattr(face, pd_name),
    )


def _per_window_table(transformer, windows, func_list, pd_func_list):
    """The features of every window from its own joblib task, and the labels of the first row."""
    # one frame at a time, as the workers ask for them: a frame per window up front costs
    # gigabytes on a long table
    rows = Parallel(n_jobs=transformer.n_jobs)(
        delayed(transformer._apply_transformer_func)(
            pd.DataFrame(window), func_list=func_list, pd_func_list=pd_func_list
        )
        for window in windows
    )
    return np.array([row.to_numpy().ravel().tolist() for row in rows]), list(rows[0].columns)


def extract_features(transformer, windows, func_list, pd_func_list):
    """The feature table of the windows, one row per window, and sets ``_output_data_dim``.

    The batch kernel computes the names it knows for all windows at once; every other name
    goes through ``_apply_transformer_func``, one joblib task per window. Both give the same
    values; float32, float16 and bool windows reach both as float64.
    """
    if func_list is None and pd_func_list is None:
        raise ValueError("func_list and pd_func_list are both None: there is no feature to compute")
    windows = exact_float64(windows)
    plan = batch_plan(windows, func_list, pd_func_list)
    if plan is None:
        table, _ = _per_window_table(transformer, windows, func_list, pd_func_list)
    else:
        table = plan.kernel_table(transformer.n_jobs)
        rest_functions, rest_aggregations = plan.rest
        if rest_functions is not None or rest_aggregations is not None:
            rest = _per_window_table(transformer, windows, rest_functions, rest_aggregations)
            table = plan.join(table, *rest)
    transformer._output_data_dim = (None, table.shape[1])
    return table


# The family's classes derive from TimeTensorTransformer alone; these two functions are the
# constructor and transform that they share.


def _init_family(transformer, feature_col_index, target_col_index, lookback_win, pred_win, n_jobs):
    """Stores the window settings, ``n_jobs`` (below 1 meaning 1) and the window bounds."""
    TimeTensorTransformer.__init__(
        transformer,
        feature_col_index=feature_col_index,
        target_col_index=target_col_index,
        lookback_win=lookback_win,
        pred_win=pred_win,
    )
    transformer.n_jobs = worker_count(n_jobs)
    transformer.lookback_win_min = 3
    transformer.pred_win_min = 0
    transformer._input_data_dim = (None, len(feature_col_index))


def _check_names(names, argument):
    # A text is a sequence too: its letters would be looked up as feature names.
    if isinstance(names, str):
        raise TypeError(f"{argument}={names!r} must be a list of names, not one text: " f"write [{names!r}]")


def _transform_family(transformer, X, current_lists):
    """(feature table, targets) of every window, with the lists that ``current_lists()`` gives."""
    transformer._check_window_params()
    func_list, pd_func_list = current_lists()
    _check_names(func_list, "func_list")
    _check_names(pd_func_list, "pd_func_list")
    windows, targets = TimeTensorTransformer.transform(transformer, X)
    table = extract_features(transformer, windows, func_list, pd_func_list)
    return table, layout_targets(targets, transformer.pred_win, len(transformer.target_col_index))


_FAMILY_DOC = """{summary}

    Parameters:
        feature_col_index (sequence of int): columns that are windowed and summarised.
        target_col_index (sequence of int): columns that give the targets.
        lookback_win (int): rows per window, at least 4 for ``transform``.
        pred_win (int): rows of the horizon, at least 1 for ``transform``.
        n_jobs (int): parallel workers; any value below 1 means 1.
    """


def _family_member(name, summary, func_name, pd_name):
    """A member class of the family; each gets its own worker-count default at creation."""

    def __init__(self, feature_col_index, target_col_index, lookback_win=1, pred_win=1, n_jobs=cpu_count() - 1):
        _init_family(self, feature_col_index, target_col_index, lookback_win, pred_win, n_jobs)

    def transform(self, X, y=None):
        """Returns (feature table, targets): one row per window, oldest first; ``y`` is ignored."""
        return _transform_family(self, X, lambda: _feature_lists(func_name, pd_name))

    return type(
        name,
        (TimeTensorTransformer,),
        {
            "__init__": __init__,
            "transform": transform,
            "__doc__": _FAMILY_DOC.format(summary=summary),
            "__module__": __name__,
            "__qualname__": name,
        },
    )


WaveletFeatures = _family_member(
    "WaveletFeatures", "Haar wavelet band statistics of every window column.", "FUNC_LIST_WT", None
)
FFTFeatures = _family_member(
    "FFTFeatures", "Real parts of the one-sided Fourier transform of every window column.", "FUNC_LIST_FFT", None
)
SummaryStatistics = _family_member(
    "SummaryStatistics", "Summary statistics of every window column.", None, "PD_FUNC_LIST_SS"
)
AdvancedSummaryStatistics = _family_member(
    "AdvancedSummaryStatistics", "Change, trend and location features of every window column.", "FUNC_LIST_ASS", None
)
HigherOrderStatistics = _family_member(
    "HigherOrderStatistics",
    "Quartiles, sum, skewness and kurtosis of every window column.",
    "FUNC_LIST_HOF",
    "PD_FUNC_LIST_HOF",
)
TimeSeriesFeatureUnion = _family_member(
    "TimeSeriesFeatureUnion",
    "All the fixed feature sets of every window column together.",
    "FUNC_LIST_UNION",
    "PD_FUNC_LIST_UNION",
)


class customTimeSeriesFeatures(TimeTensorTransformer):
    """Features chosen by the caller, for every window column.

    Parameters:
        feature_col_index (sequence of int): columns that are windowed and summarised.
        target_col_index (sequence of int): columns that give the targets.
        func_list (list of str or None): registry feature names.
        pd_func_list (list of str or None): pandas aggregation names.
        lookback_win (int): rows per window, at least 4 for ``transform``.
        pred_win (int): rows of the horizon, at least 1 for ``transform``.
        n_jobs (int): parallel workers; any value below 1 means 1.
    """

    def __init__(
        self,
        feature_col_index,
        target_col_index,
        func_list,
        pd_func_list,
        lookback_win=1,
        pred_win=1,
        n_jobs=cpu_count() - 1,
    ):
        _init_family(self, feature_col_index, target_col_index, lookback_win, pred_win, n_jobs)
        self.func_list = func_list
        self.pd_func_list = pd_func_list

    def transform(self, X, y=None):
        """Returns (feature table, targets) of the current lists; ``y`` is ignored."""
        return _transform_family(self, X, lambda: (self.func_list, self.pd_func_list))

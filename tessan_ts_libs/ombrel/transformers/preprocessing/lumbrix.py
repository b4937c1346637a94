"""Windowed time-series transformers.

Cut a numeric table into look-back windows of its feature columns and prediction targets of its
target columns, and turn the windows into flat rows (plain, per column, normalised, differenced)
or into rows of named features computed through the feature registry.
"""

# The names the transformers use, imported in this order when the module loads (the work itself
# lives in the private modules below). Kept although this module does not use them itself: code
# imports them from here.
from multiprocessing import cpu_count  # noqa: F401

import numpy as np  # noqa: F401
import pandas as pd  # noqa: F401
from joblib import Parallel, delayed  # noqa: F401
from sklearn.utils import check_random_state  # noqa: F401
from sklearn.utils.validation import check_array, check_is_fitted  # noqa: F401

from tessan_ts_libs.ombrel.transformers.feature_engineering.base import DataTransformer, TargetTransformer  # noqa: F401
from tessan_ts_libs.ombrel.transformers.feature_engineering.timeseries.tabrino import mapper  # noqa
from tessan_ts_libs.utils.messages.messages import Messages  # noqa: F401

PD_FUNC_LIST_SS = ["mean", "max", "min", "median", "sum", "std", "var"]
FUNC_LIST_ASS = [
    "rate_of_change",
    "sum_of_change",
    "absoluate_sum_of_change",
    "trend_slop",
    "abs_energy",
    "mean_abs_change",
    "mean_change",
    "mean_second_derivate_central",
    "count_above_mean",
    "count_below_mean",
    "last_location_of_maximum",
    "first_location_of_maximum",
    "corr_coefficient",
]
FUNC_LIST_WT = ["wavelet_feature_haar"]
FUNC_LIST_FFT = ["fft_coefficient_real"]
FUNC_LIST_HOF = ["quantile_25", "quantile_75", "quantile_range"]
PD_FUNC_LIST_HOF = ["sum", "skew", "kurt"]
FUNC_LIST_UNION = FUNC_LIST_ASS + FUNC_LIST_WT + FUNC_LIST_FFT + FUNC_LIST_HOF
PD_FUNC_LIST_UNION = PD_FUNC_LIST_SS + PD_FUNC_LIST_HOF

from ._flatten import (  # noqa: E402
    DifferenceFlatten,
    DifferenceNormalizedFlatten,
    Flatten,
    LocalizedFlatten,
    NormalizedFlatten,
)
from ._random_windows import RandomTimeSeriesFeatures, RandomTimeTensorTransformer  # noqa: E402
from ._window_features import (  # noqa: E402
    AdvancedSummaryStatistics,
    FFTFeatures,
    HigherOrderStatistics,
    SummaryStatistics,
    TimeSeriesFeatureUnion,
    WaveletFeatures,
    customTimeSeriesFeatures,
)
from ._windowing import TimeTensorTransformer  # noqa: E402

__all__ = [
    "TimeTensorTransformer",
    "Flatten",
    "WaveletFeatures",
    "FFTFeatures",
    "SummaryStatistics",
    "AdvancedSummaryStatistics",
    "HigherOrderStatistics",
    "TimeSeriesFeatureUnion",
    "customTimeSeriesFeatures",
    "RandomTimeTensorTransformer",
    "RandomTimeSeriesFeatures",
    "NormalizedFlatten",
    "DifferenceFlatten",
    "DifferenceNormalizedFlatten",
    "LocalizedFlatten",
    "PD_FUNC_LIST_SS",
    "FUNC_LIST_ASS",
    "FUNC_LIST_WT",
    "FUNC_LIST_FFT",
    "FUNC_LIST_HOF",
    "PD_FUNC_LIST_HOF",
    "FUNC_LIST_UNION",
    "PD_FUNC_LIST_UNION",
]

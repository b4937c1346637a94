"""Flatten imputers: ``FlattenImputer`` configured with scikit-learn's KNN or iterative imputer."""

import numpy as np
from sklearn.experimental import enable_iterative_imputer  # noqa: F401  (offers IterativeImputer)
from sklearn.impute import IterativeImputer, KNNImputer

from tessan_ts_libs.ombrel.imputers.base import FlattenImputer
from tessan_ts_libs.ombrel.imputers.interpolators import PreMLImputer

_PARAMETERS_DOC = """
    Parameters:
    time_column (int): the time column (-1: none).
    missing_values (obj): the value that marks a missing cell.
    enable_fillna (boolean): fill backward and forward.
    order (int): the look-back window.
    base_imputer (obj): the base imputer object.
    model_imputer (obj): the model imputer object.
    """


class FlattenIterativeImputer(FlattenImputer):
    __doc__ = "Flatten imputer over scikit-learn's IterativeImputer.\n" + _PARAMETERS_DOC

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=PreMLImputer(),
        model_imputer=IterativeImputer(),
    ):
        super().__init__(
            time_column=time_column,
            missing_values=missing_values,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            model_imputer=model_imputer,
        )


class FlattenKNNImputer(FlattenImputer):
    __doc__ = "Flatten imputer over scikit-learn's KNNImputer.\n" + _PARAMETERS_DOC

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=PreMLImputer(),
        model_imputer=KNNImputer(),
    ):
        super().__init__(
            time_column=time_column,
            missing_values=missing_values,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            model_imputer=model_imputer,
        )

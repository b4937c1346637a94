"""The imputer catalogue: seventeen imputers under short names, their display names and default list.

A catalogue class is a thin subclass of one finished imputer: its class name is its catalogue
key, it names the two settings every imputer has ``ts_icol_loc`` and ``missing_val_identifier``,
and it fixes the catalogue's defaults.
"""

import copy
from typing import List

import numpy as np
from sklearn.ensemble import RandomForestRegressor
from sklearn.experimental import enable_iterative_imputer  # noqa: F401  (offers IterativeImputer)
from sklearn.impute import IterativeImputer, KNNImputer

from tessan_ts_libs.ombrel.imputers.fillomar import PredictiveImputer
from tessan_ts_libs.ombrel.imputers.interpolators import (
    AkimaImputer,
    BaryCentricImputer,
    CubicImputer,
    LinearImputer,
    PolynomialImputer,
    PreMLImputer,
    QuadraticImputer,
    SplineImputer,
)
from tessan_ts_libs.ombrel.imputers.planifil import FlattenIterativeImputer, FlattenKNNImputer
from tessan_ts_libs.ombrel.imputers.spectrafil import (  # noqa: F401  (NMFImputer is part of the catalogue's names)
    IncrementalPCAImputer,
    KernelPCAImputer,
    NMFImputer,
    PCAImputer,
    TruncatedSVDImputer,
)
from tessan_ts_libs.zephcast.gappora import ZephcastInterpolator

IMPUTER_DISPLAY_NAMES = {
    "previous": "Previous",
    "fill": "Fill",
    "next": "Next",
    "flatten_iterative": "FlattenIterative",
    "cubic": "Cubic",
    "linear": "Linear",
    "kernel_pca": "KernelPCA",
    "pca": "PCA",
    "truncated_svd": "TruncatedSVD",
    "incremental_pca": "IncrementalPCA",
    "flatten_knn": "FlattenKNN",
    "akima": "Akima",
    "barycentric": "Barycentric",
    "polynomial": "Polynomial",
    "predictive": "Predictive",
    "quadratic": "Quadratic",
    "spline": "Spline",
}

_FILL_KEYWORDS = ("imputer_fill_type", "imputer_fill_value")
_ENGINE_ONLY_KEYWORDS = ("ts_ocol_loc", "default_value")


class TessanTSImputer:
    """Builds, filters and names the catalogue's imputers."""

    @staticmethod
    def get_default_imputer_list(**parameters):
        """One new imputer of every catalogue class, all built from the same keyword settings."""
        fill_parameters = copy.deepcopy(parameters)
        for key in _FILL_KEYWORDS:
            parameters.pop(key, None)
        zephcast_imputers = [previous(**parameters), fill(**fill_parameters), next(**parameters)]
        for key in _ENGINE_ONLY_KEYWORDS:
            parameters.pop(key, None)
        ombrel_imputers = [
            cls(**parameters)
            for cls in (
                pca,
                kernel_pca,
                truncated_svd,
                incremental_pca,
                flatten_iterative,
                flatten_knn,
                predictive,
                polynomial,
                spline,
                cubic,
                akima,
                linear,
                barycentric,
                quadratic,
            )
        ]
        return zephcast_imputers + ombrel_imputers

    @staticmethod
    def filtered_imputer_list(available_imputers: List, valid_imputers: List[str]) -> List:
        """The imputers whose class name is among ``valid_imputers``, in their own order."""
        return [imputer for imputer in available_imputers if imputer.__class__.__name__ in valid_imputers]

    @staticmethod
    def get_display_name(imputer: object):
        return IMPUTER_DISPLAY_NAMES[imputer.__class__.__name__]

    @staticmethod
    def get_imputer_name(imputer: object):
        return f"{imputer.__class__.__name__}_imputer"


class previous(ZephcastInterpolator):
    """Fills a gap with the value of the known row before it: ``ZephcastInterpolator``, "prev"."""

    def __init__(
        self, append_tranform=False, ts_icol_loc=-1, ts_ocol_loc=-1, missing_val_identifier=np.nan, default_value=0.0
    ):
        super().__init__(
            interpolator_type="prev",
            append_tranform=append_tranform,
            ts_icol_loc=ts_icol_loc,
            ts_ocol_loc=ts_ocol_loc,
            missing_val_identifier=missing_val_identifier,
            default_value=default_value,
        )


class fill(ZephcastInterpolator):
    """Fills the gaps with a constant, the mean or the median: ``ZephcastInterpolator``, "fill"."""

    def __init__(
        self,
        append_tranform=False,
        ts_icol_loc=-1,
        ts_ocol_loc=-1,
        missing_val_identifier=np.nan,
        default_value=0.0,
        imputer_fill_type="value",
        imputer_fill_value=0.0,
    ):
        super().__init__(
            interpolator_type="fill",
            append_tranform=append_tranform,
            ts_icol_loc=ts_icol_loc,
            ts_ocol_loc=ts_ocol_loc,
            missing_val_identifier=missing_val_identifier,
            default_value=default_value,
            imputer_fill_type=imputer_fill_type,
            imputer_fill_value=imputer_fill_value,
        )


class next(ZephcastInterpolator):  # noqa: A001  (the catalogue's name for it)
    """Fills a gap with the value of the known row after it: ``ZephcastInterpolator``, "next"."""

    def __init__(
        self, append_tranform=False, ts_icol_loc=-1, ts_ocol_loc=-1, missing_val_identifier=np.nan, default_value=0.0
    ):
        super().__init__(
            interpolator_type="next",
            append_tranform=append_tranform,
            ts_icol_loc=ts_icol_loc,
            ts_ocol_loc=ts_ocol_loc,
            missing_val_identifier=missing_val_identifier,
            default_value=default_value,
        )


def _keep_catalogue_names(imputer, ts_icol_loc, missing_val_identifier):
    """Stores the catalogue's names of the two common settings once the base has stored its own."""
    imputer.ts_icol_loc = ts_icol_loc
    imputer.missing_val_identifier = missing_val_identifier


class pca(PCAImputer):
    """Fills the lag matrix by PCA reconstruction (scikit-learn's ``PCA``): ``PCAImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=3,
        whiten=False,
        svd_solver="auto",
        random_state=42,
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            scaler=scaler,
            max_iter=max_iter,
            tol=tol,
            n_components=n_components,
            whiten=whiten,
            svd_solver=svd_solver,
            random_state=random_state,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class kernel_pca(KernelPCAImputer):
    """Fills the lag matrix by kernel PCA reconstruction: ``KernelPCAImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=3,
        kernel="linear",
        random_state=42,
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            scaler=scaler,
            max_iter=max_iter,
            tol=tol,
            n_components=n_components,
            kernel=kernel,
            random_state=random_state,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class truncated_svd(TruncatedSVDImputer):
    """Fills the lag matrix by truncated SVD reconstruction: ``TruncatedSVDImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=3,
        algorithm="randomized",
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            scaler=scaler,
            max_iter=max_iter,
            tol=tol,
            n_components=n_components,
            algorithm=algorithm,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class incremental_pca(IncrementalPCAImputer):
    """Fills the lag matrix by incremental PCA reconstruction: ``IncrementalPCAImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=3,
        whiten=False,
        batch_size=None,
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            scaler=scaler,
            max_iter=max_iter,
            tol=tol,
            n_components=n_components,
            whiten=whiten,
            batch_size=batch_size,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class flatten_iterative(FlattenIterativeImputer):
    """Fills the lag matrix with scikit-learn's ``IterativeImputer``: ``FlattenIterativeImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        model_imputer=IterativeImputer(),
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            model_imputer=model_imputer,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class flatten_knn(FlattenKNNImputer):
    """Fills the lag matrix with scikit-learn's ``KNNImputer``: ``FlattenKNNImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        base_imputer=PreMLImputer(),
        model_imputer=KNNImputer(),
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            model_imputer=model_imputer,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class predictive(PredictiveImputer):
    """Refines a base imputation with one random-forest regression per column: ``PredictiveImputer``."""

    def __init__(
        self,
        ts_icol_loc=-1,
        missing_val_identifier=np.nan,
        enable_fillna=True,
        order=5,
        max_iter=10,
        tol=0.001,
        base_imputer=PreMLImputer(),
        base_model=RandomForestRegressor(n_estimators=10, n_jobs=-1, random_state=33),
    ):
        super().__init__(
            time_column=ts_icol_loc,
            missing_values=missing_val_identifier,
            enable_fillna=enable_fillna,
            order=order,
            max_iter=max_iter,
            tol=tol,
            base_imputer=base_imputer,
            base_model=base_model,
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class polynomial(PolynomialImputer):
    """Fills by pandas' polynomial interpolation, order 5 by default: ``PolynomialImputer``."""

    def __init__(self, ts_icol_loc=-1, missing_val_identifier=np.nan, enable_fillna=True, order=5):
        super().__init__(
            time_column=ts_icol_loc, missing_values=missing_val_identifier, enable_fillna=enable_fillna, order=order
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


class spline(SplineImputer):
    """Fills by pandas' spline interpolation, order 3 by default: ``SplineImputer``."""

    def __init__(self, ts_icol_loc=-1, missing_val_identifier=np.nan, enable_fillna=True, order=3):
        super().__init__(
            time_column=ts_icol_loc, missing_values=missing_val_identifier, enable_fillna=enable_fillna, order=order
        )
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)


def _head_only(name, base, method):
    """A catalogue class over an interpolation imputer that takes the common head alone."""

    def __init__(self, ts_icol_loc=-1, missing_val_identifier=np.nan, enable_fillna=True):
        base.__init__(self, time_column=ts_icol_loc, missing_values=missing_val_identifier, enable_fillna=enable_fillna)
        _keep_catalogue_names(self, ts_icol_loc, missing_val_identifier)

    doc = f"Fills by pandas' {method} interpolation: ``{base.__name__}``."
    return type(name, (base,), {"__init__": __init__, "__doc__": doc, "__module__": __name__})


cubic = _head_only("cubic", CubicImputer, "cubic")
quadratic = _head_only("quadratic", QuadraticImputer, "quadratic")
akima = _head_only("akima", AkimaImputer, "Akima")
linear = _head_only("linear", LinearImputer, "linear")
barycentric = _head_only("barycentric", BaryCentricImputer, "barycentric")

"""Decomposition imputers: ``DecompositionImputer`` configured with one of scikit-learn's decompositions.

Each class keeps its decomposition settings as parameters and builds the decomposer from their
current values, at construction and again at every ``fit``, so ``set_params`` takes effect.
"""

import numpy as np
from sklearn.decomposition import NMF, PCA, IncrementalPCA, KernelPCA, TruncatedSVD
from sklearn.impute import SimpleImputer

from tessan_ts_libs.ombrel.imputers.base import DecompositionImputer

# The randomised SVD inside TruncatedSVD and NMF's start is seeded, so that refitting, and a search
# that scores these imputers, give the same answer every time.
_SEED = 0

_COMMON_DOC = """
    Parameters:
    time_column (int): index of the time column (-1: none).
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill what is still missing after the imputation, if anything.
    order (int): lookback order.
    base_imputer (obj): base imputer to use.
    scaler (obj): data scaler object for the decomposition.
    max_iter (int): maximum number of iterations.
    tol (float): tolerance of the iterations.
    n_components (int): number of components.
"""


class _OwnDecomposerImputer(DecompositionImputer):
    """A DecompositionImputer whose subclass builds the decomposer from its own settings."""

    def _init_imputer(self, time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol):
        super().__init__(
            time_column=time_column,
            missing_values=missing_values,
            enable_fillna=enable_fillna,
            order=order,
            base_imputer=base_imputer,
            scaler=scaler,
            decomposer=self._build_decomposer(),
            max_iter=max_iter,
            tol=tol,
        )


class PCAImputer(_OwnDecomposerImputer):
    __doc__ = (
        "Imputer using PCA\n"
        + _COMMON_DOC
        + """    whiten (boolean): whether to whiten.
    svd_solver (str): solver.
    random_state (int): random state.
    """
    )

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=SimpleImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=None,
        whiten=False,
        svd_solver="auto",
        random_state=42,
    ):
        self.n_components = n_components
        self.whiten = whiten
        self.svd_solver = svd_solver
        self.random_state = random_state
        self._init_imputer(time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol)

    def _build_decomposer(self):
        return PCA(
            n_components=self.n_components,
            whiten=self.whiten,
            svd_solver=self.svd_solver,
            random_state=self.random_state,
        )


class KernelPCAImputer(_OwnDecomposerImputer):
    __doc__ = (
        "Imputer using KernelPCA\n"
        + _COMMON_DOC
        + """    kernel (str): kernel to use.
    random_state (int): random state.
    """
    )

    # The learnt inverse map of kernel PCA has no offset: without centring, fills of a series
    # far from zero land far from its level.
    _centres_lags = True

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=SimpleImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=None,
        kernel="linear",
        random_state=42,
    ):
        self.n_components = n_components
        self.kernel = kernel
        self.random_state = random_state
        self._init_imputer(time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol)

    def _build_decomposer(self):
        return KernelPCA(
            n_components=self.n_components,
            kernel=self.kernel,
            random_state=self.random_state,
            fit_inverse_transform=True,
        )


class TruncatedSVDImputer(_OwnDecomposerImputer):
    __doc__ = (
        "Imputer using TruncatedSVD\n"
        + _COMMON_DOC
        + """    algorithm (str): algorithm to use.
    """
    )

    # Two components by default: TruncatedSVD cannot be built without a number of components.
    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=SimpleImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=2,
        algorithm="randomized",
    ):
        self.n_components = n_components
        self.algorithm = algorithm
        self._init_imputer(time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol)

    def _build_decomposer(self):
        return TruncatedSVD(n_components=self.n_components, algorithm=self.algorithm, random_state=_SEED)


class NMFImputer(_OwnDecomposerImputer):
    __doc__ = (
        "Imputer using NMF\n"
        + _COMMON_DOC
        + """    l1_ratio (float): regularisation mixing parameter.
    """
    )

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=SimpleImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=None,
        l1_ratio=0.2,
    ):
        self.n_components = n_components
        self.l1_ratio = l1_ratio
        self._init_imputer(time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol)

    def _build_decomposer(self):
        return NMF(n_components=self.n_components, l1_ratio=self.l1_ratio, random_state=_SEED)


class IncrementalPCAImputer(_OwnDecomposerImputer):
    __doc__ = (
        "Imputer using IncrementalPCA\n"
        + _COMMON_DOC
        + """    whiten (boolean): whether to whiten.
    batch_size (int): batch size.
    """
    )

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=SimpleImputer(),
        scaler=None,
        max_iter=10,
        tol=0.001,
        n_components=None,
        whiten=False,
        batch_size=None,
    ):
        self.n_components = n_components
        self.whiten = whiten
        self.batch_size = batch_size
        self._init_imputer(time_column, missing_values, enable_fillna, order, base_imputer, scaler, max_iter, tol)

    def _build_decomposer(self):
        return IncrementalPCA(n_components=self.n_components, whiten=self.whiten, batch_size=self.batch_size)

"""Bases of the toolkit's time-series imputers.

``TSImputer`` carries the settings every imputer shares, the skip protocol of ``fit`` and the
conversion between a table and its lag matrix. ``DecompositionImputer`` and ``FlattenImputer``
fill a table by looking at runs of ``order`` consecutive rows: both pre-fill with a base imputer
and refine with a model, a matrix decomposition or a scikit-learn model imputer. Sub-estimators
are cloned from the current parameters at ``fit``, so objects that share a default never share
fitted state.
"""

import numpy as np
from sklearn.base import BaseEstimator, TransformerMixin, clone
from sklearn.impute import SimpleImputer
from sklearn.utils.validation import check_array, check_is_fitted

from tessan_ts_libs.ombrel.imputers._tables import (
    check_enough_rows,
    check_every_column_known,
    effective_order,
    fill_forward_then_backward,
    lag_matrix,
    prepared_table,
    table_from_lags,
)
from tessan_ts_libs.utils._validation import check_int_at_least

_CONVERGENCE_EPS = 1e-12


class TSImputer(TransformerMixin, BaseEstimator):
    """Base of the time-series imputers.

    Parameters:
    time_column (int): time column, -1 for none.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill what stays missing forward, then backward.
    """

    def __init__(self, time_column=-1, missing_values=np.nan, enable_fillna=True):
        self.time_column = time_column
        self.missing_values = missing_values
        self.enable_fillna = enable_fillna

    def fit(self, X, y=None, **fit_params):
        """Nothing to learn; ``skip_fit`` is accepted like every other fit parameter."""
        return self

    def fit_transform(self, X, y=None, **fit_params):
        return self.fit(X, y, **fit_params).transform(X)

    def get_X(self, X, order):
        """The lag matrix of order ``order`` of the table ``X``; records the table's shape."""
        table = check_array(X, force_all_finite="allow-nan")
        self.original_shape = table.shape
        return lag_matrix(table, check_int_at_least(order, "order", 1))

    def get_TS(self, X, order=None):
        """The table of the shape recorded by ``get_X``, each cell the mean of its copies in ``X``."""
        n_rows, n_cols = _recorded_shape(self)
        return table_from_lags(np.asarray(X, dtype=np.float64), n_rows, n_cols)


def _recorded_shape(imputer):
    shape = imputer.original_shape
    return shape[0], (shape[1] if len(shape) > 1 else 1)


class _WindowModelImputer(TSImputer):
    """What the decomposition and flatten imputers share: preparing, pre-filling and finishing."""

    def _check_fit_settings(self):
        pass

    def fit(self, X, y=None, **fit_params):
        if fit_params.get("skip_fit"):
            return self
        self._check_fit_settings()
        table, order = self._prepared(X)
        if table.shape[0] < order:
            raise ValueError(f"X has {table.shape[0]} rows, fewer than order={order}")
        self.base_imputer_ = SimpleImputer() if self.base_imputer is None else clone(self.base_imputer)
        self._fit_model(table, order)
        self.n_features_in_ = table.shape[1]
        return self

    def transform(self, X):
        check_is_fitted(self, "n_features_in_")
        table, order = self._prepared(X)
        if table.shape[1] != self.n_features_in_:
            raise ValueError(f"X has {table.shape[1]} columns; the imputer was fitted on {self.n_features_in_}")
        if not np.isnan(table).any():
            return table
        check_enough_rows(table, order)
        filled = table_from_lags(self._filled_lags(table, order), *table.shape)
        known = ~np.isnan(table)
        filled[known] = table[known]
        return fill_forward_then_backward(filled) if self.enable_fillna else filled

    def _prepared(self, X):
        table = prepared_table(X, self.missing_values)
        check_every_column_known(table)
        return table, effective_order(self.order)

    def _base_filled(self, table):
        """The base imputer's fill of the table, refitted on the data at hand."""
        return np.asarray(self.base_imputer_.fit_transform(table), dtype=np.float64)


class DecompositionImputer(_WindowModelImputer):
    """Fills the lag matrix by alternating a low-rank reconstruction and the known cells.

    The base imputer gives the starting values of the missing cells; the decomposer, fitted on
    the pre-filled lag matrix, is then used to reconstruct it, and the missing cells take the
    reconstructed values until they move by less than ``tol`` (relative) or ``max_iter`` passes
    have run.

    Parameters:
    time_column (int): time column.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill what stays missing forward, then backward.
    order (int): lookback window; below 1, single rows.
    base_imputer (obj): imputer of the starting values (a SimpleImputer when None).
    scaler (obj): scaler applied to the lag matrix before the decomposition, or None.
    decomposer (obj): decomposition with transform and inverse_transform.
    max_iter (int): maximum number of passes, at least 1.
    tol (float): relative change of the missing cells at which the passes stop.
    """

    # Whether the lag matrix is centred on its training column means before the decomposition
    # (and the means added back after): for decompositions whose reconstruction has no offset.
    _centres_lags = False

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        base_imputer=None,
        scaler=None,
        decomposer=None,
        max_iter=10,
        tol=0.001,
    ):
        super().__init__(time_column=time_column, missing_values=missing_values, enable_fillna=enable_fillna)
        self.order = order
        self.base_imputer = base_imputer
        self.scaler = scaler
        self.decomposer = decomposer
        self.max_iter = max_iter
        self.tol = tol

    def _build_decomposer(self):
        """A new decomposer from the current parameters; subclasses build theirs from their own."""
        return clone(self.decomposer)

    def _check_fit_settings(self):
        check_int_at_least(self.max_iter, "max_iter", 1)
        if self.decomposer is None and type(self)._build_decomposer is DecompositionImputer._build_decomposer:
            raise ValueError("decomposer is None: a DecompositionImputer needs a decomposition")

    def _fit_model(self, table, order):
        self.scaler_ = None if self.scaler is None else clone(self.scaler)
        self.decomposer_ = self._build_decomposer()
        lags, missing = self._starting_lags(table, order, fit=True)
        self._iterate(lags, missing, refit=True)

    def _filled_lags(self, table, order):
        lags, missing = self._starting_lags(table, order, fit=False)
        lags = self._iterate(lags, missing, refit=False) + self.lag_means_
        return lags if self.scaler_ is None else self.scaler_.inverse_transform(lags)

    def _starting_lags(self, table, order, fit):
        missing = np.isnan(lag_matrix(table, order))
        lags = lag_matrix(self._base_filled(table), order)
        if self.scaler_ is not None:
            lags = self.scaler_.fit_transform(lags) if fit else self.scaler_.transform(lags)
        lags = np.array(lags, dtype=np.float64)
        if fit:
            self.lag_means_ = lags.mean(axis=0) if self._centres_lags else 0.0
        lags -= self.lag_means_
        return lags, missing

    def _iterate(self, lags, missing, refit):
        """Replaces the missing cells by their reconstruction until they settle.

        When fitting, the decomposer is refitted on every pass; when transforming, the fitted one
        reconstructs. The passes stop once the cells move by less than ``tol`` times the spread of
        the matrix (root mean square), or after ``max_iter`` passes.
        """
        scale = np.std(lags) + _CONVERGENCE_EPS
        for _ in range(self.max_iter):
            if refit:
                self.decomposer_.fit(lags)
            if not missing.any():
                break
            previous = lags[missing]
            rebuilt = self.decomposer_.inverse_transform(self.decomposer_.transform(lags))
            lags[missing] = rebuilt[missing]
            if np.sqrt(np.mean((lags[missing] - previous) ** 2)) < self.tol * scale:
                break
        return lags


class FlattenImputer(_WindowModelImputer):
    """Fills the lag matrix with a scikit-learn model imputer and averages the copies back.

    The model imputer (a KNN or iterative imputer, say) is fitted on the lag matrix, missing cells
    included; a lag-matrix column without any known value is first taken from the base imputer's
    fill, so that the model imputer keeps every column.

    Parameters:
    time_column (int): time column.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill what stays missing forward, then backward.
    order (int): lookback window; below 1, single rows.
    base_imputer (obj): imputer of the lag-matrix columns that hold no known value.
    model_imputer (obj): scikit-learn imputer of the lag matrix.
    """

    def __init__(
        self, time_column=-1, missing_values=np.nan, enable_fillna=True, order=-1, base_imputer=None, model_imputer=None
    ):
        super().__init__(time_column=time_column, missing_values=missing_values, enable_fillna=enable_fillna)
        self.order = order
        self.base_imputer = base_imputer
        self.model_imputer = model_imputer

    def _check_fit_settings(self):
        if self.model_imputer is None:
            raise ValueError("model_imputer is None: a FlattenImputer needs a model imputer")

    def _fit_model(self, table, order):
        self.model_imputer_ = clone(self.model_imputer)
        self.model_imputer_.fit(self._lags_with_known_columns(table, order))

    def _filled_lags(self, table, order):
        return np.asarray(self.model_imputer_.transform(self._lags_with_known_columns(table, order)), dtype=np.float64)

    def _lags_with_known_columns(self, table, order):
        lags = lag_matrix(table, order)
        empty = np.isnan(lags).all(axis=0)
        if empty.any():
            lags[:, empty] = lag_matrix(self._base_filled(table), order)[:, empty]
        return lags

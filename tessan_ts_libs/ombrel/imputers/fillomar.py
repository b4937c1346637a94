"""The predictive imputer: a base imputation refined by one regression model per column."""

import numpy as np
from sklearn.base import clone
from sklearn.ensemble import RandomForestRegressor
from sklearn.impute import SimpleImputer
from sklearn.impute._base import _BaseImputer
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.ombrel.imputers._tables import (
    check_enough_rows,
    check_every_column_known,
    effective_order,
    lag_matrix,
    prepared_table,
)
from tessan_ts_libs.ombrel.imputers.base import TSImputer
from tessan_ts_libs.utils._validation import check_int_at_least
from tessan_ts_libs.utils.messages.messages import Messages  # noqa: F401

_VARIANCE_EPS = 1e-6


def _check_rows_for_order(table, order):
    """Refuses a table too short for its lag matrix to give every model column a known value."""
    n_rows = table.shape[0]
    if n_rows < order:
        raise ValueError(f"X has {n_rows} rows, fewer than order={order}")
    unknown = np.flatnonzero(np.isnan(lag_matrix(table, order)).all(axis=0))
    if unknown.size:
        raise ValueError(
            f"X has {n_rows} rows, too few for order={order}: lag column {int(unknown[0])} holds "
            "no known value to learn from"
        )


class PredictiveImputer(_BaseImputer):
    """Predictive Imputer.

    Parameters:
    time_column (int): time column.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill the backword and forward.
    order (int): lookback window.
    max_iter (int): number of iteration to conduct.
    tol (float): tolerance criteria for early stop.
    base_imputer(obj): base imputer object.
    model_imputer(obj): model imputer object.
    """

    def __init__(
        self,
        time_column=-1,
        missing_values=np.nan,
        enable_fillna=True,
        order=-1,
        max_iter=10,
        tol=0.001,
        base_imputer=SimpleImputer(),
        base_model=RandomForestRegressor(n_estimators=10, n_jobs=-1, random_state=33),
    ):
        self.time_column = time_column
        self.missing_values = missing_values
        self.enable_fillna = enable_fillna
        self.order = order
        self.max_iter = max_iter
        self.tol = tol
        self.base_imputer = base_imputer
        self.base_model = base_model

    def _imputes_over_lags(self):
        return isinstance(self.base_imputer_, TSImputer)

    def _working_tables(self, table):
        """The mask of missing cells and the base imputation, both in the layout the models see."""
        if not self._imputes_over_lags():
            return np.isnan(table), None
        order = effective_order(self.order)
        mask = np.isnan(self.base_imputer_.get_X(table, order=order))
        filled = self.base_imputer_.fit_transform(table)
        return mask, np.array(self.base_imputer_.get_X(filled, order=order), dtype=np.float64)

    def fit(self, X, y=None, **fit_params):
        """Fit the imputer

        Parameters:
        X(array like): input.
        """
        if fit_params.get("skip_fit"):
            return self
        check_int_at_least(self.max_iter, "max_iter", 1)
        table = prepared_table(X, self.missing_values)
        # A copy of the base imputer is fitted, so objects sharing the default never share its state.
        self.base_imputer_ = clone(self.base_imputer)
        check_every_column_known(table)
        if self._imputes_over_lags():
            _check_rows_for_order(table, effective_order(self.order))
        mask, base = self._working_tables(table)
        if base is None:
            base = np.array(self.base_imputer_.fit_transform(table), dtype=np.float64)
        if base.shape != mask.shape:
            raise ValueError("the base imputer changed the table's shape; does a column hold no known value?")
        if base.shape[1] < 2:
            raise ValueError(
                "PredictiveImputer needs at least two model columns to predict one from the others: "
                "give more columns, or a TSImputer base imputer with an order above 1"
            )
        self.most_by_nan = np.argsort(mask.sum(axis=0))[::-1]
        self.estimators_ = [clone(self.base_model) for _ in range(base.shape[1])]
        current = base.copy()
        gammas = []
        for _ in range(self.max_iter):
            for column in self.most_by_nan:
                self._refit_and_fill(column, current, mask)
            variance = np.var(current, axis=0)
            gamma = np.sum((current - base) ** 2 / (_VARIANCE_EPS + variance)) / (_VARIANCE_EPS + mask.sum())
            gammas.append(gamma)
            if len(gammas) > 1 and abs(gammas[-1] - gammas[-2]) < self.tol:
                break
        return self

    def _refit_and_fill(self, column, current, mask):
        features = np.delete(current, column, axis=1)
        missing = mask[:, column]
        model = self.estimators_[column]
        model.fit(features[~missing], current[~missing, column])
        if missing.any():
            current[missing, column] = model.predict(features[missing])

    def transform(self, X):
        """Transform the imputer

        Parameters:
        X(array like): input.
        """
        if X is None:
            return None
        check_is_fitted(self, "estimators_")
        table = prepared_table(X, self.missing_values)
        if self._imputes_over_lags():
            order = effective_order(self.order)
            if table.shape[0] < order:
                check_enough_rows(table, order)
                return table
            mask, working = self._working_tables(table)
        else:
            mask, working = np.isnan(table), np.array(self.base_imputer_.transform(table), dtype=np.float64)
        if working.shape[1] != len(self.estimators_):
            raise ValueError(
                f"X gives {working.shape[1]} model columns; the imputer was fitted on " f"{len(self.estimators_)}"
            )
        for column, model in enumerate(self.estimators_):
            missing = mask[:, column]
            if missing.any():
                working[missing, column] = model.predict(np.delete(working, column, axis=1)[missing])
        if not self._imputes_over_lags():
            return working
        filled = self.base_imputer_.get_TS(working, order=order)
        known = ~np.isnan(table)
        filled[known] = table[known]  # the mean of a known cell's copies may differ in the last bit
        return filled

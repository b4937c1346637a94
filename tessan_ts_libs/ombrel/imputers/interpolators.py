"""Interpolation imputers over pandas' interpolation methods, and the best-of-candidates imputer."""

import inspect
import math
import numbers
import random

import numpy as np
import pandas as pd
from sklearn.utils.validation import check_array

from tessan_ts_libs.ombrel.imputers._tables import (
    is_nan_marker,
    lag_matrix,
    table_from_lags_skipping_nan,
    with_marker_as_nan,
)
from tessan_ts_libs.ombrel.imputers.base import TSImputer
from tessan_ts_libs.utils._validation import as_table, check_int_at_least
from tessan_ts_libs.utils.messages.messages import Messages, catalogue_error  # noqa: F401

_NOT_SELECTED = "TESSANTSLIBS0059E"
_NO_OPTIONS = "TESSANTSLIBS0063E"


class InterpolateImputer(TSImputer):
    """InterpolateImputer using Panda's Extension.

    Parameters:
    time_column (int): time column.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill na after interpolation if any.
    method (str): method.
    kwargs (dict): Keyword arguments.
    """

    def __init__(self, time_column=-1, missing_values=np.nan, enable_fillna=None, method="linear", **kwargs):
        self.enable_fillna = enable_fillna
        self.method = method
        self.kwargs = kwargs
        super().__init__(time_column=time_column, missing_values=missing_values, enable_fillna=enable_fillna)

    def get_params(self, deep=True):
        params = super().get_params(deep=deep)
        if _takes_extra_keywords(type(self)):  # the extra keywords are parameters too, so clone keeps them
            params.update((name, value) for name, value in self.kwargs.items() if name not in params)
        return params

    def set_params(self, **params):
        named = super().get_params(deep=False)
        extra = {name: params.pop(name) for name in list(params) if name in self.kwargs and name not in named}
        self.kwargs = {**self.kwargs, **extra}
        return super().set_params(**params)

    def _interpolation_kwargs(self):
        return self.kwargs

    def transform(self, X):
        """Transform input

        Parameters:
        X(array like): input values.
        """
        if X is None:
            return None
        if isinstance(X, np.ndarray):
            X = pd.DataFrame(X)
        if not is_nan_marker(self.missing_values):
            X = X.mask(X == self.missing_values)  # a new object: the caller's stays as it was
        if not X.isnull().values.any():
            return X.values
        self._check_known_values(X)
        X = X.interpolate(method=self.method, **self._interpolation_kwargs())
        if self.enable_fillna:
            X = X.ffill().bfill()
        return X.values

    def _check_known_values(self, frame):
        """Refuses a column with gaps that holds too few known values for the method to fit."""
        needed, setting = self._known_values_needed()
        if needed is None:
            return
        known = frame.notna().sum(axis=0).to_numpy()
        short = np.flatnonzero(frame.isna().any(axis=0).to_numpy() & (known > 0) & (known < needed))
        if short.size:
            column = int(short[0])
            raise ValueError(
                f"column {column} holds {known[column]} known values; {setting} needs at least "
                f"{needed} in every column with gaps"
            )

    def _known_values_needed(self):
        """(known values a column with gaps needs, the setting that asks for them), or (None, None)."""
        if self.method in _KNOWN_VALUES_NEEDED:
            return _KNOWN_VALUES_NEEDED[self.method], f"method={self.method!r}"
        order = self._interpolation_kwargs().get("order")
        if self.method in ("spline", "polynomial") and isinstance(order, numbers.Integral) and order > 0:
            return int(order) + 1, f"method={self.method!r} with order={order}"
        return None, None


# Fixed-degree methods: a spline of degree k goes through at least k + 1 points.
_KNOWN_VALUES_NEEDED = {"quadratic": 3, "cubic": 4}


def _takes_extra_keywords(cls):
    parameters = inspect.signature(cls.__init__).parameters.values()
    return any(parameter.kind is parameter.VAR_KEYWORD for parameter in parameters)


_ORDERED_DOC = """{summary}

    Parameters:
    time_column (int): time column.
    missing_values (obj): missing value to be imputed.
    enable_fillna (boolean): fill na after interpolation if any.
    order (int): order.
    """


class _OrderedInterpolation(InterpolateImputer):
    """Interpolation with the method ``_method``, whose order is a parameter read when the imputer transforms."""

    _method = None

    def __init__(self, time_column=-1, missing_values=np.nan, enable_fillna=True, order=1):
        self.order = order
        super().__init__(
            time_column=time_column,
            missing_values=missing_values,
            enable_fillna=enable_fillna,
            method=self._method,
            order=order,
        )

    def _interpolation_kwargs(self):
        return {**self.kwargs, "order": self.order}


class PolynomialImputer(_OrderedInterpolation):
    __doc__ = _ORDERED_DOC.format(summary="PolynomialImputer imputer.")

    _method = "polynomial"


class SplineImputer(_OrderedInterpolation):
    __doc__ = _ORDERED_DOC.format(summary="SplineImputer imputer.")

    _method = "spline"


def _fixed_method_imputer(name, method):
    """A subclass of ``InterpolateImputer`` that always interpolates with ``method``."""

    def __init__(self, time_column=-1, missing_values=np.nan, enable_fillna=True):
        InterpolateImputer.__init__(
            self, time_column=time_column, missing_values=missing_values, enable_fillna=enable_fillna, method=method
        )

    doc = (
        f"{name} imputer.\n\n    Parameters:\n    time_column (int): time column.\n"
        "    missing_values (obj): missing value to be imputed.\n"
        "    enable_fillna (boolean): fill na after interpolation if any.\n    "
    )
    return type(name, (InterpolateImputer,), {"__init__": __init__, "__doc__": doc, "__module__": __name__})


CubicImputer = _fixed_method_imputer("CubicImputer", "cubic")
QuadraticImputer = _fixed_method_imputer("QuadraticImputer", "quadratic")
AkimaImputer = _fixed_method_imputer("AkimaImputer", "akima")
LinearImputer = _fixed_method_imputer("LinearImputer", "linear")
BaryCentricImputer = _fixed_method_imputer("BaryCentricImputer", "barycentric")

_HIDDEN_SHARE = 0.1


class PreMLImputer(TSImputer):
    """Fills a table with whichever candidate imputer does best on a masked sample of it.

    A tenth of the known cells of the sample (the last ``random_sample_size`` rows, or the whole
    table) is hidden; every candidate fills the masked sample and is scored by its mean absolute
    error on the hidden cells; the candidate of lowest score fills the whole table.

    Parameters:
    time_column (int): time column, handed to the default candidates.
    missing_values (obj): missing value to be imputed.
    random_state (int): seed of the draw of hidden cells.
    random_sample_size (None, int or float): rows scored: all, the last n, or a share of them.
    """

    def __init__(self, time_column=-1, missing_values=np.nan, random_state=0, random_sample_size=None):
        self.random_state = random_state
        self.random_sample_size = random_sample_size
        super().__init__(time_column=time_column, missing_values=missing_values)

    def _prepare_options(self):
        common = {"time_column": self.time_column, "missing_values": self.missing_values}
        return (
            [PolynomialImputer(order=order, **common) for order in (1, 2, 3, 5)]
            + [SplineImputer(order=order, **common) for order in (3, 4, 5)]
            + [CubicImputer(**common), LinearImputer(**common), AkimaImputer(**common), QuadraticImputer(**common)]
        )

    def fit(self, X, y=None, **fit_params):
        if fit_params.get("skip_fit"):
            return self
        self.default_options = self._prepare_options()
        return self

    def _score(self, imputer, X_original, X_imputed):
        """Mean absolute error of the candidate on the hidden cells; NaN when it fails."""
        try:
            hidden = np.isnan(X_imputed) & ~np.isnan(X_original)
            filled = np.asarray(imputer.fit_transform(X_imputed), dtype=np.float64)
            guesses = filled.reshape(X_original.shape)[hidden]
            if np.isnan(guesses).any():  # a hidden cell left empty: the candidate did not do the job
                return math.inf
            return float(np.mean(np.abs(guesses - X_original[hidden])))
        except Exception:
            return np.nan

    def get_best_imputer(self):
        selected = getattr(self, "selected_options", None)
        if selected is None:
            raise catalogue_error(Exception, _NOT_SELECTED)
        return self.default_options[selected[0]], self.options_score[selected[0]]

    def transform(self, X):
        if X is None:
            return None
        X = as_table(X, any_shape=True)
        X = with_marker_as_nan(X, self.missing_values)
        if np.count_nonzero(np.isnan(X)) == 0:
            return X
        if X.ndim == 1:
            X = X.reshape(-1, 1)
        if not hasattr(self, "default_options"):
            self.default_options = self._prepare_options()
        sample = np.array(X[-self._rows_to_sample(X.shape[0]) :], dtype=np.float64)
        if np.isnan(sample).all():
            # a sample without a known cell hides nothing, so nothing could be scored: widen it
            sample = np.array(X, dtype=np.float64)
            if np.isnan(sample).all():
                raise ValueError("X holds no known value: no candidate can be scored, nor fill it")
        masked = self._hide_a_tenth(sample)
        self.options_score = [self._score(option, sample, masked) for option in self.default_options]
        self.selected_options = _lowest_positions(self.options_score)
        return self.default_options[self.selected_options[0]].fit_transform(X)

    def _rows_to_sample(self, n_rows):
        size = self.random_sample_size
        if size is None:
            return n_rows
        if isinstance(size, float):
            size = math.ceil(size * n_rows)
        if size < 1:  # a slice from -0 would take the whole table, from a negative size the wrong rows
            raise ValueError(f"random_sample_size={self.random_sample_size!r} leaves no row to score")
        return min(n_rows, size)

    def _hide_a_tenth(self, sample):
        rows, cols = np.nonzero(~np.isnan(sample))  # row-major, so the draw matches a list of (row, col)
        eligible = list(zip(rows.tolist(), cols.tolist()))
        drawn = random.Random(self.random_state).sample(eligible, math.ceil(len(eligible) * _HIDDEN_SHARE))
        masked = sample.copy()
        if drawn:
            masked[tuple(np.array(drawn).T)] = np.nan
        return masked

    def get_performance_score(self):
        if not hasattr(self, "default_options"):
            raise catalogue_error(Exception, _NO_OPTIONS)
        return list(zip(self.default_options, self.options_score))

    def get_X(self, X, order, is_imputed=False):
        """The lag matrix of ``X``; with ``is_imputed``, of its fill by the last chosen candidate."""
        table = check_array(X, accept_sparse=False, force_all_finite="allow-nan")
        self.original_shape = table.shape
        order = check_int_at_least(order, "order", 1)
        if is_imputed:
            table = self.default_options[self.selected_options[0]].fit_transform(table)
        return lag_matrix(np.asarray(table), order)

    def get_TS_old(self, X, order=None):
        """The table back from a lag matrix, each cell the NaN-skipping mean of its copies."""
        n_cols = self.original_shape[1] if len(self.original_shape) > 1 else 1
        return table_from_lags_skipping_nan(np.asarray(X, dtype=np.float64), n_cols)


def _lowest_positions(scores):
    scores = np.asarray(scores, dtype=np.float64)
    if np.isnan(scores).all():
        return [0]
    return np.flatnonzero(scores == np.nanmin(scores))

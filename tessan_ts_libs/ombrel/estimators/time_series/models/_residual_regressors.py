"""Residual regressors: reshape a window of lagged residuals before regressing."""

import numpy as np
from scipy import linalg
from sklearn.base import BaseEstimator
from sklearn.linear_model import LinearRegression

# Singular values below this share of the largest count as zero, at the least.
_RANK_CUT = 1e-9
# Centring does not remove the rounding the raw columns carry from their level: a direction
# no longer than this many units of rounding of the largest raw value (per row) is noise.
_ROUNDING_UNITS = 64


def _differences(x):
    """Column j is the change from lag j + 1 to lag j (columns are newest first)."""
    return x[:, :-1] - x[:, 1:]


def _with_row_mean(x):
    return np.hstack([x, np.mean(x, axis=1).reshape(-1, 1)])


class _RankCutLinearRegression(LinearRegression):
    """Least squares that gives no weight to directions the columns do not really span.

    With the row mean appended, the columns are dependent in exact arithmetic; plain least
    squares inverts the rounding-sized singular value left over into coefficients near 1e12
    that cancel, and the forecasts carry the rounding noise. Cutting that value gives the
    minimum-norm fit, which predicts what the regression on the lags alone predicts. The
    rounding is that of the raw values, so a series far from zero needs a wider cut than its
    centred spread suggests; with it the fit does not change with the level.
    """

    def fit(self, X, y, sample_weight=None):
        if sample_weight is not None or self.positive:
            return super().fit(X, y, sample_weight)
        X, y = self._validate_data(X, y, y_numeric=True, multi_output=True)
        x_offset = X.mean(axis=0) if self.fit_intercept else np.zeros(X.shape[1])
        y_offset = y.mean(axis=0) if self.fit_intercept else np.zeros(y.shape[1:])
        centred = X - x_offset
        largest = linalg.norm(centred, 2) if centred.size else 0.0
        noise = _ROUNDING_UNITS * np.finfo(np.float64).eps * np.abs(X).max(initial=0.0) * np.sqrt(X.shape[0])
        cut = max(_RANK_CUT, noise / largest) if largest > 0 else _RANK_CUT
        coef, _, self.rank_, self.singular_ = linalg.lstsq(centred, y - y_offset, cond=cut)
        self.coef_ = coef.T
        self.intercept_ = y_offset - x_offset @ coef
        return self


class GeneralizedDifferenceRegressor(BaseEstimator):
    """Regresses the next change on the latest changes and adds the newest value back."""

    def __init__(self, model=None):
        self.model = LinearRegression() if model is None else model

    def fit(self, x, y):
        self.model.fit(_differences(x), y - x[:, 0])
        return self

    def predict(self, x):
        return self.model.predict(_differences(x)) + x[:, 0]


class GeneralizedMeanRegressor(BaseEstimator):
    """Regresses on the lagged values with their row mean as one more column."""

    def __init__(self, model=None):
        self.model = _RankCutLinearRegression() if model is None else model

    def fit(self, x, y):
        self.model.fit(_with_row_mean(x), y)
        return self

    def predict(self, x):
        return self.model.predict(_with_row_mean(x))

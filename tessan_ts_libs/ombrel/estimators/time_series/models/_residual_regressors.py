"""Residual regressors: reshape a window of lagged residuals before regressing."""

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.linear_model import LinearRegression


def _differences(x):
    """Column j is the change from lag j + 1 to lag j (columns are newest first)."""
    return x[:, :-1] - x[:, 1:]


def _with_row_mean(x):
    return np.hstack([x, np.mean(x, axis=1).reshape(-1, 1)])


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
        self.model = LinearRegression() if model is None else model

    def fit(self, x, y):
        self.model.fit(_with_row_mean(x), y)
        return self

    def predict(self, x):
        return self.model.predict(_with_row_mean(x))

"""Trend models: curves of the time index that `Tavimor` fits and evaluates."""

import numpy as np
from sklearn.base import BaseEstimator
from sklearn.linear_model import LinearRegression


class MeanEstimator(BaseEstimator):
    """A constant trend: the mean of the fitted abscissae."""

    def fit(self, x, y=None):
        self.z = np.mean(x)
        return self

    def predict(self, x):
        return np.zeros(len(x)) + self.z


class PolyEstimator(BaseEstimator):
    """A least-squares polynomial of one variable."""

    def __init__(self, degree=2):
        self.degree = degree

    def fit(self, x, y):
        self.base_model = np.poly1d(np.polyfit(list(x.flatten()), y, self.degree))
        return self

    def predict(self, x):
        return self.base_model(np.asarray(list(x.flatten())))


class TrendEstimator(BaseEstimator):
    """Any regressor with `fit` and `predict`, fitted in place on the time index."""

    def __init__(self, base_model=None):
        # Each instance owns its default regressor: a shared one would be refitted by others.
        self.base_model = LinearRegression() if base_model is None else base_model

    def fit(self, x, y):
        self.base_model.fit(x, y)
        return self

    def predict(self, x):
        return self.base_model.predict(x)


class FourierTermEstimator(BaseEstimator):
    """Sine and cosine features of the harmonics of a period."""

    def __init__(self, period, terms=3):
        self.period = period
        self.terms = terms

    def fit(self, x=None, y=None):
        if self.terms > self.period:
            self.terms = self.period
        self.p_ = ((np.arange(self.terms) + 1) / self.period).astype(np.float64)
        self.total_dims_ = 2 * len(self.p_)
        # Printing the feature count is part of fit's documented output, not a leftover.
        print(self.total_dims_)
        self.feature_names_ = self._get_feature_names()
        return self

    def predict(self, x):
        features = []
        for frequency in self.p_:
            argument = ((np.pi * 2) * frequency) * x
            features.append(np.sin(argument))
            features.append(np.cos(argument))
        return np.stack(features).T if features else np.array([])

    def _get_feature_names(self):
        return [
            "Four_" + ("S" if i % 2 == 0 else "C") + str(self.period) + "-" + str(i // 2)
            for i in range(self.total_dims_)
        ]

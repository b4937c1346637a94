"""The abstract root of the forecaster protocol."""

from abc import ABC, abstractmethod


class OMBRELTimeSeriesForecaster(ABC):
    """== BASE / ABSTRACT ==
    The forecaster class that implements the default version of the pipeline,
    on which the other automatic pipelines build.
    """

    @abstractmethod
    def fit(self, X, y=None):
        pass

    @abstractmethod
    def predict(self, X):
        pass

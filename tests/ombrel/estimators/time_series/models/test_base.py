import pytest
from sklearn.base import BaseEstimator

from tessan_ts_libs.ombrel.estimators.time_series.models.base import OMBRELTimeSeriesForecaster
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import Tavimor


class _FitOnly(OMBRELTimeSeriesForecaster):
    def fit(self, X, y=None):
        return self


class _Complete(_FitOnly):
    def predict(self, X):
        return super().predict(X)


@pytest.mark.parametrize(
    "cls, missing",
    [
        (OMBRELTimeSeriesForecaster, "fit, predict"),
        (_FitOnly, "predict"),
    ],
)
def test_incomplete_forecasters_cannot_be_built(cls, missing):
    with pytest.raises(TypeError, match=f"abstract methods? {missing}"):
        cls()


def test_complete_forecaster_is_built_and_base_bodies_do_nothing():
    forecaster = _Complete()
    assert forecaster.predict([1]) is None
    assert super(_FitOnly, forecaster).fit([1]) is None


def test_tavimor_is_an_estimator_and_a_forecaster():
    assert Tavimor.__bases__ == (BaseEstimator, OMBRELTimeSeriesForecaster)

"""The estimator contract, checked once for every estimator of the forecaster module."""

import pickle

import numpy as np
import pytest
from sklearn.base import clone

from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import (
    FourierTermEstimator,
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
    MeanEstimator,
    PolyEstimator,
    Tavimor,
    TrendEstimator,
)

_T = np.arange(60)
_SERIES = 3.0 + 0.2 * _T + np.sin(2 * np.pi * _T / 6) + np.random.default_rng(0).normal(scale=0.2, size=60)
_TIME = _T.reshape(-1, 1)
_LAGS = np.column_stack([_SERIES[2:-1], _SERIES[1:-2], _SERIES[:-3]])


def _tavimor():
    return Tavimor(), (_SERIES,), ()


def _tavimor_difference():
    return Tavimor("Poly", "Difference", 4), (_SERIES,), ()


def _mean():
    return MeanEstimator(), (_TIME, _SERIES), (_TIME[:5],)


def _poly():
    return PolyEstimator(degree=3), (_TIME, _SERIES), (_TIME[:5],)


def _trend():
    return TrendEstimator(), (_TIME, _SERIES), (_TIME[:5],)


def _fourier():
    return FourierTermEstimator(period=6, terms=2), (), (_T[:5],)


def _difference():
    return GeneralizedDifferenceRegressor(), (_LAGS, _SERIES[3:]), (_LAGS[:5],)


def _mean_regressor():
    return GeneralizedMeanRegressor(), (_LAGS, _SERIES[3:]), (_LAGS[:5],)


FACTORIES = [_tavimor, _tavimor_difference, _mean, _poly, _trend, _fourier, _difference, _mean_regressor]


def check_clone_keeps_parameters(make):
    estimator, _, _ = make()
    copy = clone(estimator)
    assert type(copy) is type(estimator)
    assert copy.get_params(deep=False).keys() == estimator.get_params(deep=False).keys()
    assert repr(copy) == repr(estimator)


def check_fit_returns_self(make):
    estimator, fit_args, _ = make()
    assert estimator.fit(*fit_args) is estimator


def check_predict_before_fit_fails(make):
    estimator, _, predict_args = make()
    with pytest.raises(AttributeError):
        estimator.predict(*predict_args)


def check_pickle_round_trip(make):
    estimator, fit_args, predict_args = make()
    estimator.fit(*fit_args)
    restored = pickle.loads(pickle.dumps(estimator))
    np.testing.assert_array_equal(restored.predict(*predict_args), estimator.predict(*predict_args))


def check_clones_share_no_model(make):
    estimator, fit_args, predict_args = make()
    estimator.fit(*fit_args)
    before = estimator.predict(*predict_args)
    copy = clone(estimator)
    for name, value in vars(copy).items():
        if hasattr(value, "fit"):
            assert value is not getattr(estimator, name, None), name
    if fit_args:
        copy.fit(*[arg[::-1] for arg in fit_args])
    np.testing.assert_array_equal(estimator.predict(*predict_args), before)


CHECKS = [check_clone_keeps_parameters, check_fit_returns_self, check_predict_before_fit_fails,
          check_pickle_round_trip, check_clones_share_no_model]


@pytest.mark.parametrize("check", CHECKS, ids=lambda c: c.__name__)
@pytest.mark.parametrize("make", FACTORIES, ids=lambda f: f.__name__.strip("_"))
def test_estimator_contract(make, check):
    check(make)

"""The estimator contract, checked once for every estimator and transformer of the library.

Each factory builds a fresh case: an unfitted estimator, the arguments of its ``fit`` and the
call whose answer the checks compare (``predict`` for estimators, ``transform`` for the
windowed transformers). ``DEPARTURES`` names the (factory, check) pairs where an estimator's
own documented behaviour differs from a check, with the error it fails with and the reason:
such a case asserts that failure and is reported as an expected failure with the reason, and a
departure that disappears fails the test.
"""

import pickle
import re
from dataclasses import dataclass

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.exceptions import NotFittedError
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import FunctionTransformer, StandardScaler

from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import (
    FourierTermEstimator,
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
    MeanEstimator,
    PolyEstimator,
    Tavimor,
    TrendEstimator,
)
from tessan_ts_libs.ombrel.transformers.preprocessing import lumbrix
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.utils.messages.messages import Messages
from tessan_ts_libs.zephcast.prevolan import ZephcastForecaster

_T = np.arange(60)
_NOISE = np.random.default_rng(0).normal(scale=0.2, size=(60, 3))
_SERIES = 3.0 + 0.2 * _T + np.sin(2 * np.pi * _T / 6) + _NOISE[:, 0]
_TIME = _T.reshape(-1, 1)
_LAGS = np.column_stack([_SERIES[2:-1], _SERIES[1:-2], _SERIES[:-3]])
_NEXT = np.array([15.0, 14.5])  # observations that follow the history

# Three series side by side: the one above, a falling period-4 wave and noise around 5.
_TABLE = np.column_stack([_SERIES, 10.0 - 0.1 * _T + np.cos(np.pi * _T / 2) + _NOISE[:, 1], 5.0 + _NOISE[:, 2]])
_TABLE_NEXT = np.array([[15.0, 4.5, 5.1], [14.5, 3.2, 4.9]])

# Five twelve-month seasons above a rising level, for the engine's forecasters: more than 50
# ticks, so ARIMA fits go through their retries.
_MONTHS = np.arange(60)
_MONTHLY = (50.0 + 0.3 * _MONTHS + 4.0 * np.sin(2 * np.pi * _MONTHS / 12)
            + np.random.default_rng(1).normal(scale=0.5, size=60)).reshape(-1, 1)
_MONTHLY_NEXT = np.array([[68.1], [69.8]])


@dataclass
class Case:
    """An unfitted estimator, its ``fit`` arguments, and the call the checks compare."""

    estimator: object
    fit_args: tuple
    method: str
    args: tuple

    def answer(self, estimator):
        return getattr(estimator, self.method)(*self.args)


# The catalogue text names the class the way scikit-learn's check_is_fitted fills it in.
_ZEPHCAST_NOT_FITTED = re.escape(Messages.get_message(message_id="TESSANTSLIBS0056E")
                                 % {"name": "ZephcastForecaster"})


def _predicting(estimator, fit_args, args):
    return Case(estimator, fit_args, "predict", args)


def _transforming(transformer):
    return Case(transformer, (_TABLE,), "transform", (_TABLE,))


def _tavimor():
    return _predicting(Tavimor(), (_SERIES,), (_NEXT,))


def _tavimor_difference():
    return _predicting(Tavimor("Poly", "Difference", 4), (_SERIES,), (_NEXT,))


def _mean():
    return _predicting(MeanEstimator(), (_TIME, _SERIES), (_TIME[:5],))


def _poly():
    return _predicting(PolyEstimator(degree=3), (_TIME, _SERIES), (_TIME[:5],))


def _trend():
    return _predicting(TrendEstimator(), (_TIME, _SERIES), (_TIME[:5],))


def _fourier():
    return _predicting(FourierTermEstimator(period=6, terms=2), (_T,), (_T[:5],))


def _difference():
    return _predicting(GeneralizedDifferenceRegressor(), (_LAGS, _SERIES[3:]), (_LAGS[:5],))


def _mean_regressor():
    return _predicting(GeneralizedMeanRegressor(), (_LAGS, _SERIES[3:]), (_LAGS[:5],))


def _daravin():
    return _predicting(Daravin([2, 0], lookback_win=4, prediction_win=3, n_jobs=1), (_TABLE,), (_TABLE_NEXT,))


def _daravin_parallel():
    return _predicting(Daravin([0, 1, 2], residual="Difference", prediction_win=2, n_jobs=2),
                       (_TABLE,), (_TABLE_NEXT,))


def _zephcast_hw():
    return _predicting(ZephcastForecaster(prediction_horizon=3), (_MONTHLY, _MONTHLY[:, 0]), (_MONTHLY_NEXT,))


def _zephcast_arima():
    return _predicting(ZephcastForecaster("arima", prediction_horizon=3), (_MONTHLY, _MONTHLY[:, 0]),
                       (_MONTHLY_NEXT,))


def _zephcast_bats():
    return _predicting(ZephcastForecaster("bats", prediction_horizon=3), (_MONTHLY, _MONTHLY[:, 0]),
                       (_MONTHLY_NEXT,))


def _pipeline_zephcast():
    return _predicting(TessanTSPipeline([("forecaster", ZephcastForecaster(prediction_horizon=3))]),
                       (_MONTHLY, _MONTHLY[:, 0]), (_MONTHLY_NEXT,))


def _pipeline_scaled_poly():
    return _predicting(TessanTSPipeline([("scale", StandardScaler()), ("trend", PolyEstimator(degree=2))]),
                       (_TIME, _SERIES), (_TIME[:5],))


def _windows():
    return _transforming(lumbrix.TimeTensorTransformer([0, 2], [1], lookback_win=5, pred_win=2))


def _flatten():
    return _transforming(lumbrix.Flatten([0, 1], [0, 2], lookback_win=5, pred_win=2))


def _normalized_flatten():
    return _transforming(lumbrix.NormalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2))


def _difference_flatten():
    return _transforming(lumbrix.DifferenceFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2))


def _difference_normalized_flatten():
    return _transforming(lumbrix.DifferenceNormalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2))


def _localized_flatten():
    return _transforming(lumbrix.LocalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2))


def _feature_extraction(cls, name):
    def make():
        return _transforming(cls([0, 1], [2], lookback_win=8, pred_win=2, n_jobs=1))

    make.__name__ = name
    return make


def _custom_features():
    return _transforming(lumbrix.customTimeSeriesFeatures(
        [0, 1], [0], ["abs_energy", "quantile_25"], ["mean", "kurt"], lookback_win=6, n_jobs=1))


def _random_windows():
    return _transforming(lumbrix.RandomTimeTensorTransformer([0, 1], [2], lookback_win=5, random_state=0))


def _random_features():
    return _transforming(lumbrix.RandomTimeSeriesFeatures([0, 1], [2], lookback_win=6, random_state=0, n_jobs=1))


FACTORIES = [
    _tavimor, _tavimor_difference, _mean, _poly, _trend, _fourier, _difference, _mean_regressor,
    _daravin, _daravin_parallel, _zephcast_hw, _zephcast_arima, _zephcast_bats, _pipeline_zephcast,
    _pipeline_scaled_poly,
    _windows, _flatten, _normalized_flatten, _difference_flatten, _difference_normalized_flatten,
    _localized_flatten, _custom_features, _random_windows, _random_features,
] + [_feature_extraction(cls, name) for cls, name in [
    (lumbrix.WaveletFeatures, "wavelet_features"),
    (lumbrix.FFTFeatures, "fft_features"),
    (lumbrix.SummaryStatistics, "summary_statistics"),
    (lumbrix.AdvancedSummaryStatistics, "advanced_summary_statistics"),
    (lumbrix.HigherOrderStatistics, "higher_order_statistics"),
    (lumbrix.TimeSeriesFeatureUnion, "feature_union"),
]]


def _assert_same(actual, expected):
    """Identical answers; a transformer's answer is the pair (windows, targets)."""
    if isinstance(expected, tuple):
        assert isinstance(actual, tuple) and len(actual) == len(expected)
        for got, want in zip(actual, expected):
            _assert_same(got, want)
        return
    np.testing.assert_array_equal(actual, expected)


def _estimators_held(estimator):
    """Ids of the estimators and engine models an object holds in its attributes and their lists."""
    held = []
    for value in vars(estimator).values():
        items = value if isinstance(value, (list, tuple)) else [value]
        for item in items:
            for part in (item if isinstance(item, tuple) else [item]):
                if hasattr(part, "fit") or hasattr(part, "forecast_at"):
                    held.append(id(part))
    return set(held)


def _params(estimator):
    return {name: repr(value) for name, value in estimator.get_params(deep=False).items()}


def check_clone_keeps_parameters(case):
    estimator = case.estimator
    before = _params(estimator)
    case.answer(estimator.fit(*case.fit_args))
    assert _params(estimator) == before, "fitting or answering rewrote a parameter"
    copy = clone(estimator)
    assert type(copy) is type(estimator)
    assert _params(copy) == before


def check_set_params_and_refit_change_nothing(case):
    estimator = case.estimator.fit(*case.fit_args)
    first = case.answer(estimator)
    params = _params(estimator)
    assert estimator.set_params(**estimator.get_params(deep=False)) is estimator
    assert _params(estimator) == params
    _assert_same(case.answer(estimator.fit(*case.fit_args)), first)


def check_fit_returns_self(case):
    assert case.estimator.fit(*case.fit_args) is case.estimator


def check_use_before_fit_fails(case):
    with pytest.raises(NotFittedError):
        case.answer(case.estimator)


def check_pickle_round_trip(case):
    estimator = case.estimator.fit(*case.fit_args)
    restored = pickle.loads(pickle.dumps(estimator))
    _assert_same(case.answer(restored), case.answer(estimator))


def check_clones_share_no_model(case):
    estimator = case.estimator.fit(*case.fit_args)
    before = case.answer(estimator)
    copy = clone(estimator)
    assert not _estimators_held(copy) & _estimators_held(estimator)
    copy.fit(*[arg[::-1] for arg in case.fit_args])
    _assert_same(case.answer(estimator), before)


def check_works_as_last_pipeline_step(case):
    pipeline = make_pipeline(FunctionTransformer(), clone(case.estimator))
    if case.method == "transform":
        answer = pipeline.fit_transform(*case.fit_args)
    else:
        answer = case.answer(pipeline.fit(*case.fit_args))
    _assert_same(answer, case.answer(case.estimator.fit(*case.fit_args)))


CHECKS = [check_clone_keeps_parameters, check_set_params_and_refit_change_nothing, check_fit_returns_self,
          check_use_before_fit_fails, check_pickle_round_trip, check_clones_share_no_model,
          check_works_as_last_pipeline_step]


@dataclass
class Departure:
    """A check that an estimator's documented behaviour makes fail, with the error it fails with."""

    raises: type
    match: str
    reason: str


_NOT_FITTED_ATTRIBUTE = "predict before fit fails with a plain AttributeError for the missing fitted attribute"
_NOT_FITTED_WRAPPED = "an unfitted forecaster raises a plain Exception carrying the not-fitted text"
_FIT_FEEDS_ROWS = "fit on a forecaster that has models feeds the rows of X to them as new observations"
_DRAWS_AGAIN = "a clone draws its own random feature set, so the pipeline's copy computes other features"
_ENGINE_ROWS = ["zephcast_hw", "zephcast_arima", "zephcast_bats", "pipeline_zephcast"]

DEPARTURES = {
    **{(name, "check_use_before_fit_fails"): Departure(AttributeError, attribute, _NOT_FITTED_ATTRIBUTE)
       for name, attribute in [("mean", "'z'"), ("poly", "'base_model'"), ("fourier", "'p_'")]},
    ("daravin", "check_use_before_fit_fails"): Departure(
        Exception, re.escape(Messages.get_message(message_id="TESSANTSLIBS0055E")),
        "the sequential forecast on new rows turns every per-column error, the not-fitted one included, "
        "into the plain catalogue exception TESSANTSLIBS0055E"),
    ("daravin_parallel", "check_use_before_fit_fails"): Departure(
        IndexError, "list index out of range",
        "the parallel forecast re-raises the worker's index error from the empty list of forecasters"),
    **{(name, "check_use_before_fit_fails"): Departure(Exception, _ZEPHCAST_NOT_FITTED, _NOT_FITTED_WRAPPED)
       for name in _ENGINE_ROWS},
    # The ARIMA model found here forecasts from its latest few observations, which are the same
    # after the history is fed a second time, so its answer stays as it was.
    **{(name, "check_set_params_and_refit_change_nothing"): Departure(AssertionError, "not equal", _FIT_FEEDS_ROWS)
       for name in _ENGINE_ROWS if name != "zephcast_arima"},
    ("random_features", "check_works_as_last_pipeline_step"): Departure(AssertionError, "not equal", _DRAWS_AGAIN),
}


def _name(factory):
    return factory.__name__.strip("_")


@pytest.mark.parametrize("check", CHECKS, ids=lambda c: c.__name__)
@pytest.mark.parametrize("make", FACTORIES, ids=_name)
def test_estimator_contract(make, check):
    departure = DEPARTURES.get((_name(make), check.__name__))
    if departure is None:
        check(make())
        return
    with pytest.raises(departure.raises, match=departure.match):
        check(make())
    pytest.xfail(departure.reason)

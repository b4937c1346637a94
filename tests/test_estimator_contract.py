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
from sklearn.base import BaseEstimator, clone
from sklearn.ensemble import RandomForestRegressor
from sklearn.exceptions import NotFittedError
from sklearn.impute import SimpleImputer
from sklearn.linear_model import LinearRegression, Ridge
from sklearn.pipeline import Pipeline, make_pipeline
from sklearn.preprocessing import FunctionTransformer, StandardScaler
from sklearn.tree import DecisionTreeRegressor
from sklearn.utils.validation import check_is_fitted

from tessan_ts_libs.ombrel.estimators.regression.chorvalis import EnsembleRegressor
from tessan_ts_libs.ombrel.estimators.regression.doubtrel import PredictiveUncertaintyEstimator
from tessan_ts_libs.ombrel.estimators.time_series.models.Daravin import Daravin
from tessan_ts_libs.ombrel.estimators.time_series.models.ostrevo import (
    DifferenceFlattenAutoEnsembler,
    FlattenAutoEnsembler,
    LocalizedFlattenAutoEnsembler,
    OMBRELTimeSeriesEstimator,
)
from tessan_ts_libs.ombrel.estimators.time_series.models.Tavimor import (
    FourierTermEstimator,
    GeneralizedDifferenceRegressor,
    GeneralizedMeanRegressor,
    MeanEstimator,
    PolyEstimator,
    Tavimor,
    TrendEstimator,
)
from tessan_ts_libs.ombrel.imputers import fillomar, interpolators, planifil, spectrafil
from tessan_ts_libs.ombrel.joint_optimizers.auto.selvaro import AutoRegression
from tessan_ts_libs.ombrel.joint_optimizers.utils.nullivar import NoOp
from tessan_ts_libs.ombrel.transformers.preprocessing import lumbrix
from tessan_ts_libs.sklearn import moskarel
from tessan_ts_libs.sklearn.conduvex import TessanTSPipeline
from tessan_ts_libs.sklearn.envelora import TessanWindowedWrappedRegressor
from tessan_ts_libs.sklearn.fenestrin import SmallDataWindowTargetTransformer, SmallDataWindowTransformer
from tessan_ts_libs.sklearn.mostarin import TessanWindowTransformedTargetRegressor
from tessan_ts_libs.transforms import imputers as catalogue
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
_MONTHLY = (
    50.0 + 0.3 * _MONTHS + 4.0 * np.sin(2 * np.pi * _MONTHS / 12) + np.random.default_rng(1).normal(scale=0.5, size=60)
).reshape(-1, 1)
_MONTHLY_NEXT = np.array([[68.1], [69.8]])
_TICKED = np.column_stack([_MONTHLY[:, 0], 2.0 * _MONTHS, 100.0 - _MONTHLY[:, 0]])
_TICKED_NEXT = np.array([[68.1, 120.0, 31.9], [69.8, 122.0, 30.2]])

# The three series with a tenth of their cells missing, in runs and alone, for the imputers.
_HOLED = _TABLE.copy()
_HOLED[np.random.default_rng(2).random(_HOLED.shape) < 0.07] = np.nan
_HOLED[20:24, 1] = np.nan

# Read-only, so that an estimator writing into its input fails instead of changing later cases.
for _data in (
    _T,
    _SERIES,
    _TIME,
    _LAGS,
    _NEXT,
    _TABLE,
    _TABLE_NEXT,
    _MONTHLY,
    _MONTHLY_NEXT,
    _TICKED,
    _TICKED_NEXT,
    _HOLED,
):
    _data.setflags(write=False)


@dataclass
class Case:
    """An unfitted estimator, its ``fit`` arguments, and the call the checks compare.

    ``build`` makes another such estimator; ``other_fit_args`` is other data to fit on, by
    default the rows of ``fit_args`` reversed.
    """

    build: object
    fit_args: tuple
    method: str
    args: tuple
    other_fit_args: tuple = None

    def __post_init__(self):
        self.estimator = self.build()

    def answer(self, estimator):
        return getattr(estimator, self.method)(*self.args)

    def other_data(self):
        return self.other_fit_args or tuple(arg[::-1] for arg in self.fit_args)


def _case(name, build, fit_args, args, method="predict", other_fit_args=None):
    """A factory named ``name`` of fresh cases around ``build()``."""

    def make():
        return Case(build, fit_args, method, args, other_fit_args)

    make.__name__ = name
    return make


def _transformer(name, build):
    return _case(name, build, (_TABLE,), (_TABLE,), method="transform")


def _features(name, cls):
    return _transformer(name, lambda: cls([0, 1], [2], lookback_win=8, pred_win=2, n_jobs=1))


def _imputer(name, build):
    return _case(name, build, (_HOLED,), (_HOLED,), method="transform")


def _forest():
    return RandomForestRegressor(n_estimators=10, n_jobs=1, random_state=33)


def _ensemble(**settings):
    return lambda: EnsembleRegressor(n_leaders_for_ensemble=3, n_estimators_for_pred_interval=3, **settings)


# Lagged values of the first series against the next row of all three: several outputs at once.
_LAGGED_TABLE = {"fit_args": (_LAGS, _TABLE[3:]), "args": (_LAGS[:5],)}

_MONTHS_CASE = {"fit_args": (_MONTHLY, _MONTHLY[:, 0]), "args": (_MONTHLY_NEXT,)}

FACTORIES = [
    _case("tavimor", Tavimor, (_SERIES,), (_NEXT,)),
    _case("tavimor_difference", lambda: Tavimor("Poly", "Difference", 4), (_SERIES,), (_NEXT,)),
    _case("mean", MeanEstimator, (_TIME, _SERIES), (_TIME[:5],)),
    _case("poly", lambda: PolyEstimator(degree=3), (_TIME, _SERIES), (_TIME[:5],)),
    _case("trend", TrendEstimator, (_TIME, _SERIES), (_TIME[:5],)),
    _case("fourier", lambda: FourierTermEstimator(period=6, terms=2), (_T,), (_T[:5],)),
    _case("difference", GeneralizedDifferenceRegressor, (_LAGS, _SERIES[3:]), (_LAGS[:5],)),
    _case("mean_regressor", GeneralizedMeanRegressor, (_LAGS, _SERIES[3:]), (_LAGS[:5],)),
    _case("daravin", lambda: Daravin([2, 0], lookback_win=4, prediction_win=3, n_jobs=1), (_TABLE,), (_TABLE_NEXT,)),
    _case(
        "daravin_parallel",
        lambda: Daravin([0, 1, 2], residual="Difference", prediction_win=2, n_jobs=2),
        (_TABLE,),
        (_TABLE_NEXT,),
    ),
    _case("zephcast_hw", lambda: ZephcastForecaster(prediction_horizon=3), **_MONTHS_CASE),
    _case(
        "zephcast_hw_season", lambda: ZephcastForecaster(prediction_horizon=3, samples_per_season=12), **_MONTHS_CASE
    ),
    _case("zephcast_arima", lambda: ZephcastForecaster("arima", prediction_horizon=3), **_MONTHS_CASE),
    _case("zephcast_bats", lambda: ZephcastForecaster("bats", prediction_horizon=3), **_MONTHS_CASE),
    # Ticks every second step in column 1; the targets are column 2, then column 0.
    _case(
        "zephcast_timestamped",
        lambda: ZephcastForecaster(ts_icol_loc=[1], target_column_indices=[2, 0], prediction_horizon=3),
        (_TICKED, _TICKED[:, 0]),
        (_TICKED_NEXT,),
        other_fit_args=(_TICKED[:, [2, 1, 0]], _TICKED[:, 2]),
    ),
    _case(
        "pipeline_zephcast",
        lambda: TessanTSPipeline([("forecaster", ZephcastForecaster(prediction_horizon=3))]),
        **_MONTHS_CASE,
    ),
    _case(
        "pipeline_scaled_poly",
        lambda: TessanTSPipeline([("scale", StandardScaler()), ("trend", PolyEstimator(degree=2))]),
        (_TIME, _SERIES),
        (_TIME[:5],),
    ),
    _case(
        "uncertainty",
        lambda: PredictiveUncertaintyEstimator(
            [Ridge(), DecisionTreeRegressor(max_depth=3, random_state=0)], n_estimators=4
        ),
        **_LAGGED_TABLE,
    ),
    _case("auto_regression", lambda: AutoRegression(best_estimator_so_far=Ridge()), **_LAGGED_TABLE),
    _case("ensemble_voting", _ensemble(), **_LAGGED_TABLE),
    _case("ensemble_stacked", _ensemble(ensemble_type="stacked"), **_LAGGED_TABLE),
    _case(
        "ensemble_single_model",
        lambda: EnsembleRegressor(
            n_leaders_for_ensemble=1,
            n_estimators_for_pred_interval=1,
            selvaro=AutoRegression(best_estimator_so_far=Ridge()),
        ),
        **_LAGGED_TABLE,
    ),
    _case(
        "windowed",
        lambda: OMBRELTimeSeriesEstimator(
            [("Flatten", lumbrix.Flatten([0, 1, 2], [2, 0], lookback_win=4)), ("ridge", Ridge())],
            [0, 1, 2],
            [2, 0],
            lookback_win=4,
            store_lookback_history=True,
        ),
        (_TABLE,),
        (_TABLE_NEXT,),
    ),
    *[
        _case(
            f"windowed_{cls.__name__}",
            lambda cls=cls: cls(
                [0, 1, 2],
                [0, 1, 2],
                4,
                1,
                n_leaders_for_ensemble=2,
                n_estimators_for_pred_interval=3,
                multistep_prediction_strategy="recursive",
                multistep_prediction_win=2,
                store_lookback_history=True,
            ),
            (_TABLE,),
            (_TABLE_NEXT,),
        )
        for cls in (FlattenAutoEnsembler, DifferenceFlattenAutoEnsembler, LocalizedFlattenAutoEnsembler)
    ],
    _transformer("noop", NoOp),
    _transformer("windows", lambda: lumbrix.TimeTensorTransformer([0, 2], [1], lookback_win=5, pred_win=2)),
    _transformer("flatten", lambda: lumbrix.Flatten([0, 1], [0, 2], lookback_win=5, pred_win=2)),
    _transformer("normalized_flatten", lambda: lumbrix.NormalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2)),
    _transformer("difference_flatten", lambda: lumbrix.DifferenceFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2)),
    _transformer(
        "difference_normalized_flatten",
        lambda: lumbrix.DifferenceNormalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2),
    ),
    _transformer("localized_flatten", lambda: lumbrix.LocalizedFlatten([0, 1], [0, 1], lookback_win=5, pred_win=2)),
    _features("wavelet_features", lumbrix.WaveletFeatures),
    _features("fft_features", lumbrix.FFTFeatures),
    _features("summary_statistics", lumbrix.SummaryStatistics),
    _features("advanced_summary_statistics", lumbrix.AdvancedSummaryStatistics),
    _features("higher_order_statistics", lumbrix.HigherOrderStatistics),
    _features("feature_union", lumbrix.TimeSeriesFeatureUnion),
    _transformer(
        "custom_features",
        lambda: lumbrix.customTimeSeriesFeatures(
            [0, 1], [0], ["abs_energy", "quantile_25"], ["mean", "kurt"], lookback_win=6, n_jobs=1
        ),
    ),
    _transformer(
        "random_windows", lambda: lumbrix.RandomTimeTensorTransformer([0, 1], [2], lookback_win=5, random_state=0)
    ),
    _transformer(
        "random_features",
        lambda: lumbrix.RandomTimeSeriesFeatures([0, 1], [2], lookback_win=6, random_state=0, n_jobs=1),
    ),
    _transformer("small_data_windows", lambda: SmallDataWindowTransformer(4, cache_last_window_trainset=True)),
    _transformer("small_data_targets", lambda: SmallDataWindowTargetTransformer(2)),
    _transformer("lag_windows", lambda: moskarel.WindowTransformerMTS(lookback_window=4)),
    _transformer("row_centring", moskarel.StandardRowMeanCenter),
    _transformer("block_row_centring", lambda: moskarel.StandardRowMeanCenterMTS(lookback_window=3)),
    _transformer("windowed_row_centring", lambda: moskarel.WindowStandardRowMeanCenterUTS(lookback_window=4)),
    _transformer("windowed_block_row_centring", lambda: moskarel.WindowStandardRowMeanCenterMTS(lookback_window=4)),
    _case(
        "row_centred_forecaster",
        lambda: TessanWindowTransformedTargetRegressor(
            [0, 1, 2],
            [0, 1, 2],
            Pipeline([("model", Ridge())]),
            lookback_window=6,
            prediction_horizon=3,
            row_mean_center=True,
        ),
        (_TABLE, _TABLE),
        (_TABLE_NEXT,),
    ),
    _case(
        "windowed_forecaster",
        lambda: TessanWindowTransformedTargetRegressor(
            regressor=Pipeline(
                [("windows", SmallDataWindowTransformer(4)), ("fill", SimpleImputer()), ("model", Ridge())]
            ),
            prediction_horizon=2,
        ),
        (_TABLE, _TABLE),
        (_TABLE_NEXT,),
    ),
    _case(
        "wrapped_regressor",
        lambda: TessanWindowedWrappedRegressor(LinearRegression(), n_jobs=1),
        (_LAGS, _TABLE[3:]),
        (_LAGS[:5],),
    ),
    _imputer("linear_imputer", interpolators.LinearImputer),
    _imputer("spline_imputer", lambda: interpolators.SplineImputer(order=3)),
    _imputer(
        "interpolate_imputer",
        lambda: interpolators.InterpolateImputer(method="polynomial", enable_fillna=True, order=2),
    ),
    _imputer("preml_imputer", interpolators.PreMLImputer),
    _imputer("predictive_imputer", lambda: fillomar.PredictiveImputer(base_model=_forest())),
    _imputer(
        "predictive_lag_imputer",
        lambda: fillomar.PredictiveImputer(order=3, base_imputer=interpolators.PreMLImputer(), base_model=_forest()),
    ),
    _imputer("pca_imputer", lambda: spectrafil.PCAImputer(order=3, n_components=2)),
    _imputer("kernel_pca_imputer", lambda: spectrafil.KernelPCAImputer(n_components=2)),
    _imputer("truncated_svd_imputer", spectrafil.TruncatedSVDImputer),
    _imputer("nmf_imputer", lambda: spectrafil.NMFImputer(n_components=2, max_iter=3)),
    _imputer("incremental_pca_imputer", lambda: spectrafil.IncrementalPCAImputer(n_components=2)),
    _imputer("flatten_knn_imputer", lambda: planifil.FlattenKNNImputer(order=3)),
    _imputer("flatten_iterative_imputer", lambda: planifil.FlattenIterativeImputer(order=3)),
    _imputer("catalogue_pca", catalogue.pca),
    _imputer("catalogue_predictive", lambda: catalogue.predictive(base_model=_forest())),
    _imputer("catalogue_flatten_knn", catalogue.flatten_knn),
    _imputer("catalogue_polynomial", catalogue.polynomial),
]


def _assert_same(actual, expected):
    """Identical answers; a transformer's answer is the pair (windows, targets)."""
    if isinstance(expected, tuple):
        assert isinstance(actual, tuple) and len(actual) == len(expected)
        for got, want in zip(actual, expected):
            _assert_same(got, want)
        return
    np.testing.assert_array_equal(actual, expected)


def _models_held(estimator):
    """Ids of the estimators and engine models in an object's attributes, lists and (name, step) pairs."""
    found = set()
    for value in vars(estimator).values():
        for item in value if isinstance(value, list) else [value]:
            for part in item if isinstance(item, tuple) else [item]:
                if hasattr(part, "fit") or hasattr(part, "forecast_at"):
                    found.add(id(part))
    return found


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


def check_set_params_round_trip(case):
    estimator = case.estimator
    params = _params(estimator)
    assert estimator.set_params(**estimator.get_params(deep=True)) is estimator
    assert _params(estimator) == params
    _assert_same(case.answer(estimator.fit(*case.fit_args)), case.answer(case.build().fit(*case.fit_args)))


def check_refit_repeats_answer(case):
    estimator = case.estimator.fit(*case.fit_args)
    first = case.answer(estimator)
    _assert_same(case.answer(estimator.fit(*case.fit_args)), first)


def check_fit_returns_self(case):
    assert case.estimator.fit(*case.fit_args) is case.estimator


def _scikit_learn_not_fitted_text():
    """scikit-learn's own not-fitted text, any class name in it."""

    class Unfitted(BaseEstimator):
        def fit(self, X, y=None):
            return self

    with pytest.raises(NotFittedError) as refused:
        check_is_fitted(Unfitted())
    return re.escape(str(refused.value)).replace("Unfitted", r"\w+")


def check_use_before_fit_fails(case):
    with pytest.raises(NotFittedError) as refused:
        case.answer(case.estimator)
    # one text wherever the fitted check is the estimator's own choice
    assert re.fullmatch(_scikit_learn_not_fitted_text(), str(refused.value)), str(refused.value)


def check_pickle_round_trip(case):
    estimator = case.estimator.fit(*case.fit_args)
    restored = pickle.loads(pickle.dumps(estimator))
    _assert_same(case.answer(restored), case.answer(estimator))


def check_clones_share_no_model(case):
    estimator = case.estimator.fit(*case.fit_args)
    before = case.answer(estimator)
    copy = clone(estimator)
    assert not _models_held(copy) & _models_held(estimator)
    copy.fit(*case.other_data())
    _assert_same(case.answer(estimator), before)


def check_works_as_last_pipeline_step(case):
    pipeline = make_pipeline(FunctionTransformer(), clone(case.estimator))
    if case.method == "transform":
        answer = pipeline.fit_transform(*case.fit_args)
    else:
        answer = case.answer(pipeline.fit(*case.fit_args))
    _assert_same(answer, case.answer(case.estimator.fit(*case.fit_args)))


CHECKS = [
    check_clone_keeps_parameters,
    check_set_params_round_trip,
    check_fit_returns_self,
    check_refit_repeats_answer,
    check_use_before_fit_fails,
    check_pickle_round_trip,
    check_clones_share_no_model,
    check_works_as_last_pipeline_step,
]


@dataclass
class Departure:
    """A check that an estimator's documented behaviour makes fail, with the error it fails with."""

    raises: type
    match: str
    reason: str


# The catalogue text names the class the way scikit-learn's check_is_fitted fills it in.
_ZEPHCAST_NOT_FITTED = re.escape(Messages.get_message(message_id="TESSANTSLIBS0056E") % {"name": "ZephcastForecaster"})


_NOT_FITTED_ATTRIBUTE = "predict before fit fails with a plain AttributeError for the missing fitted attribute"
_NOT_FITTED_WRAPPED = "an unfitted forecaster raises a plain Exception carrying the not-fitted text"
_FIT_FEEDS_ROWS = "fit on a forecaster that has models feeds the rows of X to them as new observations"
_KEYWORDS_DROPPED = (
    "engine settings given as extra keywords are not parameters, so the pipeline's clone "
    "forecasts with the engine's default season"
)
_KEYWORDS_REPLACED = (
    "set_params replaces the engine settings with exactly the keywords it is given, so the "
    "season given at construction is lost"
)
_DRAWS_AGAIN = "every new object, a clone too, draws its own random feature set and so computes other features"
_ENGINE_ROWS = [
    "zephcast_hw",
    "zephcast_hw_season",
    "zephcast_timestamped",
    "zephcast_arima",
    "zephcast_bats",
    "pipeline_zephcast",
]

_STATELESS = "transform needs no fit: the windows are cut from the table it is given"
_COLUMNS_FILLED = "fit fills the column lists left empty with every column of the table, and keeps them"
_SMALL_DATA_NOT_FITTED = re.escape(Messages.get_message(message_id="TESSANTSLIBS0055E").split("{0}")[0])

_NEEDS_NO_FIT = "the interpolation and best-of-candidates imputers learn nothing, so transform needs no fit"
_NO_FIT_IMPUTERS = ["linear_imputer", "spline_imputer", "interpolate_imputer", "preml_imputer", "catalogue_polynomial"]

DEPARTURES = {
    **{
        (name, "check_use_before_fit_fails"): Departure(pytest.fail.Exception, "DID NOT RAISE", _NEEDS_NO_FIT)
        for name in _NO_FIT_IMPUTERS
    },
    **{
        (name, "check_use_before_fit_fails"): Departure(pytest.fail.Exception, "DID NOT RAISE", _STATELESS)
        for name in ("small_data_targets", "lag_windows", "windowed_row_centring")
    },
    ("windowed_forecaster", "check_clone_keeps_parameters"): Departure(
        AssertionError, "fitting or answering rewrote a parameter", _COLUMNS_FILLED
    ),
    **{
        (name, "check_use_before_fit_fails"): Departure(
            Exception,
            _SMALL_DATA_NOT_FITTED,
            "a forecast from new rows before fit raises the plain catalogue exception TESSANTSLIBS0055E",
        )
        for name in ("row_centred_forecaster", "windowed_forecaster")
    },
    **{
        (name, "check_use_before_fit_fails"): Departure(AttributeError, attribute, _NOT_FITTED_ATTRIBUTE)
        for name, attribute in [("mean", "'z'"), ("poly", "'base_model'"), ("fourier", "'p_'")]
    },
    ("daravin", "check_use_before_fit_fails"): Departure(
        Exception,
        re.escape(Messages.get_message("IndexError: list index out of range", message_id="TESSANTSLIBS0055E")),
        "the sequential forecast on new rows turns every per-column error, the not-fitted one included, "
        "into the plain catalogue exception TESSANTSLIBS0055E, which carries the caught error",
    ),
    ("daravin_parallel", "check_use_before_fit_fails"): Departure(
        IndexError,
        "list index out of range",
        "the parallel forecast re-raises the worker's index error from the empty list of forecasters",
    ),
    **{
        (name, "check_use_before_fit_fails"): Departure(Exception, _ZEPHCAST_NOT_FITTED, _NOT_FITTED_WRAPPED)
        for name in _ENGINE_ROWS
    },
    # Rows whose ticks are not after the last update are skipped, so fitting the timestamped table
    # again changes nothing; the ARIMA model found here forecasts from its latest few observations,
    # which are the same after the history is fed a second time.
    **{
        (name, "check_refit_repeats_answer"): Departure(AssertionError, "not equal", _FIT_FEEDS_ROWS)
        for name in _ENGINE_ROWS
        if name not in ("zephcast_timestamped", "zephcast_arima")
    },
    ("zephcast_hw_season", "check_set_params_round_trip"): Departure(AssertionError, "not equal", _KEYWORDS_REPLACED),
    ("zephcast_hw_season", "check_works_as_last_pipeline_step"): Departure(
        AssertionError, "not equal", _KEYWORDS_DROPPED
    ),
    **{
        (name, "check_clone_keeps_parameters"): Departure(
            AssertionError,
            "rewrote a parameter",
            "get_params reports the final estimator under 'estimator': none before the first fit, the fitted one after",
        )
        for name in [
            "windowed",
            "windowed_FlattenAutoEnsembler",
            "windowed_DifferenceFlattenAutoEnsembler",
            "windowed_LocalizedFlattenAutoEnsembler",
        ]
    },
    **{
        (name, "check_use_before_fit_fails"): Departure(
            AssertionError,
            re.escape(Messages.get_message(message_id=message_id)),
            "an ensemble never built raises the not-fitted error with its catalogue text",
        )
        for name, message_id in [("ensemble_voting", "TESSANTSLIBS0015E"), ("ensemble_stacked", "TESSANTSLIBS0014E")]
    },
    ("small_data_windows", "check_use_before_fit_fails"): Departure(
        AssertionError,
        "no training window is cached",
        "the cache attribute exists, as None, from construction, so the check looks at its value, not its presence",
    ),
    ("windowed_block_row_centring", "check_use_before_fit_fails"): Departure(
        AssertionError,
        "row_transformers is None",
        "the refusal names the attribute that fit sets",
    ),
    ("noop", "check_use_before_fit_fails"): Departure(
        pytest.fail.Exception, "DID NOT RAISE", "the pass-through transformer is stateless and needs no fit"
    ),
    ("random_features", "check_set_params_round_trip"): Departure(AssertionError, "not equal", _DRAWS_AGAIN),
    ("random_features", "check_works_as_last_pipeline_step"): Departure(AssertionError, "not equal", _DRAWS_AGAIN),
}


@pytest.mark.parametrize("check", CHECKS, ids=lambda c: c.__name__)
@pytest.mark.parametrize("make", FACTORIES, ids=lambda f: f.__name__)
def test_estimator_contract(make, check):
    departure = DEPARTURES.get((make.__name__, check.__name__))
    if departure is None:
        check(make())
        return
    with pytest.raises(departure.raises, match=departure.match):
        check(make())
    pytest.xfail(departure.reason)

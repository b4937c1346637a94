"""The transform and reducer factories: which engine method each call reaches, with what."""

import math

import pytest

from tessan_ts_libs.deps.chronel.data_structures.transforms import (
    Aggrelon,
    Calcitrove,
    Condenvar,
    Duorvex,
    Numerelle,
    Partolen,
)
from tessan_ts_libs.deps.chronel.exceptions import TSErrorWithMessage


class Recorder:
    """A JVM view that records the dotted path and arguments of every call."""

    def __init__(self, calls, path=""):
        self._calls, self._path = calls, path

    def __getattr__(self, name):
        if name == "NaN" and self._path.endswith("java.lang.Double"):
            return math.nan
        return Recorder(self._calls, f"{self._path}.{name}".lstrip("."))

    def __call__(self, *args):
        handle = object()
        self._calls.append((self._path, args, handle))
        return handle


class Model:
    _j_fm = "engine model"


ROOT = "com.qelmar.dovrane.tidelane.transforms."
MATH = ROOT + "transformers.math.MathTransformers."
SEG = ROOT + "transformers.segmentation.SegmentationTransformers."
STAT = ROOT + "transformers.stats.StatTransformers."
RED = ROOT + "reducers.stats.StatReducers."
GEN = "com.qelmar.dovrane.time_series.core.core_transforms."

CASES = [
    (Calcitrove, lambda f: f.z_score(), MATH + "zscore", ()),
    (Calcitrove, lambda f: f.z_score(0, 0), MATH + "zscore", (0, 0)),
    (Calcitrove, lambda f: f.difference(), MATH + "difference", ()),
    (Calcitrove, lambda f: f.detect_anomalies(Model(), 0.95), MATH + "detectAnomalies", ("engine model", 0.95, False)),
    (
        Calcitrove,
        lambda f: f.detect_anomalies(Model(), 0.9, True, info=1),
        MATH + "detectAnomaliesWithInfo",
        ("engine model", 0.9, True),
    ),
    (
        Calcitrove,
        lambda f: f.detect_anomalies(Model(), 0.9, info=None),
        MATH + "detectAnomalies",
        ("engine model", 0.9, False),
    ),
    (Calcitrove, lambda f: f.awgn(), MATH + "awgn", ()),
    (Calcitrove, lambda f: f.awgn(0.0, 0.0), MATH + "awgn", (0.0, 0.0)),
    (Calcitrove, lambda f: f.mwgn(), MATH + "mwgn", ()),
    (Calcitrove, lambda f: f.mwgn(mean=0.3), MATH + "mwgn", (0.3,)),
    (Calcitrove, lambda f: f.paa(4), MATH + "paa", (4,)),
    (Calcitrove, lambda f: f.sax(-1.0, 1.0, 8), MATH + "sax", (-1.0, 1.0, 8)),
    (Calcitrove, lambda f: f.ema(window=10), MATH + "ema", (10,)),
    (
        Calcitrove,
        lambda f: f.decompose(12, False),
        ROOT + "transformers.math.PythonMathTransformers.decompose",
        (12, False),
    ),
    (Calcitrove, lambda f: f.discrete_cosine(), MATH + "discreteCosine", ()),
    (Calcitrove, lambda f: f.fit_regression(7), MATH + "fitRegression", (7,)),
    (Calcitrove, lambda f: f.min_max_scaler(), MATH + "minMaxScaler", ()),
    (Calcitrove, lambda f: f.min_max_scaler(-1, 1), MATH + "minMaxScaler", (-1, 1)),
    (Partolen, lambda f: f.static_threshold(3), SEG + "staticThreshold", (3,)),
    (Partolen, lambda f: f.dynamic_threshold(0.5, 2, 3), SEG + "dynamicThreshold", (0.5, 2, 3)),
    (Partolen, lambda f: f.regression(0.1, 1), SEG + "regression", (0.1, 1, False)),
    (Partolen, lambda f: f.regression(0.1, 1, use_relative=True), SEG + "regression", (0.1, 1, True)),
    (Partolen, lambda f: f.statistical_changepoint(), SEG + "statisticalChangePoint", (2, 2.0)),
    (Partolen, lambda f: f.statistical_changepoint(threshold=3.5), SEG + "statisticalChangePoint", (2, 3.5)),
    (Partolen, lambda f: f.cusum(1.5), SEG + "cusum", (1.5,)),
    (Numerelle, lambda f: f.ljung_box(window=10, step=1, num_lags=5, period=1), STAT + "ljungBox", (10, 1, 5, 1)),
    (Numerelle, lambda f: f.augmented_dickey_fuller(20, 5, 2, 0.05), STAT + "augmentedDickeyFuller", (20, 5, 2, 0.05)),
    (Numerelle, lambda f: f.granger_causality(20, 5, None), STAT + "grangerCausality", (20, 5, None)),
    (Aggrelon, lambda f: f.adf(), RED + "adf", (-3.45,)),
    (Aggrelon, lambda f: f.adf(None, 0.05), RED + "adf", (0.05,)),
    (Aggrelon, lambda f: f.adf(0), RED + "adf", (0, -3.45)),
    (Aggrelon, lambda f: f.adf(lag=4), RED + "adf", (4, -3.45)),
    (Aggrelon, lambda f: f.granger(3), RED + "granger", (3,)),
]


@pytest.mark.parametrize("module,call,path,args", CASES, ids=[f"{c[2].rsplit('.', 1)[1]}{c[3]}" for c in CASES])
def test_each_method_makes_one_engine_call_and_returns_its_handle(module, call, path, args):
    calls = []
    factory = module.Factory(Recorder(calls))
    handle = call(factory)
    assert [(p, a) for p, a, _ in calls] == [(path, args)]
    assert handle is calls[0][2]


@pytest.mark.parametrize(
    "call,args",
    [
        (lambda f: f.awgn(mean=1.5), (1.5, "nan")),
        (lambda f: f.awgn(sd=2.0), ("nan", 2.0)),
    ],
)
def test_awgn_fills_the_missing_argument_with_the_engines_nan(call, args):
    calls = []
    call(Calcitrove.Factory(Recorder(calls)))
    ((path, got, _),) = calls
    assert path == MATH + "awgn"
    assert ["nan" if isinstance(v, float) and math.isnan(v) else v for v in got] == list(args)


def test_general_reducers_reach_the_jvm_through_the_context():
    calls = []

    class Context:
        _jvm = Recorder(calls)

    factory = Condenvar.Factory(Context())
    factory.has_duplicate()
    factory.has_duplicate(duplicate_value=7)
    factory.count()
    factory.count_by_value()
    assert [(p, a) for p, a, _ in calls] == [
        (GEN + "duplicate.DuplicateReducers.hasDuplicate", (None,)),
        (GEN + "duplicate.DuplicateReducers.hasDuplicate", (7,)),
        (GEN + "general.GeneralReducers.count", ()),
        (GEN + "general.GeneralReducers.countByValue", ()),
    ]
    lazy = Condenvar.Factory(object())  # built without a JVM: fails only when used
    with pytest.raises(AttributeError):
        lazy.count()


@pytest.mark.parametrize(
    "call",
    [
        lambda f: f.mwgn(sd=0.3),
        lambda f: f.difference(1),
        lambda f: f.detect_anomalies(Model()),
        lambda f: f.paa(),
    ],
)
def test_argument_errors_make_no_engine_call(call):
    calls = []
    with pytest.raises(TypeError):
        call(Calcitrove.Factory(Recorder(calls)))
    assert calls == []


def test_a_model_without_an_engine_model_fails_before_any_call():
    calls = []
    with pytest.raises(AttributeError):
        Calcitrove.Factory(Recorder(calls)).detect_anomalies(object(), 0.9)
    assert calls == []


def test_one_bound_alone_makes_no_engine_call():
    calls = []
    with pytest.raises(TSErrorWithMessage):
        Calcitrove.Factory(Recorder(calls)).z_score(mean=1.0)
    with pytest.raises(TSErrorWithMessage):
        Calcitrove.Factory(Recorder(calls)).min_max_scaler(max_value=1.0)
    assert calls == []


def test_two_series_transforms_are_user_subclasses():
    with pytest.raises(TypeError):
        Duorvex.Duorvex()

    class Incomplete(Duorvex.Duorvex):
        pass

    with pytest.raises(TypeError):
        Incomplete()

    class Left(Duorvex.Duorvex):
        def evaluate(self, time_series_left, time_series_right, start, end, inclusive_bounds):
            return super().evaluate(time_series_left, time_series_right, start, end, inclusive_bounds=inclusive_bounds)

    assert isinstance(Left(), Duorvex.Duorvex)
    assert Left().evaluate(1, 2, 3, 4, True) is None
    with pytest.raises(TypeError):
        Duorvex.Duorvex.evaluate(Left(), 1, 2, 3, 4)
    assert Duorvex.Duorvex.evaluate.__doc__ == "given a data_structures return a realized time series (Maravell)"

"""The reducer and transformer catalogues: each function forwards to one factory of the context,
by position, and hands back its answer."""

import importlib
import sys

import pytest

from tessan_ts_libs.deps.chronel.data_structures import context
from tessan_ts_libs.deps.chronel.functions import reducers, transformers


class Factory:
    def __init__(self, name, calls):
        self._name, self._calls = name, calls

    def __getattr__(self, method):
        def call(*args, **kwargs):
            assert not kwargs, "the catalogues pass arguments by position"
            handle = object()
            self._calls.append((self._name, method, args, handle))
            return handle

        return call


class FakeContext:
    def __init__(self, calls):
        self._calls = calls

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return Factory(name, self._calls)


@pytest.fixture
def calls(monkeypatch):
    recorded = []
    monkeypatch.setattr(context, "get_or_create", lambda: FakeContext(recorded))
    return recorded


FUNC = lambda a, b: 0  # noqa: E731
MODEL = object()

FORWARDS = [
    (lambda: reducers.sum(), "math_reducers", "sum", ()),
    (lambda: reducers.percentile(0.9), "math_reducers", "percentile", (0.9,)),
    (lambda: reducers.histogram(0.0, 10.0, 5), "math_reducers", "histogram", (0.0, 10.0, 5, False)),
    (lambda: reducers.histogram(0.0, 10.0, 5, normalize=True), "math_reducers", "histogram", (0.0, 10.0, 5, True)),
    (lambda: reducers.cdf(max_value=2, min_value=1, num_divisions=3), "math_reducers", "cdf", (1, 2, 3)),
    (lambda: reducers.regression(), "math_reducers", "regression", (True,)),
    (lambda: reducers.c3(2), "math_reducers", "c3", (2,)),
    (lambda: reducers.describe(), "math_reducers", "describe", ()),
    (lambda: reducers.adf(), "stat_reducers", "adf", (None, -3.45)),
    (lambda: reducers.adf(4), "stat_reducers", "adf", (4, -3.45)),
    (lambda: reducers.adf(p_value=-2.9), "stat_reducers", "adf", (None, -2.9)),
    (lambda: reducers.granger(3), "stat_reducers", "granger", (3,)),
    (lambda: reducers.dl(), "distance_reducers", "dl", (None,)),
    (lambda: reducers.dtw("not callable"), "distance_reducers", "dtw", ("not callable",)),
    (lambda: reducers.manhattan(FUNC), "distance_reducers", "manhattan", (FUNC,)),
    (lambda: reducers.sakoe_chiba_dtw(constraint=2, func=None), "distance_reducers", "sakoe_chiba_dtw", (None, 2)),
    (
        lambda: reducers.itakura_parralelogram_dtw(FUNC, 2, 10),
        "distance_reducers",
        "itakura_parralelogram_dtw",
        (FUNC, 2, 10),
    ),
    (lambda: reducers.jaro_winkler(), "distance_reducers", "jaro_winkler", ()),
    (lambda: reducers.count_by_value(), "general_reducers", "count_by_value", ()),
    (lambda: reducers.has_duplicate(), "general_reducers", "has_duplicate", (None,)),
    (lambda: reducers.count(), "general_reducers", "count", ()),
    (lambda: transformers.z_score(), "math_transforms", "z_score", (None, None)),
    (lambda: transformers.z_score(sd=2.0), "math_transforms", "z_score", (None, 2.0)),
    (lambda: transformers.mwgn(0.3), "math_transforms", "mwgn", (0.3,)),
    (lambda: transformers.mwgn(sd=0.3), "math_transforms", "mwgn", (0.3,)),
    (lambda: transformers.mwgn(), "math_transforms", "mwgn", (None,)),
    (lambda: transformers.min_max_scaler(5), "math_transforms", "min_max_scaler", (5, None)),
    (
        lambda: transformers.detect_anomalies(MODEL, 0.95),
        "math_transforms",
        "detect_anomalies",
        (MODEL, 0.95, False, False),
    ),
    (lambda: transformers.paa(4), "math_transforms", "paa", (4,)),
    (lambda: transformers.decompose(12, True), "math_transforms", "decompose", (12, True)),
    (lambda: transformers.ljung_box(10, 1, 5, 1), "stat_transforms", "ljung_box", (10, 1, 5, 1)),
    (
        lambda: transformers.remove_consecutive_duplicate_values(),
        "duplicate_transforms",
        "remove_consecutive_duplicate_values",
        (),
    ),
    (
        lambda: transformers.combine_duplicate_time_ticks(42),
        "duplicate_transforms",
        "combine_duplicate_time_ticks",
        (42,),
    ),
]


@pytest.mark.parametrize("call,attribute,method,args", FORWARDS, ids=[f"{f[2]}-{i}" for i, f in enumerate(FORWARDS)])
def test_each_function_forwards_by_position_and_returns_the_factorys_answer(calls, call, attribute, method, args):
    result = call()
    ((got_attribute, got_method, got_args, handle),) = calls
    assert (got_attribute, got_method) == (attribute, method)
    assert len(got_args) == len(args) and all(g is a or g == a for g, a in zip(got_args, args))
    assert result is handle


@pytest.mark.parametrize(
    "call",
    [
        lambda: reducers.percentile(quantile=0.9),
        lambda: reducers.sum(1),
        lambda: reducers.histogram(0.0, 10.0),
        lambda: reducers.granger(),
        lambda: transformers.paa(m=4),
        lambda: transformers.difference(1),
        lambda: transformers.combine_duplicate_time_ticks(),
    ],
)
def test_argument_errors_come_before_the_context_is_touched(calls, call):
    with pytest.raises(TypeError):
        call()
    assert calls == []


def test_the_catalogues_load_without_the_context_module(monkeypatch):
    name = "tessan_ts_libs.deps.chronel.data_structures.context"
    monkeypatch.setitem(sys.modules, name, None)  # importing it now fails
    for module in (reducers, transformers):
        fresh = importlib.reload(module)
        with pytest.raises(ImportError):
            fresh.count() if module is reducers else fresh.difference()
    monkeypatch.undo()
    importlib.reload(reducers)
    importlib.reload(transformers)


def test_the_real_context_answers_every_catalogue_function():
    # every forwarded name exists on the real factories, in the positional form used
    ctx = context.get_or_create()
    for _, attribute, method, _args in FORWARDS:
        assert callable(getattr(getattr(ctx, attribute), method))
    assert reducers.count() is not reducers.count()

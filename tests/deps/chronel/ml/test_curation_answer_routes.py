"""The engine's curation answer carries its windows as numbers beside its JSON text: the items
built from the numbers must be the items that json.loads and numpy.asarray give from the text,
in every call form and for every kind of value, and for a long series cut in blocks."""

import collections
import json
import math

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor, _answer
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.functions import reducers
from tessan_ts_libs.deps.chronel.ml import sorbeline

_gappy = [t for t in range(30) if t % 3 != 2]
_nan, _inf = math.nan, math.inf

# name -> (data: key -> (ticks, values), whether its windows come as numbers)
DATASETS = {
    "doubles": (
        {
            1: (list(range(20)), [-0.0, 0.1, _nan, _inf, -_inf] + [t / 3 for t in range(5, 20)]),
            "b": (_gappy, [float(t) * 1e17 for t in _gappy]),
        },
        True,
    ),
    "longs": ({2: (list(range(20)), [t * t - 50 for t in range(20)])}, True),
    "rows": ({"r": (list(range(12)), [[t / 2, -t] for t in range(12)])}, True),
    "integral rows": ({"i": (list(range(12)), [[t, 2 * t, 3] for t in range(12)])}, True),
    "mixed": ({3: (list(range(20)), [t if t % 2 else t + 0.5 for t in range(20)])}, None),
    "gappy longs": ({4: (_gappy, list(_gappy))}, None),
    "texts": ({"s": (list(range(10)), list("abcdefghij"))}, False),
    "nulls": ({5: (list(range(10)), [None if t == 4 else float(t) for t in range(10)])}, False),
}


def _labels(data):
    return {key: (ticks, [float(t % 3 == 0) for t in ticks]) for key, (ticks, _) in data.items()}


def holds(value):
    return value > 0.5


def _same_value(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a):
        return math.isnan(b)
    if isinstance(a, dict):
        return type(b) is dict and a.keys() == b.keys() and all(_same_value(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return type(b) is list and len(a) == len(b) and all(map(_same_value, a, b))
    return type(a) is type(b) and a == b


def _assert_same_items(got, want):
    assert len(got) == len(want)
    for (key, label, feature), (want_key, want_label, want_feature) in zip(got, want):
        assert type(key) is type(want_key) and key == want_key
        for value, expected in ((label, want_label), (feature, want_feature)):
            if isinstance(expected, np.ndarray):
                assert isinstance(value, np.ndarray)
                assert (value.dtype, value.shape) == (expected.dtype, expected.shape)
                np.testing.assert_array_equal(value, expected)
            else:
                assert _same_value(value, expected), (value, expected)


@pytest.fixture
def routes(monkeypatch):
    """Every answer read both ways; records whether it carried its windows as numbers."""
    taken = []

    def both(answer, label_of, flatten_vector, feature_as_array=True):
        items = _answer.items_of(answer, label_of, flatten_vector, feature_as_array)
        _assert_same_items(items, _answer.items_of(str(answer), label_of, flatten_vector, feature_as_array))
        taken.append(isinstance(answer, _engine.CurationAnswer))
        return items

    monkeypatch.setattr(Pellamor, "items_of", both)
    monkeypatch.setattr(sorbeline, "items_of", both)
    return taken


@pytest.fixture
def object_series(tsc):
    """An engine multi-series of key -> (ticks, values), the values kept as they are."""
    factory = Kronvale.Factory(tsc)

    def one(ticks, values):
        if ticks == list(range(len(ticks))):
            return factory.list(values)
        return factory.df(pd.DataFrame({"t": ticks, "v": pd.Series(values, dtype=object)}), "t", "v")

    def build(columns):
        return tsc.multi_time_series.dict({key: one(*column) for key, column in columns.items()})

    return build


def _training(label_range, feature_range, label_reducer=None, feature_reducer=None):
    def call(data, labels, flatten_vector):
        return sorbeline.prepare(
            data,
            labels,
            holds,
            2,
            1,
            1.0,
            1.0,
            label_range=label_range,
            feature_range=feature_range,
            with_replacement=True,
            flatten_vector=flatten_vector,
            label_reducer=label_reducer() if label_reducer else None,
            feature_reducer=feature_reducer() if feature_reducer else None,
        )

    return call


# (form, whether it reduces a window)
FORMS = {
    "case 1": (_training(None, None), False),
    "case 2": (_training(None, None, feature_reducer=reducers.count), True),
    "case 3": (_training(None, (1, 2)), False),
    "case 4": (_training(None, (1, 2), feature_reducer=reducers.count), True),
    "case 5": (_training((0, 1), (1, 3)), False),
    "case 6": (_training((0, 1), (1, 3), feature_reducer=reducers.count), True),
    "case 7": (_training((0, 1), (1, 3), label_reducer=reducers.count_by_value), True),
    "case 8": (_training((0, 1), (1, 3), reducers.count_by_value, reducers.count), True),
    "Pellamor 8": (lambda d, lab, flat: Pellamor.prepare(d, lab, holds, 1, 1, 1.0, 1.0, flatten_vector=flat), False),
    "Pellamor 10": (
        lambda d, lab, flat: Pellamor.prepare(
            d, lab, holds, 1, 1, -1.0, -1.0, feature_range=(0, 1), flatten_vector=flat
        ),
        False,
    ),
    "Pellamor 12": (
        lambda d, lab, flat: Pellamor.prepare(d, lab, holds, 1, 1, 1.0, 1.0, (2, 2), (0, 1), True, flat),
        False,
    ),
    "predictions": (
        lambda d, lab, flat: sorbeline.prepare_predictions(d, 2, 1, (3, 3), (0, 2), lab, holds, flat),
        False,
    ),
    "predictions, no labels": (
        lambda d, lab, flat: Pellamor.prepare_predictions(d, 2, 1, (2, 3), (0, 2), flatten_vector=flat),
        False,
    ),
}


# The reducing forms count numbers, so they take only the numeric data sets.
PAIRS = [
    (dataset, form) for dataset in DATASETS for form in FORMS if not (FORMS[form][1] and dataset in ("texts", "nulls"))
]


@pytest.mark.parametrize("flatten_vector", [False, True])
@pytest.mark.parametrize("dataset, form", PAIRS)
def test_items_from_the_numbers_are_the_items_from_the_text(routes, object_series, dataset, form, flatten_vector):
    data, numeric = DATASETS[dataset]
    call, reduces = FORMS[form]
    items = call(object_series(data), object_series(_labels(data)), flatten_vector)
    assert items
    expected = False if reduces else numeric
    if expected is not None:
        assert routes == [expected]


def test_an_empty_answer_reads_as_no_items(routes, object_series):
    data = {1: ([0, 1], [1.0, 2.0])}
    assert Pellamor.prepare(object_series(data), object_series(_labels(data)), holds, 5, 5) == []


def test_reducers_whose_answers_are_engine_objects_are_written_as_json_objects(object_series):
    data = {"k": (list(range(12)), [float(t % 4) for t in range(12)])}
    items = sorbeline.prepare(
        object_series(data),
        object_series(data),
        holds,
        2,
        2,
        1.0,
        1.0,
        label_range=(0, 4),
        feature_range=(0, 4),
        with_replacement=True,
        label_reducer=reducers.count_by_value(),
        feature_reducer=reducers.describe(),
    )
    values = data["k"][1]
    for (_, label, feature), start in zip(items, range(len(values))):
        window = values[start : start + 5]
        assert label == {json.dumps(v): n for v, n in collections.Counter(window).items()}
        assert list(label) == list(dict.fromkeys(json.dumps(v) for v in window))
        assert feature["count"] == 5 and feature["first"] == {"tick": start, "value": window[0]}


UNARY_REDUCERS = [
    reducers.sum,
    reducers.average,
    reducers.auto_correlation,
    reducers.fft,
    reducers.standard_deviation,
    reducers.skewness,
    reducers.kurtosis,
    reducers.min,
    reducers.max,
    lambda: reducers.percentile(0.5),
    reducers.describe,
    reducers.adf,
    reducers.entropy,
    reducers.distance_variance,
    lambda: reducers.histogram(0.0, 4.0, 2),
    reducers.count_by_value,
    reducers.median,
    reducers.integral,
    lambda: reducers.cdf(0.0, 4.0, 2),
    reducers.abs_energy,
    reducers.abs_sum_of_changes,
    lambda: reducers.c3(1),
    lambda: reducers.energy_ratio(2.0),
    reducers.regression,
    reducers.has_duplicate,
    reducers.count,
]


@pytest.mark.parametrize("reducer", UNARY_REDUCERS)
def test_every_unary_reducers_answer_can_be_written(object_series, reducer):
    data = {"k": (list(range(12)), [float(t % 5) + t / 7 for t in range(12)])}
    items = sorbeline.prepare(
        object_series(data), object_series(_labels(data)), holds, 4, 4, 1.0, 1.0, feature_reducer=reducer()
    )
    assert items and all(isinstance(f, (int, float, bool, list, dict)) for _, _, f in items)


@pytest.mark.parametrize("threads", [1, 3])
def test_a_long_series_cut_in_blocks_gives_its_sliding_windows(routes, tsc, threads):
    engine = tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor
    values = np.cumsum(np.random.default_rng(3).normal(size=10_000))
    engine.setThreads(threads)
    try:
        items = Pellamor.prepare_predictions(Kronvale.Factory(tsc).list(values.tolist()), 4, 1, (5, 5), (0, 4))
    finally:
        engine.setThreads(0)
    windows = np.lib.stride_tricks.sliding_window_view(values, 6)
    assert routes == [True] and len(items) == len(windows)
    np.testing.assert_array_equal(np.array([f for _, _, f in items]), windows[:, :5])
    np.testing.assert_array_equal(np.array([lab for _, lab, _ in items]), windows[:, 5:])

"""The engine's curation, through every Python call form, against the plain-Python
statement of its rules (conftest.py) on small fixtures."""

import math

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.functions import reducers
from tessan_ts_libs.deps.chronel.ml import sorbeline

_rng = np.random.default_rng(5)
_gappy = [t for t in range(30) if t % 3 != 2]
DATA = {
    1: (list(range(20)), [float(t) for t in range(20)]),
    2: (_gappy, [float(v) for v in _rng.normal(size=len(_gappy)).round(3)]),
    "b": (list(range(5, 25)), [math.nan if t == 9 else float(t * t) for t in range(5, 25)]),
}
LABELS = {
    1: (list(range(20)), [float(t % 4 == 1) for t in range(20)]),
    2: (list(range(0, 30, 2)), [float(t % 6 == 0) for t in range(0, 30, 2)]),
    "b": (list(range(3, 27)), [float(t % 5 == 0) for t in range(3, 27)]),
}


def holds(value):
    return value > 0.5


def average(values):
    finite = [v for v in values if not math.isnan(v)]
    return sum(finite) / len(finite) if finite else math.nan


def assert_items(items, expected, binary=False):
    assert [item[0] for item in items] == [e[0] for e in expected]
    for (_, label, feature), (_, want_label, want_feature) in zip(items, expected):
        if binary:
            assert label == int(want_label) and type(label) is int
        else:
            np.testing.assert_equal(np.asarray(label), np.asarray(want_label))
        np.testing.assert_equal(np.asarray(feature), np.asarray(want_feature))


@pytest.fixture
def series(multi_series):
    return multi_series(DATA), multi_series(LABELS)


# (label range, feature range, label reducer, feature reducer): the eight engine methods of
# the connector, and a label range without a feature range (the whole segment).
CONNECTOR_FORMS = [
    (None, None, False, False),
    (None, None, False, True),
    (None, (1, 3), False, False),
    (None, (1, 3), False, True),
    ((2, 4), (0, 2), False, False),
    ((2, 4), (0, 2), False, True),
    ((2, 4), (0, 2), True, False),
    ((2, 4), (0, 2), True, True),
    ((0, 1), None, False, False),
]


@pytest.mark.parametrize("with_replacement", [True, False])
@pytest.mark.parametrize("label_range, feature_range, reduce_label, reduce_feature", CONNECTOR_FORMS)
def test_training_vectors_agree_with_the_rules(
    series, reference, label_range, feature_range, reduce_label, reduce_feature, with_replacement
):
    data, labels = series
    items = sorbeline.prepare(
        data,
        labels,
        holds,
        2,
        2,
        pos_perc=1.0,
        neg_perc=1.0,
        label_range=label_range,
        feature_range=feature_range,
        with_replacement=with_replacement,
        label_reducer=reducers.average() if reduce_label else None,
        feature_reducer=reducers.average() if reduce_feature else None,
    )
    expected = reference(
        DATA,
        LABELS,
        holds,
        2,
        2,
        label_range,
        feature_range,
        with_replacement=with_replacement,
        label_reducer=average if reduce_label else None,
        feature_reducer=average if reduce_feature else None,
    )
    assert len(items) > 10
    assert_items(items, expected, binary=label_range is None)


# Both shares at -1.0 ask the 12-value form for prediction windows, so it is not listed here.
@pytest.mark.parametrize(
    "label_range, feature_range, share",
    [
        (None, None, 1.0),
        (None, None, -1.0),
        (None, (0, 1), 1.0),
        (None, (0, 1), -1.0),
        ((3, 4), (0, 2), 1.0),
        ((3, 4), None, 1.0),
    ],
)
def test_pellamor_training_forms_agree_with_the_rules(series, reference, label_range, feature_range, share):
    data, labels = series
    items = Pellamor.prepare(
        data, labels, holds, 3, 1, share, share, label_range, feature_range, with_replacement=False
    )
    expected = reference(DATA, LABELS, holds, 3, 1, label_range, feature_range, share, share, with_replacement=False)
    assert_items(items, expected, binary=label_range is None)


@pytest.mark.parametrize("module", [sorbeline, Pellamor], ids=["sorbeline", "Pellamor"])
@pytest.mark.parametrize(
    "with_labels, with_anchor, feature_range",
    [(False, False, (0, 2)), (True, True, (0, 2)), (False, True, (1, 2)), (True, False, None)],
)
def test_prediction_vectors_agree_with_the_rules(series, reference, module, with_labels, with_anchor, feature_range):
    data, labels = series
    names = ("data_time_series", "label_time_series") if module is sorbeline else ("data_tidelane", "label_tidelane")
    kwargs = {names[0]: data, "left_delta": 2, "right_delta": 1, "label_range": (3, 3), "feature_range": feature_range}
    if with_labels:
        kwargs[names[1]] = labels
    if with_anchor:
        kwargs["anchor"] = holds
    items = module.prepare_predictions(**kwargs)
    expected = reference(
        DATA,
        LABELS if with_labels else None,
        holds if with_anchor else None,
        2,
        1,
        (3, 3),
        feature_range,
        prediction=True,
    )
    assert items and len(items) == len(expected)
    assert_items(items, expected)


def test_prediction_windows_are_the_sliding_windows_of_a_regular_grid(multi_series):
    # The attention model's windows: T values S ticks apart, labelled one step later.
    steps, rate, n = 4, 3, 40
    values = np.arange(n, dtype=float) ** 2
    ticks = list(range(0, rate * n, rate))
    items = Pellamor.prepare_predictions(
        data_tidelane=multi_series({"x": (ticks, values.tolist())}),
        left_delta=rate * (steps - 1),
        right_delta=rate,
        label_range=(rate * (steps - 1) + 1, rate * steps),
        feature_range=(0, rate * (steps - 1)),
    )
    windows = np.lib.stride_tricks.sliding_window_view(values, steps + 1)
    np.testing.assert_array_equal(np.array([f for _, _, f in items]), windows[:, :steps])
    np.testing.assert_array_equal(np.array([lab for _, lab, _ in items]), windows[:, steps:])


def test_engine_expressions_and_python_anchors_cut_the_same_windows(series, tsc):
    data, labels = series
    expression = tsc._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expression
    anchor = expression.gt(expression.value(), expression.constant(0.5))
    by_engine = sorbeline.prepare(data, labels, anchor, 1, 1, 1.0, 1.0)
    by_python = sorbeline.prepare(data, labels, holds, 1, 1, 1.0, 1.0)
    assert_items(by_engine, [(k, lab, f.tolist()) for k, lab, f in by_python], binary=True)


def test_list_values_become_rows(tsc, reference):
    rows = [[float(t), float(-t)] for t in range(8)]
    single = Kronvale.Factory(tsc).list(rows)
    items = Pellamor.prepare(single, single, lambda row: row[0] > 3, 1, 0, 1.0, 1.0, with_replacement=True)
    expected = reference({"data_structures": (list(range(8)), rows)}, None, lambda row: row[0] > 3, 1, 0)
    assert_items(items, expected, binary=True)
    assert items[0][2].shape == (2, 2)
    flat = Pellamor.prepare(
        single, single, lambda row: row[0] > 3, 1, 0, 1.0, 1.0, with_replacement=True, flatten_vector=True
    )
    np.testing.assert_array_equal(flat[0][2], [0.0, -0.0, 1.0, -1.0])

"""What the preparation functions hand the engine, and how they read its answer, against a
recording stand-in for the context."""

import json

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor
from tessan_ts_libs.deps.chronel.data_structures.tidelane.TimeSeries import TimeSeries
from tessan_ts_libs.deps.chronel.ml import sorbeline

CURATION = "com.qelmar.dovrane.time_series.ml.data_curation."
EXPRESSIONS = "com.qelmar.dovrane.time_series.transforms.utils.python.Expressions.toFilterFunction"


class Jvm:
    """Every attribute path ends in a callable that records (path, args) and answers
    ``answer``; toFilterFunction answers ("filter", expression)."""

    def __init__(self, context, path=""):
        self._context, self._path = context, path

    def __getattr__(self, name):
        return Jvm(self._context, f"{self._path}.{name}" if self._path else name)

    def __call__(self, *args):
        if self._path == EXPRESSIONS:
            return ("filter", args[0])
        self._context.calls.append((self._path, args))
        return json.dumps(self._context.answer)


class Context:
    def __init__(self, items=()):
        self.calls = []
        self.answer = {"key_and_vector": list(items), "other": 1}
        self._jvm = Jvm(self)
        self.multi_time_series = self

    def dict(self, mapping):
        ((key, series),) = mapping.items()
        return Multi(self, ("wrapped", key, series))


class Multi:
    def __init__(self, tsc, j_mts):
        self._tsc, self._j_mts = tsc, j_mts


def single(tsc, name):
    return TimeSeries(tsc, name)


def engine_call(tsc):
    ((path, args),) = tsc.calls
    return path[len(CURATION) :], args


R = "r"  # the with_replacement value, told apart from booleans
SAMPLING = (0.5, 0.25, R)
SAMPLED = {"pos_perc": 0.5, "neg_perc": 0.25, "with_replacement": R}


@pytest.mark.parametrize(
    "label_range, feature_range, label_reducer, feature_reducer, method, middle, tail",
    [
        (None, None, "LR", None, "prepareSimpleLabel", (), ()),
        (None, None, "LR", "FR", "prepareSimpleLabelWithReduce", (), ("FR",)),
        (None, (0, 5), None, None, "prepareSimpleLabel", (0, 5), ()),
        (None, [0, 5, 9], None, "FR", "prepareSimpleLabelWithReduce", (0, 5), ("FR",)),
        ((2, 4), (0, 2), None, None, "prepareComplexLabel", (2, 4, 0, 2), ()),
        ((2, 4), (0, 2), None, "FR", "prepareComplexLabelWithReduce", (2, 4, 0, 2), ("FR",)),
        ((2, 4), (0, 2), "LR", None, "prepareComplexLabelWithReduceLabelOnly", (2, 4, 0, 2), ("LR",)),
        ((2, 4), (0, 2), "LR", "FR", "prepareComplexLabelWithReduce", (2, 4, 0, 2), ("LR", "FR")),
        ((2, 4), None, None, None, "prepareComplexLabel", (2, 4, None, None), ()),
    ],
)
def test_sorbeline_prepare_chooses_the_connector_form(
    label_range, feature_range, label_reducer, feature_reducer, method, middle, tail
):
    tsc = Context()
    result = sorbeline.prepare(
        Multi(tsc, "D"),
        Multi(tsc, "L"),
        "expr",
        3,
        1,
        **SAMPLED,
        label_range=label_range,
        feature_range=feature_range,
        label_reducer=label_reducer,
        feature_reducer=feature_reducer,
    )
    assert result == []
    assert engine_call(tsc) == (
        "PythonConnector." + method,
        ("D", "L", ("filter", "expr"), 3, 1, *middle, *SAMPLING, *tail),
    )


@pytest.mark.parametrize(
    "label_range, feature_range, middle",
    [
        (None, None, ()),
        (None, (0, 5), (0, 5)),
        ((2, 4, 7), [0, 2], (2, 4, 0, 2)),
        ((2, 4), None, (2, 4, None, None)),
    ],
)
def test_pellamor_prepare_chooses_the_argument_form(label_range, feature_range, middle):
    tsc = Context()
    Pellamor.prepare(
        Multi(tsc, "D"), Multi(tsc, "L"), "expr", 3, 1, label_range=label_range, feature_range=feature_range, **SAMPLED
    )
    assert engine_call(tsc) == (
        "Pellamor.preparePythonToString",
        ("D", "L", ("filter", "expr"), 3, 1, *middle, *SAMPLING),
    )


@pytest.mark.parametrize(
    "module, names",
    [
        (sorbeline, ("data_time_series", "label_time_series")),
        (Pellamor, ("data_tidelane", "label_tidelane")),
    ],
)
def test_prediction_calls_send_none_for_missing_labels_and_anchor(module, names):
    tsc = Context()
    module.prepare_predictions(
        **{names[0]: Multi(tsc, "D")}, left_delta=9, right_delta=1, label_range=(10, 10), feature_range=(0, 9)
    )
    method, args = engine_call(tsc)
    if module is sorbeline:
        assert (method, args) == ("PythonConnector.preparePredictions", ("D", None, None, 9, 1, 10, 10, 0, 9))
    else:
        assert (method, args) == (
            "Pellamor.preparePythonToString",
            ("D", None, None, 9, 1, 10, 10, 0, 9, -1.0, -1.0, False),
        )


@pytest.mark.parametrize("module", [sorbeline, Pellamor])
def test_single_series_are_wrapped_and_anchors_converted(module):
    tsc = Context()

    def anchor(v):
        return v > 1

    module.prepare_predictions(single(tsc, "d"), 1, 1, [0, 1], (0, 2), single(tsc, "l"), anchor)
    _, args = engine_call(tsc)
    assert args[0] == ("wrapped", "data_structures", args[0][2])
    assert args[0][2]._j_ts == "d" and args[1][2]._j_ts == "l"
    assert isinstance(args[2], utils.FilterFunction) and args[2]._func is anchor
    tsc.calls.clear()
    module.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), (0, 2), None, "expr")
    assert engine_call(tsc)[1][2] == ("filter", "expr")


def test_a_short_range_fails_before_the_engine():
    tsc = Context()
    with pytest.raises(IndexError):
        sorbeline.prepare(Multi(tsc, "D"), Multi(tsc, "L"), "e", 1, 1, label_range=(1,), feature_range=(0, 1))
    with pytest.raises(IndexError):
        Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, [0])
    assert tsc.calls == []


def test_arguments_are_bound_like_python_functions():
    tsc = Context()
    for call in (
        lambda: sorbeline.prepare(Multi(tsc, "D"), Multi(tsc, "L"), "e", 1),
        lambda: Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), seed=3),
        lambda: Pellamor.prepare(Multi(tsc, "D"), Multi(tsc, "L"), "e", 1, 1, label_reducer="LR"),
    ):
        with pytest.raises(TypeError):
            call()
    assert tsc.calls == []


ITEMS = [
    {"key": "a", "label": True, "feature": [[1, 2, 3], [4, 5, 6]], "extra": 0},
    {"key": "a", "label": 0, "feature": [1.5]},
    {"key": 7, "label": None, "feature": []},
    {"key": "b", "label": 1.0, "feature": [0.5]},
]


def test_binary_labels_are_one_or_zero_and_features_arrays():
    tsc = Context(ITEMS)
    items = Pellamor.prepare(Multi(tsc, "D"), Multi(tsc, "L"), "e", 1, 1, flatten_vector=True)
    assert [(k, lab) for k, lab, _ in items] == [("a", 1), ("a", 0), (7, 0), ("b", 1)]
    np.testing.assert_array_equal(items[0][2], [1, 2, 3, 4, 5, 6])
    assert items[1][2].dtype == float and items[0][2].dtype.kind == "i"
    assert items[2][2].shape == (0,)


def test_reduced_values_come_as_parsed_and_are_not_flattened():
    tsc = Context([{"key": "a", "label": {"count": 2}, "feature": [[1, 2], [3, 4]]}])
    ((key, label, feature),) = sorbeline.prepare(
        Multi(tsc, "D"),
        Multi(tsc, "L"),
        "e",
        1,
        1,
        label_range=(0, 1),
        feature_range=(0, 1),
        label_reducer="LR",
        feature_reducer="FR",
        flatten_vector=True,
    )
    assert (key, label, feature) == ("a", {"count": 2}, [[1, 2], [3, 4]])


def test_range_labels_keep_their_shape_unless_flattened():
    tsc = Context([{"key": "a", "label": [[1.0], [2.0]], "feature": [[1, 2], [3, 4]]}])
    ((_, label, feature),) = Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), (0, 1))
    assert label.shape == (2, 1) and feature.shape == (2, 2)
    ((_, label, feature),) = Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), (0, 1), flatten_vector=True)
    np.testing.assert_array_equal(label, [1.0, 2.0])
    np.testing.assert_array_equal(feature, [1, 2, 3, 4])


class NoTruth:
    def __bool__(self):
        raise ValueError("no truth value")


def test_an_empty_answer_never_asks_flatten_vector():
    tsc = Context()
    assert Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), (0, 1), flatten_vector=NoTruth()) == []
    tsc = Context(ITEMS[:1])
    with pytest.raises(ValueError, match="no truth value"):
        Pellamor.prepare_predictions(Multi(tsc, "D"), 1, 1, (0, 1), (0, 1), flatten_vector=NoTruth())


def test_a_missing_member_is_a_lookup_error():
    tsc = Context([{"key": "a", "label": 1}])
    with pytest.raises(KeyError, match="feature"):
        Pellamor.prepare(Multi(tsc, "D"), Multi(tsc, "L"), "e", 1, 1)

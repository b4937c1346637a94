"""Engine values through the gateway: each kind round trips, and engine equality holds."""

import math

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures import context
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.java_collections import JavaList, JavaMap
from tests.deps.chronel.conftest import engine_probes

round_trip = engine_probes().round_trip


class _Unhashable:
    __hash__ = None


@pytest.mark.parametrize(
    "value, expected_type",
    [
        pytest.param(None, type(None), id="null"),
        pytest.param(True, bool, id="bool"),
        pytest.param(-(2**63), int, id="long"),
        pytest.param(np.int16(-4), int, id="numpy-integer"),
        pytest.param(np.bool_(True), bool, id="numpy-bool"),
        pytest.param(2.5, float, id="double"),
        pytest.param(np.float32(0.25), float, id="numpy-floating"),
        pytest.param("tëxt", str, id="str"),
    ],
)
def test_plain_values_come_back_as_the_python_value_they_stand_for(value, expected_type):
    back = round_trip(value)
    assert type(back) is expected_type and back == value


def test_nan_and_infinities_come_back_as_floats():
    assert math.isnan(round_trip(float("nan")))
    assert round_trip(-math.inf) == -math.inf


@pytest.mark.parametrize(
    "make",
    [
        pytest.param(object, id="object"),
        pytest.param(lambda: [1, 2], id="python-list"),
        pytest.param(lambda: {"a": 1}, id="python-dict"),
        pytest.param(_Unhashable, id="unhashable"),
        pytest.param(lambda: np.arange(3), id="numpy-array"),
        pytest.param(lambda: context.get_or_create().forecasters.hws()._j_fm, id="engine-model"),
        pytest.param(lambda: _engine.DoubleArray(2), id="engine-array"),
    ],
)
def test_objects_come_back_as_the_very_same_object(make):
    value = make()
    assert round_trip(value) is value


def test_lists_and_maps_come_back_as_engine_lists_and_maps_sharing_their_values():
    inner = object()
    items = _engine.java_list([1, "a", None, inner, _engine.java_map({"k": 2})])
    back = round_trip(items)
    assert isinstance(back, JavaList) and back == items
    assert back[3] is inner and isinstance(back[4], JavaMap) and back[4]["k"] == 2
    mapping = _engine.java_map({"b": 1, 7: [2], "a": items})
    back = round_trip(mapping)
    assert isinstance(back, JavaMap) and back == mapping
    assert back.keys() == ["b", 7, "a"] and back[7] == [2] and back["a"] == items
    assert 7 in back and "7" not in back and (1, 2) not in back and back.get(True) is None
    with pytest.raises(KeyError):
        back["z"]


@pytest.mark.parametrize(
    "left, right, equal",
    [
        pytest.param([1, 2.0], [1.0, 2], True, id="numbers-by-value"),
        pytest.param([float("nan")], [float("nan")], True, id="nan-equals-nan"),
        pytest.param([True], [1], False, id="bool-is-no-number"),
        pytest.param([2**53 + 1], [float(2**53)], False, id="long-beyond-double"),
        pytest.param(["1"], [1], False, id="text-is-no-number"),
    ],
)
def test_engine_lists_compare_by_engine_equality(left, right, equal):
    assert (_engine.java_list(left) == _engine.java_list(right)) is equal


def test_records_compare_whatever_their_order_and_opaques_by_python_equality():
    assert _engine.java_map({"a": 1, "b": 2}) == _engine.java_map({"b": 2.0, "a": 1})

    class Raising:
        def __eq__(self, other):
            raise RuntimeError("no comparison")

        __hash__ = object.__hash__

    first, second = Raising(), Raising()
    # A comparison that raises counts as "not equal"; the same object is still equal to itself.
    assert _engine.java_list([first]) != _engine.java_list([second])
    assert _engine.java_list([first]) == _engine.java_list([first])
    assert _engine.java_list([(1, 2)]) == _engine.java_list([(1, 2)])


@pytest.mark.parametrize(
    "key, message",
    [
        pytest.param(1.5, "map keys must be texts or integers, got float", id="float"),
        pytest.param(True, "map keys must be texts or integers, got bool", id="bool"),
        pytest.param((1,), "map keys must be texts or integers, got tuple", id="tuple"),
        pytest.param(2**64, "outside the 64-bit integer range", id="huge"),
    ],
)
def test_maps_refuse_keys_other_than_texts_and_integers(key, message):
    with pytest.raises(EngineError, match=message):
        _engine.java_map({key: 1})


@pytest.mark.parametrize(
    "convert, message",
    [
        pytest.param(lambda text: round_trip(text), "value is a text", id="value"),
        pytest.param(lambda text: _engine.java_map({text: 1}), "map key is a text", id="map-key"),
        pytest.param(lambda text: _engine.java_list(["ok", text]), "value is a text", id="list-element"),
    ],
)
def test_texts_without_a_utf8_form_are_refused(convert, message):
    with pytest.raises(EngineError, match=f"{message} that cannot be written as UTF-8"):
        convert("lone \udcff surrogate")
    assert round_trip("nul \x00 inside") == "nul \x00 inside"

"""Engine values through the gateway: each kind round trips, and engine equality holds."""

import enum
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
    assert _engine.java_list([(1, 2)]) == _engine.java_list([(1, 2)])
    assert _engine.java_list([(1, 2)]) != _engine.java_list([(1, 3)])
    # Unhashable objects still hash, alike, so that engine sets and maps can hold them.
    assert hash(_engine.Pair([1], 0)) == hash(_engine.Pair([1], 0))
    assert _engine.TimeSeries.list(_engine.java_list([[1], [1], [2]])).describe().unique() == 2


class _Raising:
    """Raises `error` from the one protocol method named `method`."""

    def __init__(self, method, error):
        self.method, self.error = method, error

    def _maybe_raise(self, method):
        if method == self.method:
            raise self.error

    def __eq__(self, other):
        self._maybe_raise("__eq__")
        return self is other

    def __hash__(self):
        self._maybe_raise("__hash__")
        return 1  # every instance collides, so that containers compare them

    def __repr__(self):
        self._maybe_raise("__repr__")
        return "_Raising"


def _series(*values):
    return _engine.TimeSeries.list(_engine.java_list(list(values)))


# Each place the engine compares, hashes or prints what it holds, given two held objects.
_HOLDER_USES = {
    "pair-equality": lambda a, b: _engine.Pair(a, 0) == _engine.Pair(b, 0),
    "list-equality": lambda a, b: _engine.java_list([a]) == _engine.java_list([b]),
    "map-equality": lambda a, b: _engine.java_map({"k": a}) == _engine.java_map({"k": b}),
    "collection-equality": lambda a, b: _series(a).collect().equals(_series(b).collect()),
    "pair-hash": lambda a, b: hash(_engine.Pair(a, 0)),
    "pair-repr": lambda a, b: repr(_engine.Pair(a, 0)),
    "collection-text": lambda a, b: _series(a, b).collect().toString(),  # without the GIL
    "describe": lambda a, b: _series(a, b).describe().unique(),
    "describe-text": lambda a, b: _series(a, b).describe().toString(),
    "count-by-value": lambda a, b: _series(a, b).reduce(_engine.GeneralReducers.countByValue()),
    "has-duplicate": lambda a, b: _series(a).reduce(_engine.DuplicateReducers.hasDuplicate(b)),
}


@pytest.mark.parametrize(
    "method, uses",
    [
        pytest.param("__eq__", ["pair-equality", "list-equality", "map-equality", "collection-equality"], id="eq"),
        pytest.param("__eq__", ["describe", "count-by-value", "has-duplicate"], id="eq-in-containers"),
        pytest.param("__hash__", ["pair-hash", "describe", "count-by-value"], id="hash"),
        pytest.param("__repr__", ["pair-repr", "collection-text", "describe-text"], id="repr"),
    ],
)
@pytest.mark.parametrize("error_type", [KeyboardInterrupt, LookupError], ids=["interrupt", "error"])
def test_what_a_held_object_raises_reaches_the_caller_unchanged(method, uses, error_type):
    for use in uses:
        error = error_type(f"from {method}")
        with pytest.raises(error_type) as raised:
            _HOLDER_USES[use](_Raising(method, error), _Raising(method, error))
        assert raised.value is error, use


def _pairs_around_lists(depth, leaf):
    value = leaf
    for level in range(depth):
        value = _engine.Pair([value], level)
    return value


def test_deep_held_objects_compare_correctly_or_raise_recursion_error():
    assert _pairs_around_lists(100, 0) == _pairs_around_lists(100, 0)
    assert _pairs_around_lists(100, 0) != _pairs_around_lists(100, 1)
    # Each level is a Python list compared by Python, which gives up where its recursion limit
    # says: the error is the answer, never "unequal" or a stand-in text.
    deep = _pairs_around_lists(400, 0)
    with pytest.raises(RecursionError):
        deep == _pairs_around_lists(400, 0)  # noqa: B015
    with pytest.raises(RecursionError):
        repr(deep)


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


class _Level(enum.IntEnum):
    HIGH = 3


def _back(value):
    """What the engine gives back for `value`: Python's own bool, int or float."""
    for kind in (bool, int, float):
        if isinstance(value, kind):
            return kind(value)
    return value


def _key(values):
    # repr tells -0.0 from 0.0 and shows NaN, which == cannot.
    return [(type(v), repr(v)) for v in values]


@pytest.mark.parametrize("container", [list, tuple, iter], ids=["list", "tuple", "iterator"])
@pytest.mark.parametrize(
    "items",
    [
        pytest.param([0, -1, 2**30 - 1, -(2**30), 2**63 - 1, -(2**63), 2**53 + 1], id="longs-to-the-64-bit-bounds"),
        pytest.param([1.5, math.nan, math.inf, -math.inf, -0.0, 5e-324], id="doubles"),
        pytest.param([np.float64(0.5), 2.0], id="float-subclass"),
        pytest.param([_Level.HIGH, 4], id="int-subclass"),
        pytest.param([True, 1, 0, False], id="bools-stay-bools"),
        pytest.param([1, 2.5], id="long-then-double"),
        pytest.param([2.5, 1], id="double-then-long"),
        pytest.param([1, None, 2], id="null-among-longs"),
        pytest.param([0.5, None], id="null-after-doubles"),
        pytest.param([1.5, "a", 2], id="text-among-numbers"),
        pytest.param([0.0, -0.0, -0.0, 0.0, 1.0, 1.0, math.nan, math.nan], id="equal-neighbours"),
        pytest.param([], id="empty"),
    ],
)
def test_lists_come_back_element_for_element_however_they_are_read(items, container):
    expected = [_back(v) for v in items]
    made = _engine.java_list(container(items))
    boxed = round_trip(made)  # the same list, held as engine values
    for j in (made, boxed):
        assert len(j) == j.size() == len(items)
        assert _key(j) == _key(expected)
        assert _key([j[i] for i in range(len(j))]) == _key(expected)
        assert _key([j.get(i) for i in range(len(j))]) == _key(expected)
        assert _key(j[::-1]) == _key(expected[::-1]) and _key(j[1:-1]) == _key(expected[1:-1])
        assert _key(j[-1:]) == _key(expected[-1:]) and repr(j) == repr(expected)
    assert made == boxed


@pytest.mark.parametrize(
    "items", [[2**63], [1, 2, -(2**63) - 1], [0.5, 2**64]], ids=["alone", "after-longs", "after-doubles"]
)
def test_integers_beyond_64_bits_are_refused_wherever_they_stand(items):
    with pytest.raises(EngineError, match="outside the 64-bit integer range"):
        _engine.java_list(items)


def test_a_list_changed_during_its_conversion_is_read_as_python_iterates_it():
    items = [1.5, 2.5]
    made = _engine.java_list(items)
    items[0] = "changed"
    items.append(3)
    assert list(made) == [1.5, 2.5]

    class EmptiesTheList(type):
        @property
        def __module__(cls):  # read while an element is converted
            items.clear()
            return "elsewhere"

    class Odd(metaclass=EmptiesTheList):
        pass

    odd = Odd()
    items[:] = [1, odd] + [2.5] * 1000
    made = _engine.java_list(items)
    assert items == [] and len(made) == 2 and made[0] == 1 and made[1] is odd

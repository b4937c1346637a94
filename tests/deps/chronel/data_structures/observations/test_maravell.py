"""Observation collections through the real engine: order, look-ups, iteration, rendering."""

import bisect
import random

import pytest

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell


@pytest.fixture
def factory():
    return Tollabrin.Factory(get_or_create())


def _pairs(collection):
    return [(o.time_tick, o.value) for o in collection]


def test_equal_ticks_keep_insertion_order_in_iteration_ends_and_text(factory):
    c = factory.of(others.observation(1, 1), others.observation(2, 2), others.observation(1, 3))
    assert _pairs(c) == [(1, 1), (1, 3), (2, 2)]
    assert (c.first().time_tick, c.first().value) == (1, 1)
    assert (c.last().time_tick, c.last().value) == (2, 2)
    assert str(c) == repr(c) == "[(1,1),(1,3),(2,2)]"
    assert len(c) == c.size == 3 and not c.is_empty()


def test_look_ups_agree_with_bisect_on_a_stably_sorted_list(factory):
    rng = random.Random(4)
    added = [(rng.randrange(0, 30, 3), i) for i in range(60)]  # many duplicate ticks
    c = factory.of(*(others.observation(t, v) for t, v in added))
    ordered = sorted(added, key=lambda p: p[0])  # Python's sort is stable too
    ticks = [t for t, _ in ordered]

    def at(i):
        return ordered[i] if 0 <= i < len(ordered) else None

    def seen(o):
        return None if o is None else (o.time_tick, o.value)

    for t in range(-2, 33):
        assert seen(c.ceiling(t)) == at(bisect.bisect_left(ticks, t))
        assert seen(c.higher(t)) == at(bisect.bisect_right(ticks, t))
        assert seen(c.floor(t)) == at(bisect.bisect_right(ticks, t) - 1)
        assert seen(c.lower(t)) == at(bisect.bisect_left(ticks, t) - 1)
        assert c.contains(t) is (t in ticks)


def test_look_ups_that_find_nothing_and_empty_collections(factory):
    built_empty = factory.of()
    assert built_empty.first() is None and built_empty.ceiling(0) is None
    assert list(built_empty) == [] and built_empty.is_empty() and built_empty.size == 0
    assert len(built_empty.to_tidelane()) == 0
    without_engine = factory.empty()
    assert list(without_engine) == [] and str(without_engine) == ""
    assert len(without_engine) == 0 and without_engine.is_empty()
    with pytest.raises(AttributeError):
        without_engine.first()


def test_equality_and_values_of_every_kind_round_trip(factory):
    values = [1, 2.5, "x", None, True, [1, "a"], {"k": 1.5}, float("nan")]
    c = factory.of(*(others.observation(i, v) for i, v in enumerate(values)))
    got = [o.value for o in c]
    assert got[:5] == values[:5]
    assert list(got[5]) == [1, "a"] and dict(got[6].items()) == {"k": 1.5}
    assert got[7] != got[7]
    same = factory.of(*(others.observation(i, v) for i, v in enumerate(values)))
    assert c == same and not (c != same)
    assert c != factory.of(others.observation(0, 1))
    with pytest.raises(TypeError):
        hash(c)


def test_the_cast_marker_travels_between_conversions(factory, monkeypatch):
    from tessan_ts_libs.deps.chronel.data_structures import utils

    seen = []
    real = utils.cast_to_py_if_necessary

    def spy(tsc, value, marker):
        seen.append(marker)
        return real(tsc, value, marker)

    monkeypatch.setattr(utils, "cast_to_py_if_necessary", spy)
    c = factory.of(others.observation(1, 1.0), others.observation(2, 2.0))
    list(c)
    c.first()
    assert seen == [None, float, float]


def test_to_tidelane_applies_the_time_reference_defaults(factory):
    import datetime

    c = factory.of(others.observation(1, 1.0))
    assert c.to_tidelane().trs is None
    trs = c.to_tidelane(granularity=datetime.timedelta(seconds=2)).trs
    assert trs.granularity == datetime.timedelta(seconds=2)
    assert trs.start_time == datetime.datetime(1970, 1, 1)
    trs = c.to_tidelane(start_time=datetime.datetime(2021, 5, 1)).trs
    assert trs.granularity == datetime.timedelta(milliseconds=1)
    assert c.to_tidelane(granularity=datetime.timedelta(seconds=2)).collect().trs is not None


def test_the_java_declaration_and_the_shortcuts():
    assert Maravell.Java.implements == ["com.qelmar.dovrane.time_series.core.utils.Maravell"]
    assert others.builder() is not others.builder()
    record = others.record(a=1, b="x")
    assert dict(record.items()) == {"a": 1, "b": "x"}
    assert len(others.record()) == 0
    with pytest.raises(TypeError):
        others.record(1)
    with pytest.raises(TypeError):
        others.observation(1)

"""Making observations: every call form of the class, its subclasses, copies and cycles."""

import copy
import gc
import pickle

import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation


@pytest.mark.parametrize(
    "make",
    [
        lambda tsc: Observation(tsc, 3, 1.5),
        lambda tsc: Observation(tsc, time_tick=3, value=1.5),
        lambda tsc: Observation(value=1.5, tsc=tsc, time_tick=3),
        lambda tsc: Observation(*(tsc, 3), **{"value": 1.5}),
    ],
    ids=["positional", "keywords", "keywords-only", "mixed"],
)
def test_every_call_form_makes_the_same_observation(make):
    tsc = get_or_create()
    o = make(tsc)
    assert (type(o), o._tsc, o.time_tick, o.value, o._j_obs) == (Observation, tsc, 3, 1.5, None)


@pytest.mark.parametrize(
    "args, kwargs",
    [
        ((1, 2), {}),
        ((1, 2, 3, 4), {}),
        ((1, 2, 3), {"value": 4}),
        ((1, 2), {"colour": 3}),
    ],
)
def test_wrong_calls_fail_as_an_ordinary_class_call_does(args, kwargs):
    with pytest.raises(TypeError, match="Observation"):
        Observation(*args, **kwargs)


def test_a_subclass_s_own_init_runs():
    class Labelled(Observation):
        __slots__ = ("label",)

        def __init__(self, tsc, time_tick, value, label="none"):
            self.label = label

    o = Labelled(None, 1, 2.0)
    assert (o.time_tick, o.value, o.label) == (1, 2.0, "none")


def test_only_classes_made_by_the_fields_alone_are_called_directly():
    class WithInit(Observation):
        def __init__(self, *args):
            pass

    class WithNew(Observation):
        def __new__(cls, *args):
            return super().__new__(cls, *args)

    for cls in (WithInit, WithNew, int, object()):
        with pytest.raises(TypeError, match="construct_directly"):
            _engine.construct_directly(cls)

    class Plain(Observation):
        __slots__ = ()

    _engine.construct_directly(Plain)
    assert Plain(None, 4, "v").value == "v"
    # An __init__ given later runs: the direct call steps aside.
    seen = []
    Plain.__init__ = lambda self, *args: seen.append(args)
    Plain(None, 5, "w")
    assert seen == [(None, 5, "w")]


def test_copies_and_pickles_keep_the_fields():
    o = Observation(None, 7, [1.0, "a"])
    for twin in (copy.copy(o), copy.deepcopy(o), pickle.loads(pickle.dumps(o))):
        assert type(twin) is Observation and twin == o and twin.value == [1.0, "a"]


def test_a_cycle_through_the_value_is_collected():
    freed = []

    class Holder(list):
        def __del__(self):
            freed.append(True)

    holder = Holder()
    holder.append(Observation(None, 1, holder))
    del holder
    gc.collect()
    assert freed == [True]

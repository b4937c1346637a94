"""Item-set matchers through the engine, against the plain-Python reference."""

import random

import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import ParvolinFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSet import (
    FrequentItemSet,
)
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.java_collections import JavaList

from . import mining_reference as ref


class _ItemSet:
    """Any item set that is not a FrequentItemSet: matched through `_j_dis`."""

    def __init__(self, items):
        self._j_dis = self
        self._items = items

    def itemSet(self):  # noqa: N802 - the engine's name
        return self._items


def _pairs(maravell):
    if maravell is None:
        return None
    return [(o.time_tick, list(o.value) if isinstance(o.value, JavaList) else o.value) for o in maravell]


@pytest.mark.parametrize("max_duration", [0, 1, 3, 10])
def test_the_item_set_matcher_agrees_with_the_reference(ctx, collection, engine_list, max_duration):
    rng = random.Random(max_duration)
    matcher = ParvolinFactory.Factory(ctx).matcher(max_duration)
    for _ in range(80):
        ticks = sorted(rng.choices(range(25), k=rng.randint(1, 8)))  # ticks may repeat
        obs = [
            (t, sorted(rng.sample("abcd", rng.randint(1, 2))) if rng.random() < 0.6 else rng.choice("abcd"))
            for t in ticks
        ]
        items = sorted(rng.sample("abcd", rng.randint(1, 3)))
        expected = ref.itemset_match(items, obs, max_duration)
        got = matcher.matches(_ItemSet(engine_list(items)), collection(obs))
        assert _pairs(got) == (None if expected is None else [obs[i] for i in expected]), (items, obs)


def test_frequent_item_sets_are_matched_through_their_own_engine_object(ctx, collection, multi_series):
    model = ParvolinFactory.Factory(ctx).frequent(multi_series([[(0, ["a", "b"])]]), 1.0)
    frequent = model.item_sets[0]
    assert isinstance(frequent, FrequentItemSet)
    frequent._j_dis = "never read"
    found = model.matcher().matches(frequent, collection([(3, "x"), (5, ["b", "a"])]))
    assert _pairs(found) == [(5, ["b", "a"])] and found._tsc is ctx


def test_discriminatory_item_sets_are_matched_through_theirs(ctx, collection, multi_series):
    model = ParvolinFactory.Factory(ctx).discriminatory(
        multi_series([[(0, "a"), (2, "b")]]), multi_series([[(0, "c")]]), 1.0, 2, 1.0
    )
    both = next(p for p in model.item_sets if p.item_set == ["a", "b"])
    found = model.matcher().matches(both, collection([(0, "a"), (3, "a"), (4, "b")]))
    assert _pairs(found) == [(3, "a"), (4, "b")]
    assert model.matcher().matches(both, collection([(0, "a"), (3, "b")])) is None


def test_bad_item_sets_and_durations_are_refused(ctx, collection):
    factory = ParvolinFactory.Factory(ctx)
    with pytest.raises(AttributeError, match="_j_dis"):
        factory.matcher(1).matches(["a"], collection([(0, "a")]))
    with pytest.raises(EngineError, match="JavaList"):
        factory.matcher(1).matches(_ItemSet("a"), collection([(0, "a")]))
    with pytest.raises(EngineError, match="negative"):
        factory.matcher(-1)

"""Sequence matchers through the engine, against the plain-Python reference."""

import random

import pytest

from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import Quillane, SSMFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tessan_ts_libs.deps.chronel.java_collections import JavaList

from . import mining_reference as ref

KINDS = [
    ("seq", 0.0),
    ("sublist", 0.0),
    ("sublist", 0.4),
    ("sublist", 1.0),
    ("PS", 0.0),
    ("PS", 0.5),
    ("PM", 0.0),
    ("PM", 0.3),
    ("MS", 0.0),
    ("MS", 0.5),
    ("MS", 1.0),
]


def _matcher(factory, kind, theta):
    if kind == "seq":
        return factory.seq()
    if kind == "sublist":
        return factory.sublist(theta)
    return factory.subseq(theta, kind)


def _pattern(ctx, engine_list, itemsets):
    containers = ctx._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers
    return Catenwold(containers.ItemSetSequence(engine_list(itemsets)))


def _pairs(maravell):
    if maravell is None:
        return None
    return [(o.time_tick, list(o.value) if isinstance(o.value, JavaList) else o.value) for o in maravell]


def _random_value(rng, lists):
    if not lists:
        return rng.choice("abc")
    return sorted(rng.sample("abc", rng.randint(1, 2)))


@pytest.mark.parametrize("lists", [True, False], ids=["item sets", "single items"])
@pytest.mark.parametrize("kind,theta", KINDS)
def test_every_matcher_kind_agrees_with_the_reference(ctx, collection, engine_list, kind, theta, lists):
    rng = random.Random(f"{kind} {theta} {lists}")
    factory = Quillane.Factory(ctx)
    matcher = _matcher(factory, kind, theta)
    for _ in range(60):
        ticks = sorted(rng.sample(range(40), rng.randint(1, 9)))
        obs = [(t, _random_value(rng, lists)) for t in ticks]
        itemsets = [sorted(rng.sample("abcd", rng.randint(1, 2 if lists else 1))) for _ in range(rng.randint(1, 3))]
        expected = ref.match(kind, theta, itemsets, obs, lists)
        got = matcher.matches(_pattern(ctx, engine_list, itemsets), collection(obs))
        want = None if expected is None else [obs[i] for i in expected]
        assert _pairs(got) == want, (kind, theta, itemsets, obs)


@pytest.mark.parametrize("mined", ["frequent", "discriminatory"])
def test_a_mined_sub_sequence_read_back_matches_as_its_items_do(ctx, collection, engine_list, multi_series, mined):
    # A read-back view holds no engine sequence of its own: matching asks its pattern for it.
    left, right = multi_series([[(0, "a"), (1, "b"), (2, "c")]]), multi_series([[(0, "c")]])
    miner = SSMFactory.Factory(ctx)
    model = miner.frequent(left, 1.0, 3) if mined == "frequent" else miner.discriminatory(left, right, 1.0, 3, 0.0)
    series = collection([(0, "b"), (1, "a"), (4, "x"), (5, "c"), (7, "b")])
    matcher = Quillane.Factory(ctx).subseq(0.0, "PS")
    for pattern in model.sequences:
        expected = _pairs(matcher.matches(_pattern(ctx, engine_list, pattern.sequence.sequence), series))
        assert _pairs(matcher.matches(pattern.sequence, series)) == expected
    assert (
        _pairs(matcher.matches(next(p.sequence for p in model.sequences if len(p.sequence.sequence) == 3), series))
        is None
    )


def test_the_first_value_chooses_between_the_list_and_the_singleton_matcher(ctx, collection, engine_list):
    matcher = Quillane.Factory(ctx).seq()
    pattern = _pattern(ctx, engine_list, [["a"]])
    # A list first: later single values are one-item sets, so "a" matches at tick 2.
    assert _pairs(matcher.matches(pattern, collection([(1, ["b"]), (2, "a")]))) == [(2, "a")]
    # A single value first: the list ["a"] is one item, not the item "a".
    assert matcher.matches(pattern, collection([(1, "b"), (2, ["a"])])) is None


def test_an_empty_series_goes_to_the_singleton_matcher_without_reading_first(ctx, collection, engine_list):
    class Empty:
        _j_observations = collection([])._j_observations

        def __len__(self):
            return 0

        def first(self):
            raise AssertionError("first read on an empty series")

    got = Quillane.Factory(ctx).subseq(0.0).matches(_pattern(ctx, engine_list, [["a"]]), Empty())
    assert got is None


def test_an_answer_is_a_new_collection_of_the_matchers_context(ctx, collection, engine_list):
    matcher = Quillane.Factory(ctx).seq()
    series = collection([(1, "a")])
    pattern = _pattern(ctx, engine_list, [["a"]])
    first, second = matcher.matches(pattern, series), matcher.matches(pattern, series)
    assert first is not second and first._tsc is ctx
    # An empty pattern matches at once, with no observation.
    assert _pairs(matcher.matches(_pattern(ctx, engine_list, []), series)) == []


@pytest.mark.parametrize(
    "name,member",
    [("PS", "PS"), ("ps", "PS"), ("PM", "PM"), ("pm", "PM"), ("Pm", "PM"), ("pM", "PM"), ("MS", "MS"), ("ms", "MS")],
)
def test_threshold_names_select_their_member_whatever_the_case(ctx, name, member):
    matcher = Quillane.Factory(ctx).subseq(0.25, name)
    assert str(matcher._j_matcher) == f"SequenceMatcher(subseq, 0.25, {member})"


def test_subseq_defaults_to_zero_and_ps(ctx):
    assert str(Quillane.Factory(ctx).subseq()._j_matcher) == "SequenceMatcher(subseq, 0, PS)"


@pytest.mark.parametrize("name", ["", " ps", "sp", "ps ", "xx", b"ps"])
def test_an_unknown_threshold_name_is_refused_before_the_engine(name):
    class NoEngine:
        @property
        def _jvm(self):
            raise AssertionError("the engine was reached")

    with pytest.raises(Exception, match="^must be one of ps, pm, ms$"):
        Quillane.Factory(NoEngine()).subseq(0.0, name)


def test_none_as_threshold_name_is_an_attribute_error(ctx):
    with pytest.raises(AttributeError):
        Quillane.Factory(ctx).subseq(0.0, None)


@pytest.mark.parametrize("make", [lambda f: f.sublist(1.5), lambda f: f.subseq(-0.1, "ms"), lambda f: f.sublist("x")])
def test_the_engine_refuses_bad_thresholds(ctx, make):
    with pytest.raises(EngineError):
        make(Quillane.Factory(ctx))

"""Miners against brute force, statistics against hand-computed values, and the model files
through their loaders."""

import gc
import math
import os
import subprocess
import sys
import textwrap
import threading
import weakref

import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import (
    Dessamon,
    Fessorin,
    Issarend,
    ParvolinFactory,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DiscriminatoryItemSet import (
    DiscriminatoryItemSet,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.FrequentItemSet import FrequentItemSet
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.Tarnequil import Tarnequil
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import (
    CrebbolinModel,
    Desqualin,
    SSMFactory,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Bexmora import Bexmora
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.BexmoraStatistics import (
    BexmoraStatistics,
)
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Crebbolin import Crebbolin
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tests._isolated import run_python

from . import mining_reference as ref

# Item sets (lists) and single items at ticks; series 0 to 3 are the left side of the
# discriminatory fixtures, 4 and 5 the right.
LEFT = [
    [(0, ["a", "b"]), (2, "c"), (5, ["a", "c"])],
    [(1, "a"), (2, "b"), (3, "c")],
    [(0, "b"), (4, ["a", "c"])],
    [(3, "c"), (9, "a")],
]
RIGHT = [[(0, "c"), (1, "b")], [(2, ["a", "b"])]]


def _describe_itemsets(model):
    return [(p.item_set, p.statistics.binary_match_norm_frequency) for p in model.item_sets]


def _describe_sequences(model):
    return [(p.sequence.sequence, p.statistics.binary_match_norm_frequency) for p in model.sequences]


def _contents(model):
    """Each pattern's items and statistics, in the model's order."""
    if hasattr(model, "item_sets"):
        return [(p.item_set, str(p.statistics)) for p in model.item_sets]
    return [(p.sequence.sequence, str(p.statistics)) for p in model.sequences]


def _brute_force_order(found):
    return sorted(found, key=lambda f: (-f[1], str(f[0]).replace("'", "")))


@pytest.mark.parametrize("min_support,max_duration", [(0.25, 0), (0.5, 2), (0.75, 5)])
def test_frequent_item_sets_are_every_item_set_frequent_enough(ctx, multi_series, min_support, max_duration):
    model = ParvolinFactory.Factory(ctx).frequent(multi_series(LEFT), min_support, max_duration)
    expected = [
        (items, n)
        for items in ref.all_itemsets("abc", 3)
        if (n := ref.support_of_itemset(items, LEFT, max_duration)) >= min_support * 4
    ]
    assert _describe_itemsets(model) == _brute_force_order(expected)


@pytest.mark.parametrize("min_support,max_length", [(0.25, 3), (0.5, 3), (1.0, 2)])
def test_frequent_sequences_are_every_sequence_frequent_enough(ctx, multi_series, min_support, max_length):
    model = SSMFactory.Factory(ctx).frequent(multi_series(LEFT), min_support, max_length)
    expected = [
        (p, n)
        for p in ref.all_sequences("abc", max_length)
        if (n := ref.support_of_sequence(p, LEFT)) >= min_support * 4
    ]
    assert _describe_sequences(model) == _brute_force_order(expected)
    assert [p.sequence_id for p in model.sequences] == list(range(len(expected)))


def test_discriminatory_item_set_statistics_match_hand_computed_values(ctx, multi_series):
    model = ParvolinFactory.Factory(ctx).discriminatory(multi_series(LEFT), multi_series(RIGHT), 0.5, 1, 1.5)
    by_items = {tuple(p.item_set): p.statistics for p in model.item_sets}
    # {a, c} within one tick: series 0 (at 5), 2 (at 4); never on the right.
    ac = by_items[("a", "c")]
    assert isinstance(ac, Tarnequil)
    assert (ac.original_size_left, ac.binary_match_norm_frequency_left) == (4, 2)
    assert (ac.original_size_right, ac.binary_match_norm_frequency_right) == (2, 0)
    assert (ac.coverage_left, ac.coverage_right, ac.lift) == (0.5, 0.0, math.inf)
    durations = ac.duration_statistics
    assert (durations.min, durations.max, durations.mean, durations.variance, durations.count) == (
        0.0,
        0.0,
        0.0,
        0.0,
        2,
    )
    # a and c: in all four on the left, one of two on the right: lift 2. b (3/4 over 2/2)
    # and {a, b} (2/4 over 1/2) stay below 1.5.
    assert by_items[("a",)].lift == 2.0 and by_items[("c",)].coverage_right == 0.5
    assert ("b",) not in by_items and ("a", "b") not in by_items
    assert "lift=2.0" in str(by_items[("c",)])


def test_discriminatory_sequence_statistics_match_hand_computed_values(ctx, multi_series):
    model = SSMFactory.Factory(ctx).discriminatory(multi_series(LEFT), multi_series(RIGHT), 0.5, 2, 1.0)
    by_sequence = {str(p.sequence.sequence): p for p in model.sequences}
    # a then c: series 0 (ticks 0 to 2) and 1 (1 to 3); in series 2 they share one
    # observation, and in 3 come the other way round. None on the right.
    ac = by_sequence[str([["a"], ["c"]])]
    stats = ac.statistics
    assert isinstance(stats, BexmoraStatistics)
    assert (stats.binary_match_norm_frequency_left, stats.coverage_left, stats.lift) == (2, 0.5, math.inf)
    durations = stats.duration_statistics
    assert (durations.min, durations.max, durations.mean, durations.variance) == (2, 2, 2, 0)
    assert str(ac).startswith(f"DiscriminatorySubSequence(id={ac.sequence_id}, ")


def _mined(ctx, multi_series):
    left, right = multi_series(LEFT), multi_series(RIGHT)
    items, sequences = ParvolinFactory.Factory(ctx), SSMFactory.Factory(ctx)
    return {
        "fis": (items.frequent(left, 0.25, 2), Fessorin.Factory(ctx)),
        "dis": (items.discriminatory(left, right, 0.25, 2, 0.5), Dessamon.Factory(ctx)),
        "fss": (sequences.frequent(left, 0.25, 3), CrebbolinModel.Factory(ctx)),
        "dss": (sequences.discriminatory(left, right, 0.25, 3, 0.5), Desqualin.Factory(ctx)),
    }


@pytest.mark.parametrize("kind", ["fis", "dis", "fss", "dss"])
def test_mined_models_round_trip_through_their_files(ctx, multi_series, tmp_path, kind):
    model, loader = _mined(ctx, multi_series)[kind]
    path = str(tmp_path / f"{kind}.json")
    model.save(path)
    by_path = loader.load(path)
    stream = ctx._jvm.java.io.FileInputStream(path)
    by_stream = loader.load(stream)
    stream.close()
    assert _contents(model)  # the fixture mines something of every kind
    for loaded in (by_path, by_stream):
        assert type(loaded) is type(model) and loaded is not model
        assert _contents(loaded) == _contents(model)
        patterns = loaded.item_sets if kind in ("fis", "dis") else loaded.sequences
        originals = model.item_sets if kind in ("fis", "dis") else model.sequences
        assert [str(p) for p in patterns] == [str(p) for p in originals]
        assert str(loaded) == str(model)
    # Saving what was loaded writes the same file.
    again = str(tmp_path / "again.json")
    by_path.save(again)
    assert open(again).read() == open(path).read()


def test_a_model_saves_to_an_open_stream_and_leaves_it_open(ctx, multi_series, tmp_path):
    model, loader = _mined(ctx, multi_series)["fis"]
    path = str(tmp_path / "m.json")
    out = ctx._jvm.java.io.FileOutputStream(path)
    model.save(out)
    assert _contents(loader.load(path)) == _contents(model)  # flushed already
    out.close()


def test_loaders_take_str_subclasses_and_hand_anything_else_to_the_engine(ctx, multi_series, tmp_path):
    model, loader = _mined(ctx, multi_series)["dis"]
    path = tmp_path / "m.json"
    model.save(str(path))

    class Path(str):
        pass

    assert _contents(loader.load(Path(str(path)))) == _contents(model)
    for not_a_text in (path, bytes(str(path), "utf-8")):
        with pytest.raises(EngineError, match="no overload"):
            loader.load(not_a_text)
    with pytest.raises(EngineError, match="IO: FileInputStream: cannot open"):
        loader.load(str(tmp_path / "missing.json"))
    with pytest.raises(EngineError, match="IO: cannot write"):
        model.save(str(tmp_path / "no such folder" / "m.json"))


@pytest.mark.parametrize(
    "content",
    [
        "",
        "{}",
        '{"format":"tse.fis-model","version":1}',
        '{"format":"tse.dss-model","version":1,"patterns":[]}',
        '{"format":"tse.dis-model","version":7}',
        "\x00\xff",
    ],
)
def test_damaged_or_foreign_files_give_an_engine_error(ctx, tmp_path, content):
    path = tmp_path / "bad.json"
    path.write_bytes(content.encode("utf-8", "surrogateescape"))
    with pytest.raises(EngineError):
        Dessamon.Factory(ctx).load(str(path))


def test_the_item_set_factory_builds_new_sub_factories_on_every_read(ctx):
    factory = Issarend.Factory(ctx)
    for name, module in [("fim_model", Fessorin), ("dim_model", Dessamon), ("item_set_matchers", ParvolinFactory)]:
        first, second = getattr(factory, name), getattr(factory, name)
        assert type(first) is module.Factory and first is not second
        assert first._tsc is ctx and second._tsc is ctx
        with pytest.raises(AttributeError):
            setattr(factory, name, None)


def test_the_machine_learning_factory_reaches_both_kinds_of_mining(ctx, multi_series):
    from tessan_ts_libs.deps.chronel.data_structures.ml import Luminard

    root = Luminard.Factory(ctx)
    assert type(root.ism) is Issarend.Factory and type(root.ssm) is SSMFactory.Factory
    left = multi_series(LEFT)
    mined = root.ism.item_set_matchers.frequent(left, 1.0, 0)
    assert _contents(mined) == _contents(ParvolinFactory.Factory(ctx).frequent(left, 1.0, 0))
    assert [s.sequence.sequence for s in root.ssm.frequent(left, 1.0, 1).sequences] == [[["a"]], [["c"]]]


def test_a_saved_file_is_written_whole(ctx, multi_series, tmp_path):
    model = _mined(ctx, multi_series)["fss"][0]
    path = str(tmp_path / "m.json")
    model.save(path)
    assert os.path.getsize(path) > 0 and open(path).read().startswith('{"format":"tse.fss-model"')


@pytest.mark.parametrize("factory", [ParvolinFactory.Factory, SSMFactory.Factory])
def test_sequences_read_in_bulk_mine_as_the_same_series_built_one_by_one(ctx, multi_series, factory):
    # Sequences of one length more than once, and of lengths met earlier only longer.
    sequences = [[["a", "b"], "c", ("a", "c")], ["a", "b", "c"], [], ["b", 3, ["a", 2.5]], ["c"], ["b", "a"]]
    bulk = factory(ctx).multi_series(sequences)
    one_by_one = multi_series(
        [[(t, list(v) if isinstance(v, tuple) else v) for t, v in enumerate(s)] for s in sequences]
    )
    assert bulk.keys() == one_by_one.keys() == list(range(len(sequences)))
    assert [bulk[k].collect() for k in bulk.keys()] == [one_by_one[k].collect() for k in bulk.keys()]
    mine = factory(ctx).frequent
    for bound in (2, 1, 2):  # the bulk input mined again, with other settings
        assert _contents(mine(bulk, 0.25, bound)) == _contents(mine(one_by_one, 0.25, bound))


@pytest.mark.parametrize(
    "sequences,message",
    [
        ("abc", "expected a list of sequences"),
        ([["a"], "b"], "sequence 1 must be a list of values"),
        ([["a"], None], "sequence 1 must be a list of values"),
    ],
)
def test_bulk_sequences_refuse_what_is_not_a_list_of_lists(ctx, sequences, message):
    for factory in (ParvolinFactory.Factory, SSMFactory.Factory):
        with pytest.raises(EngineError, match=message):
            factory(ctx).multi_series(sequences)


EPOCH_NS = 1_797_521_017_157_000_000  # ticks where doubles are 256 apart


def _durations(ctx, multi_series, kind, sequences):
    """The duration statistics of the pattern a-then-b (the set {a, b} for item sets)."""
    left, right = multi_series(sequences), multi_series([[(0, "c")]])
    items, seqs = ParvolinFactory.Factory(ctx), SSMFactory.Factory(ctx)
    model = {
        "fis": lambda: items.frequent(left, 1.0, 2**62),
        "dis": lambda: items.discriminatory(left, right, 1.0, 2**62, 0.0),
        "fss": lambda: seqs.frequent(left, 1.0, 2),
        "dss": lambda: seqs.discriminatory(left, right, 1.0, 2, 0.0),
    }[kind]()
    if kind in ("fis", "dis"):
        (found,) = [p for p in model.item_sets if sorted(p.item_set) == ["a", "b"]]
    else:
        (found,) = [p for p in model.sequences if p.sequence.sequence == [["a"], ["b"]]]
    d = found.statistics.duration_statistics
    return d.min, d.max, d.mean, d.count


@pytest.mark.parametrize("kind", ["fis", "dis", "fss", "dss"])
def test_match_durations_are_exact_at_epoch_nanosecond_ticks(ctx, multi_series, kind):
    spans = [100, 300, 1000]
    sequences = [[(EPOCH_NS, "a"), (EPOCH_NS + span, "b")] for span in spans]
    low, high, mean, count = _durations(ctx, multi_series, kind, sequences)
    assert (low, high, count) == (100, 1000, 3)
    assert mean == pytest.approx(1400 / 3, rel=1e-15)
    # The last two ticks of the long range: one tick apart.
    last = [[(2**63 - 2, "a"), (2**63 - 1, "b")]]
    assert _durations(ctx, multi_series, kind, last) == (1, 1, 1, 1)


def test_a_transaction_of_thousands_of_items_stops_at_the_answer_bound_in_bounded_memory():
    # Two sequences sharing one 3,000-item transaction: 2^3000 frequent sets. Run apart, under
    # an address-space cap, so that a crash or a runaway answer fails this test alone.
    script = textwrap.dedent(
        """
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
        from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
        from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import ParvolinFactory
        from tessan_ts_libs.deps.chronel.exceptions import EngineError

        factory = ParvolinFactory.Factory(get_or_create())
        wide = [list(range(3000))]
        try:
            factory.frequent(factory.multi_series([wide, wide]), 1.0, 0)
        except EngineError as e:
            print(e)
        """
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stderr[-2000:]
    assert "more than 500000 patterns or 5000000 items over all patterns" in run.stdout
    # Every sequence asked for, windows of one observation: no setting can shrink it.
    assert "no setting can shrink it further, only a smaller input" in run.stdout


# What a loader of each tag is called as in a child interpreter.
_LOADERS = {
    "tse.fis-model": "Fessorin",
    "tse.dis-model": "Dessamon",
    "tse.fss-model": "CrebbolinModel",
    "tse.dss-model": "Desqualin",
}


def _empty_patterns(n):
    return "[" + ",".join(["{}"] * n) + "]"


def _item_sets(*sizes):
    """One pattern whose items are item sets of these sizes."""
    return '[{"items":[' + ",".join("[" + ",".join(["0"] * n) + "]" for n in sizes) + "]}]"


@pytest.mark.parametrize(
    "tag, patterns, refused",
    [
        # Four times the bound: counted while the text is parsed and refused at the first
        # pattern past it, the patterns' content never reached; an array exactly at the bound
        # is read on to its content.
        ("tse.fis-model", (_empty_patterns, 2_000_000), True),
        ("tse.dis-model", (_empty_patterns, 500_000), False),
        # Items over all patterns, counted over every item set of a sequence.
        ("tse.fss-model", (_item_sets, 2_500_000, 2_500_001), True),
        ("tse.dss-model", (_item_sets, 5_000_000), False),
    ],
    ids=["patterns past", "patterns at", "items past", "items at"],
)
def test_a_model_file_past_the_miners_bound_is_refused_in_time_linear_in_its_size(tmp_path, tag, patterns, refused):
    text, *sizes = patterns
    path = tmp_path / "big.json"
    settings = '"min_support":1.0,"max_duration":0,"max_length":1,"min_lift":1.0'
    path.write_text(f'{{"format":"{tag}","version":1,{settings},"patterns":{text(*sizes)}}}')
    module = "itemset_mining" if tag in ("tse.fis-model", "tse.dis-model") else "sequence_mining"
    # The timeout guards a reading that grows faster than the file: read whole in time
    # quadratic in its patterns, the file four times the bound takes half an hour.
    run = run_python(
        textwrap.dedent(
            f"""
            from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
            from tessan_ts_libs.deps.chronel.data_structures.ml.{module} import {_LOADERS[tag]}
            from tessan_ts_libs.deps.chronel.exceptions import EngineError
            try:
                {_LOADERS[tag]}.Factory(get_or_create()).load({str(path)!r})
            except EngineError as e:
                print(e)
            """
        ),
        timeout=120,
    )
    assert run.returncode == 0, run.stderr[-2000:]
    bound = (
        f"{tag}: the file holds more than 500000 patterns or 5000000 items over all patterns, the most a miner answers"
    )
    if refused:
        assert run.stdout.strip() == f"Format: {bound}"
    else:
        assert "member 'id'" in run.stdout and bound not in run.stdout


@pytest.mark.parametrize("collecting", [True, False])
def test_reading_an_answer_back_leaves_the_cyclic_collector_off_the_whole_heap(ctx, collecting):
    # 2^16 - 1 sub-sequences of one sequence of distinct items: hundreds of thousands of
    # wrappers, enough to start full passes of the collector, each over every object alive.
    factory = SSMFactory.Factory(ctx)
    model = factory.frequent(factory.multi_series([list(range(16))]), 1.0, 16)
    full_passes = []

    def count(phase, info):
        if phase == "start" and info["generation"] == 2:
            full_passes.append(info)

    (gc.enable if collecting else gc.disable)()
    gc.callbacks.append(count)
    try:
        assert len(model.sequences) == 2**16 - 1
        assert gc.isenabled() == collecting  # the caller's setting is back
    finally:
        gc.callbacks.remove(count)
        gc.enable()
    assert full_passes == []


@pytest.mark.parametrize("kind", ["fis", "fss"])
def test_an_answer_read_back_is_freed_without_the_cyclic_collector_and_its_statistics_once_read(
    ctx, multi_series, kind
):
    model, _ = _mined(ctx, multi_series)[kind]
    gc.collect()
    gc.disable()
    try:
        read = model.item_sets if kind == "fis" else model.sequences
        kept = read[0]
        others = [weakref.ref(x) for p in read[1:] for x in (p, p._statistics, p._statistics._duration_statistics)]
        del read
        # Until any statistics are read, the views of the answer's statistics wait for them.
        assert all(r() is None for r in others[0::3]) and all(r() is not None for r in others[1::3])
        assert kept.statistics.duration_statistics.count >= 1
        assert all(r() is None for r in others)
        statistics = weakref.ref(kept.statistics)
        del kept
        assert statistics() is None
    finally:
        gc.enable()


def test_threads_racing_to_the_first_statistics_read_of_an_answer_whose_model_is_gone_all_read_them_whole(ctx):
    factory = SSMFactory.Factory(ctx)
    model = factory.frequent(factory.multi_series([list(range(10))]), 1.0, 10)
    expected = [(p.statistics.coverage, p.statistics.duration_statistics.count) for p in model.sequences]
    answers = [model.sequences for _ in range(5)]
    del model  # the answers keep what their statistics need
    gc.collect()
    previous = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)  # threads switch inside the first read
    try:
        for read in answers:
            got, errors = {}, []

            def work(k, read=read, got=got, errors=errors):
                try:
                    order = read if k % 2 else read[::-1]
                    got[k] = [(p.statistics.coverage, p.statistics.duration_statistics.count) for p in order]
                except Exception as e:  # noqa: BLE001 - any error fails the test below
                    errors.append(repr(e))

            threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(timeout=60)
            assert errors == []
            assert all(got[k] == (expected if k % 2 else expected[::-1]) for k in range(8))
    finally:
        sys.setswitchinterval(previous)


# What a view read back keeps to fetch its engine objects when first needed.
_FETCHING = {"_unread", "_j_pattern"}


def _same_view(a, b):
    """Whether two Python views hold the same, less what one read back keeps for fetching: the
    same classes all through, equal copies and the very same engine objects (an engine object
    alive has one wrapper)."""
    if type(a) is not type(b):
        return False
    if isinstance(a, list):
        return len(a) == len(b) and all(map(_same_view, a, b))
    if type(a).__module__.startswith("tessan_ts_libs.deps.chronel.data_structures"):
        held, other = vars(a).keys() - _FETCHING, vars(b).keys() - _FETCHING
        return held == other and all(_same_view(vars(a)[k], vars(b)[k]) for k in held)
    if type(a).__module__ == _engine.__name__:
        return a is b
    return a == b


# Each kind's view class and the engine call listing its patterns.
VIEWS = {"fis": (FrequentItemSet, "itemSets"), "dis": (DiscriminatoryItemSet, "itemSets")}
VIEWS |= {"fss": (Crebbolin, "sequences"), "dss": (Bexmora, "sequences")}
# What the views' constructors ask the engine for, once per pattern.
PER_PATTERN = [
    (_engine.FrequentItemSet, "itemSet"),
    (_engine.DiscriminatoryItemSet, "itemSet"),
    (_engine.FrequentSubSequence, "sequence"),
    (_engine.DiscriminatorySubSequence, "sequence"),
    (_engine.ItemSetSequence, "itemsets"),
]
PER_PATTERN += [(c, "statistics") for c, _ in PER_PATTERN[:4]]
PER_PATTERN += [
    (_engine.FrequentStatistics, "durationStatistics"),
    (_engine.DiscriminatoryStatistics, "durationStatistics"),
]


@pytest.mark.parametrize("kind", ["fis", "dis", "fss", "dss"])
def test_reading_an_answer_back_builds_what_the_constructors_build_in_two_engine_calls(
    ctx, multi_series, monkeypatch, kind
):
    model, _ = _mined(ctx, multi_series)[kind]
    view, listing = VIEWS[kind]
    built = [view(j) for j in getattr(model._j_model, listing)()]

    def refused(*args):
        raise AssertionError("asked the engine once per pattern")

    for engine_class, method in PER_PATTERN:
        monkeypatch.setattr(engine_class, method, refused)
    fetches = []
    fetch = _engine.mined_statistics
    monkeypatch.setattr(_engine, "mined_statistics", lambda patterns: fetches.append(1) or fetch(patterns))
    read = model.item_sets if kind in ("fis", "dis") else model.sequences
    assert len(read) > 1 and fetches == [] and "_j_statistics" not in vars(read[0]._statistics)
    # The first read of any pattern's statistics fetches the whole answer's.
    assert _same_view(read[-1].statistics, built[-1].statistics) and fetches == [1]
    assert _same_view([p.statistics for p in read], [p.statistics for p in built]) and fetches == [1]
    assert not _same_view(read[0], read[1])  # the comparison tells patterns apart
    # A sub-sequence's engine sequence is asked of its pattern when matching first needs it.
    monkeypatch.undo()
    if kind in ("fss", "dss"):
        assert all(a.sequence._j_itemset_sequence is b.sequence._j_itemset_sequence for a, b in zip(read, built))
    assert _same_view(read, built)


@pytest.mark.parametrize(
    "patterns, message",
    [
        ([["a"]], "IllegalArgument: mined_parts: expected a JavaList of mined patterns, got list"),
        ("engine", "IllegalArgument: mined_parts: element 1 is not a mined pattern"),
    ],
)
def test_the_parts_of_mined_patterns_refuse_anything_else(ctx, multi_series, engine_list, patterns, message):
    if patterns == "engine":
        mined = _mined(ctx, multi_series)["fis"][0]._j_model.itemSets()
        patterns = engine_list([mined[0], "a"])
    with pytest.raises(EngineError) as raised:
        _engine.mined_parts(patterns)
    assert str(raised.value) == message

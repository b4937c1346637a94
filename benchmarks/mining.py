"""Sequence and item-set mining in the engine against plain-Python matchers and miners
written from the same rules (tests/deps/chronel/data_structures/ml/mining_reference.py).

- matching: one pattern against each of 100,000 sequences of 20 single items, for every
  matcher kind, through the delivered matcher (`Quillane` / `Orvanthe`, one engine call
  per sequence);
- statistics: a discriminatory item-set model of 50,000 against 50,000 such sequences (the
  engine counts matches, coverages, lifts and durations of every item set on both sides),
  against the reference counting the same for the item sets the engine kept;
- miners: frequent item sets and sequences of 300 sequences, against brute force;
- discriminatory mining against frequent mining: item sets (support 0.6, maximum duration 3)
  and sequences (support 0.6, maximum length 3) of 50,000 against 50,000 such sequences,
  against the frequent mining of each side with the same settings, on one thread and on every
  hardware thread (the count is printed), each answer read into Python; the discriminatory
  miner is held to three times the two frequent runs together;
- model files and reading answers back: frequent item sets of disjoint transactions (every
  subset of each frequent: about 16k, 131k and 490k patterns), as item sets and as
  sub-sequences, mined on one thread, saved, loaded and read into Python, then read again with
  every pattern's statistics (their engine objects come at the first read of any, so this
  column holds the whole cost of an answer so used); loading is held to three times the saving,
  and reading back to three times the mining (`mining.py files` runs this part alone);
- patterns that do not match one long sequence of 200,000 observations: subseq for PS, PM
  and MS with an item set that never occurs, and an item set with a never-occurring item
  under a maximum duration wider than the sequence, against a plain-Python single pass
  (for these patterns one greedy pass from the start decides: nothing holds the absent set).

The pure-Python reference is timed on the first REFERENCE_SHARE of the sequences and scaled
up (it is too slow to run on them all); ratios are engine time / reference time, and the
engine is held to at most the reference's time for every figure. The machine's load average
is printed before and after.
"""

import random
import sys
import tempfile
from pathlib import Path

from _harness import report, timed

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import Fessorin, ParvolinFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import CrebbolinModel, Quillane, SSMFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining.Catenwold import Catenwold
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests/deps/chronel/data_structures/ml"))
import mining_reference as ref  # noqa: E402

SEQUENCES = 100_000
LONG = 200_000
LENGTH = 20
REFERENCE_SHARE = 0.05
ALPHABET = "abcdefghij"


VERDICTS = []


def row(name, engine, reference):
    print(f"{name:40s} engine {engine:8.3f} s   reference {reference:9.3f} s   " f"ratio {engine / reference:7.4f}")
    VERDICTS.append((f"{name}: engine / reference", engine / reference, 1))


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def first_greedy(pattern, values):
    """The greedy embedding from the start, or None when an item set is never found."""
    at, i = [], 0
    for items in pattern:
        while i < len(values) and not all(item in ref.items_of(values[i], True) for item in items):
            i += 1
        if i == len(values):
            return None
        at.append(i)
        i += 1
    return at


def discriminatory_against_frequent(tsc, left, right):
    """Discriminatory mining of ``left`` against ``right`` beside the frequent mining of both
    sides, for item sets and sequences, on one thread and on all."""
    ml = tsc._jvm.com.qelmar.dovrane.time_series.ml
    hardware = tsc._jvm.java.lang.Runtime.getRuntime().availableProcessors()
    print(f"the miners run on 1 thread and on all {hardware} hardware threads")

    def compare(kind, factory, engine_class, read):
        for name, threads in (("1 thread", 1), ("all threads", 0)):
            engine_class.setThreads(threads)
            try:
                _, frequent = timed(
                    lambda: read(factory.frequent(left, 0.6, 3)) + read(factory.frequent(right, 0.6, 3)), 3
                )
                found, discriminatory = timed(lambda: read(factory.discriminatory(left, right, 0.6, 3, 0.0)), 3)
            finally:
                engine_class.setThreads(0)
            print(
                f"discriminatory {kind} on {name}: {discriminatory:.3f} s ({found} patterns), "
                f"frequent on both sides {frequent:.3f} s"
            )
            VERDICTS.append((f"discriminatory {kind} on {name} / frequent on both sides", discriminatory / frequent, 3))

    compare("item sets", ParvolinFactory.Factory(tsc), ml.itemset_mining.ItemSetMining, lambda m: len(m.item_sets))
    compare("sequences", SSMFactory.Factory(tsc), ml.sequence_mining.SequenceMining, lambda m: len(m.sequences))


def one_answer(kind, miner, engine_class, loader, patterns_of, widths, path):
    """Mines transactions of disjoint items of ``widths`` at a support of one of them, saves,
    loads and reads the answer back, and records the figures."""
    transactions, first = [], 0
    for width in widths:
        transactions.append([list(range(first, first + width))])
        first += width
    series, support = miner.multi_series(transactions), 1 / len(widths)
    bound = max(widths) if patterns_of == "sequences" else 0  # every subset of each transaction
    # On one thread, as reading back runs: the ratio then holds work against work.
    engine_class.setThreads(1)
    try:
        model, mine = timed(lambda: miner.frequent(series, support, bound))
    finally:
        engine_class.setThreads(0)
    _, save = timed(lambda: model.save(path))
    loaded, load = timed(lambda: loader.load(path))
    patterns, read = timed(lambda: len(getattr(loaded, patterns_of)))
    # As an answer is mostly used: every pattern's support and count of matches read once.
    _, used = timed(
        lambda: [(p.statistics.coverage, p.statistics.duration_statistics.count) for p in getattr(loaded, patterns_of)]
    )
    print(
        f"{kind:13s} {patterns:8,} patterns: mine {mine:7.3f} s  save {save:7.3f} s  "
        f"load {load:7.3f} s  read back {read:7.3f} s  with statistics {used:7.3f} s"
    )
    VERDICTS.append((f"{kind}: load / save ({patterns:,} patterns)", load / save, 3))
    VERDICTS.append((f"{kind}: read back / mine ({patterns:,} patterns)", read / mine, 3))


def files_and_reading_back(tsc):
    """Mining, saving, loading and reading back answers of growing size, as item sets and as
    sub-sequences of one item set: each answer is every subset of each transaction."""
    ml = tsc._jvm.com.qelmar.dovrane.time_series.ml
    with tempfile.TemporaryDirectory() as folder:  # the largest files take tens of MB each
        for kind, miner, engine_class, loader, patterns_of in (
            (
                "item sets",
                ParvolinFactory.Factory(tsc),
                ml.itemset_mining.ItemSetMining,
                Fessorin.Factory(tsc),
                "item_sets",
            ),
            (
                "sub-sequences",
                SSMFactory.Factory(tsc),
                ml.sequence_mining.SequenceMining,
                CrebbolinModel.Factory(tsc),
                "sequences",
            ),
        ):
            for widths in ([14], [17], [18, 17, 16, 15]):
                path = f"{folder}/{len(widths)}.json"
                one_answer(kind, miner, engine_class, loader, patterns_of, widths, path)


def not_matching(tsc, catenwold_of):
    rng = random.Random(1)
    values = [rng.choice(ALPHABET) for _ in range(LONG)]
    collection = Kronvale.Factory(tsc).list(values).collect()
    pattern = [["a"], ["z"], ["b"]]
    catenwold = catenwold_of(pattern)
    expected, reference = timed(lambda: first_greedy(pattern, values), 3)
    assert expected is None
    for kind in ("PS", "PM", "MS"):
        matcher = Quillane.Factory(tsc).subseq(0.0, kind)
        found, engine = timed(lambda matcher=matcher: matcher.matches(catenwold, collection), 3)
        assert found is None, kind
        row(f"not matching {LONG:,}: subseq(0.0, {kind})", engine, reference)
    items = ["a", "z"]
    j_matcher = tsc._jvm.com.qelmar.dovrane.time_series.ml.itemset_mining.functions.ItemSetMatcher(10 * LONG)
    j_items = utils.cast_to_j_if_necessary(items, tsc)
    found, engine = timed(lambda: j_matcher.matches(j_items, collection._j_observations), 3)
    expected, reference = timed(lambda: first_greedy([[item] for item in items], values), 3)
    assert found is None and expected is None
    row(f"not matching {LONG:,}: item set, wide window", engine, reference)


def verdicts():
    for name, ratio, target in VERDICTS:
        report(name, ratio, target, at_most=True)
    print(f"load average {load()}")


def main():
    print(f"load average {load()}")
    tsc = get_or_create()
    if sys.argv[1:] == ["files"]:
        files_and_reading_back(tsc)
        verdicts()
        return
    rng = random.Random(0)
    raw = [[rng.choice(ALPHABET) for _ in range(LENGTH)] for _ in range(SEQUENCES)]
    observations = [list(enumerate(values)) for values in raw]
    factory = Kronvale.Factory(tsc)
    series = [factory.list(values) for values in raw]
    collections = [s.collect() for s in series]
    sample = int(SEQUENCES * REFERENCE_SHARE)
    print(f"{SEQUENCES:,} sequences of {LENGTH} items; reference on {sample:,}, scaled")

    containers = tsc._jvm.com.qelmar.dovrane.time_series.ml.sequence_mining.containers

    def catenwold_of(pattern):
        return Catenwold(containers.ItemSetSequence(utils.cast_to_j_if_necessary(pattern, tsc)))

    pattern = [["a"], ["c"], ["e"]]
    catenwold = catenwold_of(pattern)
    matchers = Quillane.Factory(tsc)
    for name, kind, theta, matcher in [
        ("seq", "seq", 0.0, matchers.seq()),
        ("sublist(0.4)", "sublist", 0.4, matchers.sublist(0.4)),
        ("subseq(0.0, PS)", "PS", 0.0, matchers.subseq(0.0, "PS")),
        ("subseq(0.3, PM)", "PM", 0.3, matchers.subseq(0.3, "PM")),
        ("subseq(0.5, MS)", "MS", 0.5, matchers.subseq(0.5, "MS")),
    ]:
        found, engine = timed(
            lambda matcher=matcher: sum(matcher.matches(catenwold, c) is not None for c in collections)
        )
        expected, reference = timed(
            lambda kind=kind, theta=theta: sum(
                ref.match(kind, theta, pattern, obs, False) is not None for obs in observations[:sample]
            )
        )
        expected_share = expected / sample
        assert abs(found / SEQUENCES - expected_share) < 0.02, (name, found, expected)
        row(f"match {name}", engine, reference / REFERENCE_SHARE)

    half = SEQUENCES // 2
    mts = tsc.multi_time_series
    left = mts.dict(dict(enumerate(series[:half])))
    right = mts.dict(dict(enumerate(series[half:])))
    items = ParvolinFactory.Factory(tsc)
    model, engine = timed(lambda: items.discriminatory(left, right, 0.6, 3, 0.0))
    kept = [p.item_set for p in model.item_sets]
    share = int(half * REFERENCE_SHARE)

    def reference_statistics():
        for itemset in kept:
            for side in (observations[:share], observations[half : half + share]):
                durations = []
                for obs in side:
                    at = ref.itemset_match(itemset, obs, 3)
                    if at is not None:
                        durations.append(obs[at[-1]][0] - obs[at[0]][0])

    _, reference = timed(reference_statistics)
    row(f"statistics ({len(kept)} item sets, both sides)", engine, reference / REFERENCE_SHARE)

    small = observations[:300]
    small_mts = mts.dict(dict(enumerate(series[:300])))
    model, engine = timed(lambda: items.frequent(small_mts, 0.5, 2))
    _, reference = timed(
        lambda: [s for s in ref.all_itemsets(ALPHABET, 3) if ref.support_of_itemset(s, small, 2) >= 150]
    )
    row(f"frequent item sets ({len(model.item_sets)})", engine, reference)
    sequences = SSMFactory.Factory(tsc)
    model, engine = timed(lambda: sequences.frequent(small_mts, 0.5, 2))
    _, reference = timed(
        lambda: [p for p in ref.all_sequences(ALPHABET, 2) if ref.support_of_sequence(p, small) >= 150]
    )
    row(f"frequent sequences ({len(model.sequences)})", engine, reference)
    not_matching(tsc, catenwold_of)
    discriminatory_against_frequent(tsc, left, right)
    files_and_reading_back(tsc)
    verdicts()


if __name__ == "__main__":
    main()

"""The engine's sequence and item-set miners against public peers run in this process.

- sequences: the frequent sub-sequence miner against the pure-Python `prefixspan` package on
  10,000 sequences of 30 observations of one item each (50 distinct items, skewed), minimum
  support 0.05, at most 4 items. With one item per observation the two definitions agree: a
  pattern is a sequence of items and its support is the number of sequences containing it
  with gaps (the engine's item-set extensions find nothing there). Linearity: the engine's
  time on 10,000 sequences over its time on 5,000.
- item sets: the frequent item-set miner against mlxtend's `fpgrowth` on a one-hot table and
  against a pure-Python Eclat over transaction-id bit sets, on 100,000 transactions of 200
  items at minimum support 0.005 and on 10,000 transactions of 100 items at 0.02, the items
  given once as integers and once as strings. Each transaction is a series of one observation
  whose value is the list of its items; within one observation the engine's window rule is
  plain containment, so the sets and supports agree. Each case gives three kinds of figure:
  - mining: the engine mining an input built beforehand (built in bulk, which also reads the
    transactions into the miner's own form, so mining skips that), against fpgrowth on a
    one-hot table built beforehand; against the Python Eclat it is printed for information
    only, as the Eclat's clock includes building its bit sets from the transactions;
  - input: building the engine's input in bulk from the Python lists of transactions (wrapping
    each in its one-observation sequence included), against building mlxtend's one-hot table
    of them (TransactionEncoder and DataFrame), each side's first build in the case, timed once
    (a user builds an input once; later builds of the engine's input reuse memory freed by
    earlier ones and are faster). The best of repeated builds, each input released before the
    next, is printed beside, with the time the engine's input takes to be released;
  - whole run: from the Python lists to the answer, every temporary released: building the
    engine's input and mining it, against the Python Eclat's run (like for like: both build
    their own form of the transactions, and this is the Eclat figure that is judged), and
    against building the one-hot table plus fpgrowth (printed for information).

The peers run on one thread; the engine's miners run on one thread and on every hardware
thread (the count is printed), and the targets hold on one thread, the all-thread figures
printed beside them. Every time includes reading the answer into Python (the engine's
patterns and supports into a dict, as the peers' answers are Python objects), and every
answer is checked equal to the peer's. Each side is timed as the best of REPEATS runs, taken
in turns. Ratios are engine time / peer time. The machine's load average is printed before
and after. `--quick` runs 2,000 sequences of 20 and the small item-set case only.
"""

import math
import random
import sys
import time

import mlxtend
import pandas as pd
from _harness import report, timed
from mlxtend.frequent_patterns import fpgrowth
from mlxtend.preprocessing import TransactionEncoder
from prefixspan import PrefixSpan

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining import ParvolinFactory
from tessan_ts_libs.deps.chronel.data_structures.ml.sequence_mining import SSMFactory

QUICK = "--quick" in sys.argv
REPEATS = 3
THREADS = {"1 thread": 1, "all threads": 0}  # the engine's setting: 0 is one per hardware thread


def skewed_draws(rng, items, count, exponent):
    weights = [1 / (i + 1) ** exponent for i in range(items)]
    return rng.choices(range(items), weights=weights, k=count)


def eclat(transactions, min_count):
    """Frequent item sets and their supports: Eclat over transaction-id bit sets (Python ints)."""
    n, tids = len(transactions), {}
    for t, items in enumerate(transactions):
        for x in items:
            tids.setdefault(x, bytearray((n + 7) // 8))[t >> 3] |= 1 << (t & 7)
    found = {}

    def grow(prefix, members):
        for k, (x, bits) in enumerate(members):
            found[prefix + (x,)] = bits.bit_count()
            grow(
                prefix + (x,),
                [(y, both) for y, other in members[k + 1 :] if (both := bits & other).bit_count() >= min_count],
            )

    firsts = sorted((x, int.from_bytes(b, "little")) for x, b in tids.items())
    grow((), [(x, b) for x, b in firsts if b.bit_count() >= min_count])
    return {frozenset(s): c for s, c in found.items()}


def min_count(share, n):
    return math.ceil(share * n - 1e-9)


def engine_classes(tsc):
    ml = tsc._jvm.com.qelmar.dovrane.time_series.ml
    return ml.itemset_mining.ItemSetMining, ml.sequence_mining.SequenceMining


def on_threads(engine_class, threads, run):
    """``run()`` with the engine's miners of ``engine_class`` on ``threads`` threads."""
    engine_class.setThreads(threads)
    try:
        return run()
    finally:
        engine_class.setThreads(0)


def best_in_turns(runs):
    """Each named run's answer and its best time over REPEATS rounds, the runs taken in turns."""
    answers, best = {}, dict.fromkeys(runs, float("inf"))
    for _ in range(REPEATS):
        for name, run in runs.items():
            answers[name], seconds = timed(run)
            best[name] = min(best[name], seconds)
    return answers, best


def sequence_db(n, length, items):
    rng = random.Random(1)
    return [skewed_draws(rng, items, length, 0.4) for _ in range(n)]


def sequence_supports(model):
    return {tuple(s[0] for s in p.sequence.sequence): p.statistics.binary_match_norm_frequency for p in model.sequences}


def sequences_case(tsc, n, length, items, min_support, max_length):
    """Verdict rows for one case: the engine (one thread, all threads) against prefixspan, and
    the engine's time on the case over its time on half of it, on one thread."""
    factory, (_, sequence_mining) = SSMFactory.Factory(tsc), engine_classes(tsc)
    db = sequence_db(n, length, items)
    series, half_series = factory.multi_series(db), factory.multi_series(db[: n // 2])

    def engine(threads, on):
        return lambda: on_threads(
            sequence_mining, threads, lambda: sequence_supports(factory.frequent(on, min_support, max_length))
        )

    def peer():
        run = PrefixSpan(db)
        run.maxlen = max_length
        return {tuple(p): c for c, p in run.frequent(min_count(min_support, n))}

    runs = {name: engine(threads, series) for name, threads in THREADS.items()}
    runs["half"] = engine(1, half_series)
    runs["prefixspan"] = peer
    answers, best = best_in_turns(runs)
    for name in THREADS:
        assert answers[name] == answers["prefixspan"], f"the engine's sub-sequences on {name} differ from prefixspan's"
    print(
        f"sequences {n:,} x {length}, {items} items, support {min_support}, length <= "
        f"{max_length}: {len(answers['prefixspan']):,} patterns, engine {best['1 thread']:.3f} s on 1 "
        f"thread, {best['all threads']:.3f} s on all ({n // 2:,} sequences on 1: {best['half']:.3f} s), "
        f"prefixspan {best['prefixspan']:.3f} s with the same patterns and supports"
    )
    rows = [
        (f"sequences {n:,}: engine on {name} / prefixspan", best[name] / best["prefixspan"], target)
        for name, target in (("1 thread", 0.05), ("all threads", None))
    ]
    rows.append(
        (f"sequences: engine time {n:,} / {n // 2:,} on 1 thread (linear: 2)", best["1 thread"] / best["half"], 2.5)
    )
    return rows


def transactions_of(n, items, rng, as_text):
    out = []
    for _ in range(n):
        size = rng.randint(5, 20)
        drawn = sorted(set(skewed_draws(rng, items, size, 1.0)))
        out.append([f"item {x}" for x in drawn] if as_text else drawn)
    return out


def itemset_supports(model):
    return {frozenset(s.item_set): s.statistics.binary_match_norm_frequency for s in model.item_sets}


def built_and_released(build):
    """The seconds ``build()`` takes, and then the seconds its result takes to be released."""
    made, building = timed(build)
    start = time.perf_counter()
    del made
    return building, time.perf_counter() - start


def itemsets_case(tsc, n, items, min_support, as_text):
    """Verdict rows for one case: mining, input and whole run against the peers."""
    transactions = transactions_of(n, items, random.Random(2), as_text)
    factory, (itemset_mining, _) = ParvolinFactory.Factory(tsc), engine_classes(tsc)

    def engine_input():
        return factory.multi_series([[t] for t in transactions])

    def one_hot():
        encoder = TransactionEncoder()
        return pd.DataFrame(encoder.fit(transactions).transform(transactions), columns=encoder.columns_)

    def mine(threads, build):
        return lambda: on_threads(
            itemset_mining, threads, lambda: itemset_supports(factory.frequent(build(), min_support, 0))
        )

    (series, first_input), (table, first_table) = timed(engine_input), timed(one_hot)
    runs = {f"mining on {name}": mine(threads, lambda: series) for name, threads in THREADS.items()}
    runs.update({f"whole run on {name}": mine(threads, engine_input) for name, threads in THREADS.items()})
    runs["Python Eclat"] = lambda: eclat(transactions, min_count(min_support, n))
    runs["fpgrowth"] = lambda: fpgrowth(table, min_support=min_support, use_colnames=True)
    answers, best = best_in_turns(runs)
    building = releasing = tabling = float("inf")
    for _ in range(REPEATS):  # in turns, each input released before the next is built
        built, released = built_and_released(engine_input)
        building, releasing = min(building, built), min(releasing, released)
        tabling = min(tabling, built_and_released(one_hot)[0])
    frame = answers["fpgrowth"]
    by_peer = {frozenset(s): round(v * n) for s, v in zip(frame["itemsets"], frame["support"])}
    for name in runs:
        if name not in ("fpgrowth", "Python Eclat"):
            assert answers[name] == by_peer, f"the engine's item sets ({name}) differ from fpgrowth's"
    assert answers["Python Eclat"] == by_peer, "the Python Eclat's item sets differ from fpgrowth's"
    kind = "strings" if as_text else "integers"
    print(
        f"item sets {n:,} transactions, {items} items as {kind}, support {min_support}: {len(by_peer):,} "
        f"sets; engine {best['mining on 1 thread']:.4f} s on 1 thread, {best['mining on all threads']:.4f} s "
        f"on all; Python Eclat {best['Python Eclat']:.3f} s, mlxtend {mlxtend.__version__} fpgrowth "
        f"{best['fpgrowth']:.3f} s, all with the same sets and supports; input built once {first_input:.4f} s "
        f"against the one-hot table's {first_table:.4f} s, best of {REPEATS} builds {building:.4f} s (released "
        f"in {releasing:.4f} s) against {tabling:.4f} s; whole run "
        f"{best['whole run on 1 thread']:.4f} s on 1 thread, {best['whole run on all threads']:.4f} s on all"
    )
    rows = [
        (f"item sets {n:,} as {kind}: input / one-hot table, each built once", first_input / first_table, 2),
        (f"item sets {n:,} as {kind}: input / one-hot table, best of {REPEATS} builds", building / tabling, None),
    ]
    for name in THREADS:
        one = name == "1 thread"  # the targets hold on one thread; all threads for information
        mining, whole = best[f"mining on {name}"], best[f"whole run on {name}"]
        rows += [
            (
                f"item sets {n:,} as {kind}: engine on {name} / fpgrowth",
                mining / best["fpgrowth"],
                0.02 if one else None,
            ),
            (
                f"item sets {n:,} as {kind}: mining on {name} / Python Eclat's whole run",
                mining / best["Python Eclat"],
                None,
            ),
            (
                f"item sets {n:,} as {kind}: whole run on {name} / one-hot table + fpgrowth",
                whole / (tabling + best["fpgrowth"]),
                None,
            ),
            (
                f"item sets {n:,} as {kind}: whole run on {name} / Python Eclat",
                whole / best["Python Eclat"],
                0.1 if one else None,
            ),
        ]
    return rows


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    print(f"load average {load()}")
    tsc = get_or_create()
    hardware = tsc._jvm.java.lang.Runtime.getRuntime().availableProcessors()
    print(f"the engine's miners run on 1 thread and on all {hardware} hardware threads; the peers on 1")
    rows = sequences_case(tsc, 2_000 if QUICK else 10_000, 20 if QUICK else 30, 50, 0.05, 4)
    cases = [(10_000, 100, 0.02)] + ([] if QUICK else [(100_000, 200, 0.005)])
    for count, items, support in cases:
        for as_text in (False, True):
            rows += itemsets_case(tsc, count, items, support, as_text)
    for name, ratio, target in rows:
        if target is None:
            print(f"{name} ratio {ratio:.3g} (information, no target)")
        else:
            report(name, ratio, target, at_most=True)
    print(f"load average {load()}")


if __name__ == "__main__":
    main()

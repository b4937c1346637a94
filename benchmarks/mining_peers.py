"""The engine's sequence and item-set miners against public peers run in this process.

- sequences: the frequent sub-sequence miner against the pure-Python `prefixspan` package on
  10,000 sequences of 30 observations of one item each (50 distinct items, skewed), minimum
  support 0.05, at most 4 items. With one item per observation the two definitions agree: a
  pattern is a sequence of items and its support is the number of sequences containing it
  with gaps (the engine's item-set extensions find nothing there). Linearity: the engine's
  time on 10,000 sequences over its time on 5,000.
- item sets: the frequent item-set miner against mlxtend's `fpgrowth` on a one-hot table and
  against a pure-Python Eclat over transaction-id bit sets, on 100,000 transactions of 200
  items at minimum support 0.005 and on 10,000 transactions of 100 items at 0.02. Each
  transaction is a series of one observation whose value is the list of its items; within one
  observation the engine's window rule is plain containment, so the sets and supports agree.
  Each case gives three kinds of figure:
  - mining: the engine mining an input built beforehand (built in bulk, which also reads the
    transactions into the miner's own form, so mining skips that), against fpgrowth on a
    one-hot table built beforehand, and against the Python Eclat's whole run (it builds its
    bit sets from the transactions itself);
  - input: building the engine's input in bulk from the Python lists of transactions (wrapping
    each in its one-observation sequence included), against building mlxtend's one-hot table
    of them (TransactionEncoder and DataFrame). The inputs of earlier runs are released before
    the clock starts; the time the engine's input takes to be released is printed beside;
  - whole run: from the Python lists to the answer, every temporary released: building the
    engine's input and mining it, against the Python Eclat's run, and against building the
    one-hot table plus fpgrowth. The targets are per stage, so these are printed for
    information, without a verdict.

Every answer is checked equal to the peer's. Ratios are engine time / peer time, the best of
five runs taken in turns (one run of prefixspan and of fpgrowth). The machine's load average
is printed before and after. `--quick` runs 2,000 sequences of 20 and the small item-set case
only.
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
REPEATS = 5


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


def sequence_db(n, length, items):
    rng = random.Random(1)
    return [skewed_draws(rng, items, length, 0.4) for _ in range(n)]


def sequences_case(tsc, n, length, items, min_support, max_length):
    """The engine's time and prefixspan's on one case, and the engine's time on half of it,
    the engine's runs on both sizes taken in turns."""
    factory = SSMFactory.Factory(tsc)
    db = sequence_db(n, length, items)
    series, half_series = factory.multi_series(db), factory.multi_series(db[: n // 2])
    engine = half = float("inf")
    for _ in range(REPEATS):
        model, seconds = timed(lambda: factory.frequent(series, min_support, max_length))
        engine = min(engine, seconds)
        half = min(half, timed(lambda: factory.frequent(half_series, min_support, max_length))[1])
    mined = {
        tuple(s[0] for s in p.sequence.sequence): p.statistics.binary_match_norm_frequency for p in model.sequences
    }
    peer_run = PrefixSpan(db)
    peer_run.maxlen = max_length
    found, peer = timed(lambda: peer_run.frequent(min_count(min_support, n)))
    expected = {tuple(p): c for c, p in found}
    assert mined == expected, "the engine's sub-sequences differ from prefixspan's"
    print(
        f"sequences {n:,} x {length}, {items} items, support {min_support}, length <= "
        f"{max_length}: {len(mined):,} patterns, engine {engine:.3f} s ({n // 2:,} sequences: "
        f"{half:.3f} s), prefixspan {peer:.3f} s with the same patterns and supports"
    )
    return engine, half, peer


def transactions_of(n, items, rng):
    out = []
    for _ in range(n):
        size = rng.randint(5, 20)
        out.append(sorted(set(skewed_draws(rng, items, size, 1.0))))
    return out


def supports(model):
    return {frozenset(s.item_set): s.statistics.binary_match_norm_frequency for s in model.item_sets}


def built_and_released(build):
    """The seconds ``build()`` takes, and then the seconds its result takes to be released."""
    made, building = timed(build)
    start = time.perf_counter()
    del made
    return building, time.perf_counter() - start


def itemsets_case(tsc, n, items, min_support):
    rng = random.Random(2)
    transactions = transactions_of(n, items, rng)
    factory = ParvolinFactory.Factory(tsc)

    def engine_input():
        return factory.multi_series([[t] for t in transactions])

    def one_hot():
        encoder = TransactionEncoder()
        return pd.DataFrame(encoder.fit(transactions).transform(transactions), columns=encoder.columns_)

    series, table = engine_input(), one_hot()
    best = dict.fromkeys(("engine", "python", "whole", "building", "releasing", "tabling"), float("inf"))
    for _ in range(REPEATS):  # in turns
        runs = dict(zip(("building", "releasing"), built_and_released(engine_input)))
        runs["tabling"] = built_and_released(one_hot)[0]
        model, runs["engine"] = timed(lambda: factory.frequent(series, min_support, 0))
        expected, runs["python"] = timed(lambda: eclat(transactions, min_count(min_support, n)))
        whole, runs["whole"] = timed(lambda: factory.frequent(engine_input(), min_support, 0))
        best = {k: min(v, runs[k]) for k, v in best.items()}
    mined = supports(model)
    assert mined == expected, "the engine's item sets differ from the Python Eclat's"
    assert supports(whole) == mined, "the engine's whole run differs from its mining alone"
    frame, peer = timed(lambda: fpgrowth(table, min_support=min_support, use_colnames=True))
    by_peer = {frozenset(s): round(v * n) for s, v in zip(frame["itemsets"], frame["support"])}
    assert mined == by_peer, "the engine's item sets differ from fpgrowth's"
    print(
        f"item sets {n:,} transactions, {items} items, support {min_support}: {len(mined):,} "
        f"sets, engine {best['engine']:.4f} s, Python Eclat {best['python']:.3f} s, mlxtend "
        f"{mlxtend.__version__} fpgrowth {peer:.3f} s, all with the same sets and supports; "
        f"input {best['building']:.4f} s (released in {best['releasing']:.4f} s) against the "
        f"one-hot table's {best['tabling']:.4f} s; whole run {best['whole']:.4f} s"
    )
    return {
        "engine / fpgrowth": (best["engine"] / peer, 0.02),
        "engine / Python Eclat": (best["engine"] / best["python"], 0.1),
        "input / one-hot table": (best["building"] / best["tabling"], 2),
        # the targets are per stage; the whole run is shown beside them
        "whole run / one-hot table + fpgrowth": (best["whole"] / (best["tabling"] + peer), None),
        "whole run / Python Eclat": (best["whole"] / best["python"], None),
    }


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    print(f"load average {load()}")
    tsc = get_or_create()
    verdicts = []
    n = 2_000 if QUICK else 10_000
    engine, half, peer = sequences_case(tsc, n, 20 if QUICK else 30, 50, 0.05, 4)
    verdicts.append((f"sequences {n:,}: engine / prefixspan", engine / peer, 0.05))
    verdicts.append((f"sequences: engine time {n:,} / {n // 2:,} (linear: 2)", engine / half, 2.5))
    cases = [(10_000, 100, 0.02)] + ([] if QUICK else [(100_000, 200, 0.005)])
    for count, items, support in cases:
        for name, (ratio, target) in itemsets_case(tsc, count, items, support).items():
            verdicts.append((f"item sets {count:,}: {name}", ratio, target))
    for name, ratio, target in verdicts:
        if target is None:
            print(f"{name} ratio {ratio:.3g} (information, no target)")
        else:
            report(name, ratio, target, at_most=True)
    print(f"load average {load()}")


if __name__ == "__main__":
    main()

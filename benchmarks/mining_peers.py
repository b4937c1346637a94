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
- input: building the engine's multi-series of the transactions in bulk (which also reads
  them into the item-set miner's own form, so mining it skips that), against building
  mlxtend's one-hot table of them.

Every answer is checked equal to the peer's. Ratios are engine time / peer time, the best of
five runs taken in turns (one run of prefixspan and of fpgrowth). `--quick` runs 2,000
sequences of 20 and the small item-set case only.
"""

import math
import random
import sys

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


def itemsets_case(tsc, n, items, min_support):
    rng = random.Random(2)
    transactions = transactions_of(n, items, rng)
    factory = ParvolinFactory.Factory(tsc)
    series, building = timed(lambda: factory.multi_series([[t] for t in transactions]), REPEATS)

    def one_hot():
        encoder = TransactionEncoder()
        return pd.DataFrame(encoder.fit(transactions).transform(transactions), columns=encoder.columns_)

    table, tabling = timed(one_hot, REPEATS)
    engine = python = float("inf")
    for _ in range(REPEATS):  # in turns
        model, seconds = timed(lambda: factory.frequent(series, min_support, 0))
        engine = min(engine, seconds)
        expected, seconds = timed(lambda: eclat(transactions, min_count(min_support, n)))
        python = min(python, seconds)
    mined = {frozenset(s.item_set): s.statistics.binary_match_norm_frequency for s in model.item_sets}
    assert mined == expected, "the engine's item sets differ from the Python Eclat's"
    frame, peer = timed(lambda: fpgrowth(table, min_support=min_support, use_colnames=True))
    by_peer = {frozenset(s): round(v * n) for s, v in zip(frame["itemsets"], frame["support"])}
    assert mined == by_peer, "the engine's item sets differ from fpgrowth's"
    print(
        f"item sets {n:,} transactions, {items} items, support {min_support}: {len(mined):,} "
        f"sets, engine {engine:.3f} s, Python Eclat {python:.3f} s, mlxtend "
        f"{mlxtend.__version__} fpgrowth {peer:.3f} s, all with the same sets and supports; "
        f"input {building:.3f} s against the one-hot table's {tabling:.3f} s"
    )
    return engine, python, peer, building, tabling


def main():
    tsc = get_or_create()
    verdicts = []
    n = 2_000 if QUICK else 10_000
    engine, half, peer = sequences_case(tsc, n, 20 if QUICK else 30, 50, 0.05, 4)
    verdicts.append((f"sequences {n:,}: engine / prefixspan", engine / peer, 0.05))
    verdicts.append((f"sequences: engine time {n:,} / {n // 2:,} (linear: 2)", engine / half, 2.5))
    cases = [(10_000, 100, 0.02)] + ([] if QUICK else [(100_000, 200, 0.005)])
    for count, items, support in cases:
        engine, python, peer, building, tabling = itemsets_case(tsc, count, items, support)
        verdicts.append((f"item sets {count:,}: engine / fpgrowth", engine / peer, 0.02))
        verdicts.append((f"item sets {count:,}: engine / Python Eclat", engine / python, 0.1))
        verdicts.append((f"item sets {count:,}: input / one-hot table", building / tabling, 2))
    for name, ratio, target in verdicts:
        report(name, ratio, target, at_most=True)


if __name__ == "__main__":
    main()

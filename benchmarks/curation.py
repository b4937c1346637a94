"""Training vectors from a 100-key multi-series of 10,000 points each: the engine's curation
against a NumPy reference built with `sliding_window_view`.

Both sides cut 10-tick windows ending at each anchor point, label them by the anchor (label
above 0.5), keep every positive and 5 % of the negatives (seeded), let windows overlap, and
give a list of (key, label, feature array) items:

- the engine: `Pellamor.prepare` with an engine expression as the anchor (the engine cuts and
  samples on its worker threads and answers in JSON, the answer carrying its windows as numbers
  too, from which Python builds the items);
- the reference: per key, `sliding_window_view`, a boolean mask, `Generator.choice` without
  replacement, fancy indexing and one item per kept row.

It also times the engine's call alone (the answer) against the reference's arrays alone,
checks that 1 and all threads give the same answer and the same items, compares the item
counts, and splits the engine's time between its call and the building of the items (beside
what parsing the answer's JSON text would cost).
Times are the best of three runs; ratios are engine time / NumPy time (below 1: engine faster).
"""

import json
import os

import numpy as np
from _harness import report, timed

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.ml.data_preparation import Pellamor, _answer
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale

KEYS, POINTS, LEFT, RIGHT = 100, 10_000, 9, 0
POS, NEG = 1.0, 0.05


def best(f):
    return timed(f, 3)[1]


def row(name, engine, peer):
    print(f"{name:40s} engine {engine:7.3f} s   numpy {peer:7.3f} s   ratio {engine / peer:6.2f}")


def numpy_arrays(values, labels):
    """Per key: the kept windows (a 2-D array) and their labels."""
    out = {}
    for key in range(KEYS):
        windows = np.lib.stride_tricks.sliding_window_view(values[key], LEFT + RIGHT + 1)
        holds = labels[key][LEFT : POINTS - RIGHT] > 0.5
        rng = np.random.default_rng(key)
        positives, negatives = np.flatnonzero(holds), np.flatnonzero(~holds)
        kept = np.sort(
            np.concatenate(
                [
                    rng.choice(positives, int(np.floor(POS * len(positives) + 0.5)), replace=False),
                    rng.choice(negatives, int(np.floor(NEG * len(negatives) + 0.5)), replace=False),
                ]
            )
        )
        out[key] = windows[kept], holds[kept]
    return out


def numpy_items(values, labels):
    items = []
    for key, (features, holds) in numpy_arrays(values, labels).items():
        items.extend(zip([key] * len(holds), holds.astype(int).tolist(), list(features)))
    return items


def main():
    tsc = get_or_create()
    factory = Kronvale.Factory(tsc)
    rng = np.random.default_rng(0)
    values = {k: np.cumsum(rng.normal(size=POINTS)) for k in range(KEYS)}
    labels = {k: (rng.random(POINTS) < 0.05).astype(float) for k in range(KEYS)}
    data = tsc.multi_time_series.dict({k: factory.list(v) for k, v in values.items()})
    label_series = tsc.multi_time_series.dict({k: factory.list(v) for k, v in labels.items()})
    expression = tsc._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expression
    anchor = expression.gt(expression.value(), expression.constant(0.5))
    curation = tsc._jvm.com.qelmar.dovrane.time_series.ml.data_curation.Pellamor
    anchor_filter = tsc._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expressions.toFilterFunction(anchor)

    def engine_text():
        return curation.preparePythonToString(
            data._j_mts, label_series._j_mts, anchor_filter, LEFT, RIGHT, POS, NEG, True
        )

    def engine_items():
        return Pellamor.prepare(data, label_series, anchor, LEFT, RIGHT, POS, NEG, with_replacement=True)

    def same_items(a, b):
        return len(a) == len(b) and all(
            ka == kb and la == lb and fa.dtype == fb.dtype and np.array_equal(fa, fb)
            for (ka, la, fa), (kb, lb, fb) in zip(a, b)
        )

    threads = os.cpu_count()
    print(f"{KEYS} keys x {POINTS:,} points, windows of {LEFT + RIGHT + 1} ticks, " f"{threads} hardware threads")
    curation.setThreads(1)
    one_thread, one_thread_items = engine_text(), engine_items()
    one_thread_time = best(engine_text)
    curation.setThreads(0)
    all_threads = engine_text()
    identical = one_thread == all_threads and same_items(one_thread_items, engine_items())
    print(f"answers and items identical for 1 and all threads: {identical}")
    engine_count, peer_count = len(engine_items()), len(numpy_items(values, labels))
    print(f"items: engine {engine_count:,}, numpy {peer_count:,}")

    call = best(engine_text)
    print(
        f"{'engine call on 1 thread / all threads':40s} {one_thread_time:7.3f} s / {call:.3f} s"
        f"   speed-up {one_thread_time / call:5.2f}"
    )
    arrays = best(lambda: numpy_arrays(values, labels))
    row("windows: engine answer / numpy arrays", call, arrays)
    engine_total, numpy_total = best(engine_items), best(lambda: numpy_items(values, labels))
    row("items (key, label, feature array)", engine_total, numpy_total)
    text = engine_text()
    building = best(lambda: _answer.items_of(text, None, False))
    print(
        f"of the engine's items: the call {call:.3f} s, building the items from the answer's "
        f"numbers {building:.3f} s (json.loads of its {len(text) / 1e6:.1f} MB of JSON text "
        f"would take {best(lambda: json.loads(text)):.3f} s)"
    )
    report("items, engine time / numpy time", engine_total / numpy_total, 1, at_most=True)
    report("windows, engine call / numpy arrays", call / arrays, 1, at_most=True)
    report("answers and items for 1 and all threads equal", float(identical), 1)


if __name__ == "__main__":
    main()

"""Engine series of 1,000,000 observations against pandas doing the same work.

- build: from a NumPy array and from a list (the series factory's `list`), and from a data
  frame (`df`, whose integer tick and numeric value columns are read directly) against
  `pd.Series` / `pd.DataFrame.set_index`, and the array build against a NumPy copy;
- `describe` statistics against pandas `describe` plus `value_counts` and `np.diff` of the
  index (the engine's statistics hold the most frequent value and the tick gaps too);
- a writer round trip (object file out and back) against `to_csv` / `read_csv`;
- 100,000 look-ups by tick (`ceiling`) against `searchsorted`;
- the bytes a double series holds per observation (goal: at most 16, tick and value).

Times are the best of three runs; ratios are engine time / pandas time.
"""

import os
import tempfile

import numpy as np
import pandas as pd
from _harness import report, timed

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale

N = 1_000_000
LOOKUPS = 100_000


def best(f):
    return timed(f, 3)[1]


def row(name, engine, peer):
    print(f"{name:34s} engine {engine:8.3f} s   pandas {peer:8.3f} s   ratio {engine / peer:7.2f}")


def main():
    tsc = get_or_create()
    factory = Kronvale.Factory(tsc)
    rng = np.random.default_rng(0)
    values = np.round(rng.normal(size=N), 2)
    ticks = np.cumsum(rng.integers(1, 5, N))
    as_list = values.tolist()
    frame = pd.DataFrame({"t": ticks, "v": values})

    print(f"{N:,} observations")
    row("build from a NumPy array", best(lambda: factory.list(values)), best(lambda: pd.Series(values)))
    copy = best(lambda: np.array(values, copy=True))
    print(f"{'  the same against a NumPy copy':34s} ratio {best(lambda: factory.list(values)) / copy:7.2f}")
    row("build from a list", best(lambda: factory.list(as_list)), best(lambda: pd.Series(as_list)))
    row("build from a data frame", best(lambda: factory.df(frame, "t", "v")), best(lambda: frame.set_index("t")["v"]))

    series = factory.df(frame, "t", "v")
    indexed = frame.set_index("t")["v"]

    def pandas_describe():
        indexed.describe()
        indexed.value_counts(dropna=False)
        np.diff(indexed.index.to_numpy())

    row("describe", best(lambda: series.describe()), best(pandas_describe))

    with tempfile.TemporaryDirectory() as folder:
        objects, csv = os.path.join(folder, "m.jsonl"), os.path.join(folder, "m.csv")
        multi = tsc.multi_time_series.dict({"k": series})

        def engine_round_trip():
            multi.writer().object_file(objects)
            tsc.multi_time_series.object_file(objects).cache()

        def pandas_round_trip():
            indexed.to_csv(csv)
            pd.read_csv(csv, index_col=0)

        row("writer round trip", best(engine_round_trip), best(pandas_round_trip))
        back = tsc.multi_time_series.object_file(objects).get("k").to_numpy()
        assert np.array_equal(back[0], ticks) and np.array_equal(back[1], values)

    probes = rng.integers(0, int(ticks[-1]), LOOKUPS).tolist()
    collection = series.collect()
    index = indexed.index.to_numpy()

    def engine_lookups():
        for t in probes:
            collection.ceiling(t)

    def pandas_lookups():
        for t in probes:
            i = index.searchsorted(t)
            if i < len(index):
                indexed.iat[i]

    row(f"{LOOKUPS:,} look-ups by tick", best(engine_lookups), best(pandas_lookups))
    row(f"{LOOKUPS:,} look-ups, vectorised peer", best(engine_lookups), best(lambda: index.searchsorted(probes)))

    held = collection._j_observations.heldBytes()
    print(f"bytes held per observation of a double series: {held / N:.1f}")
    report("bytes held per observation / 16 (tick and value)", held / N / 16, 1, at_most=True)


if __name__ == "__main__":
    main()

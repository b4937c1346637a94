"""Producer threads fill a Python queue while the main thread iterates the keyed stream over
it: nothing is lost or repeated, ticks stay in order per key, and nothing deadlocks (the run
happens in its own process, ended if it hangs)."""

import json

import pytest

from tests._isolated import run_python

PRODUCERS = 4
TOTAL = 100_000
HANG_GUARD_SECONDS = 300

_PRODUCERS_AND_READER = """
import json, queue, sys, threading
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue

producers_count, total, partitions = (int(a) for a in sys.argv[1:])
tsc = get_or_create()
q = queue.Queue()
stream = keyed_queue(q)
if partitions:
    stream = stream.partition(partitions, 1)
per_producer = total // producers_count


def produce(key):
    for tick in range(per_producer):
        q.put_nowait((key, Observation(tsc, tick, tick * 0.5)))


producers = [threading.Thread(target=produce, args=(f"p{i}",)) for i in range(producers_count)]
seen = {f"p{i}": [] for i in range(producers_count)}
count = 0
values_match = True
for p in producers:
    p.start()
for batch in stream:
    for key in batch.keys():
        ticks, values = batch[key].to_numpy()
        seen[key].extend(ticks.tolist())
        values_match = values_match and bool((values == ticks * 0.5).all())
        count += len(ticks)
    if count >= total:
        break
for p in producers:
    p.join()
drained = stream.peek() is None and q.qsize() == 0
print(json.dumps({"count": count, "values_match": values_match,
                  "in_order": all(ticks == list(range(per_producer)) for ticks in seen.values()),
                  "drained": drained}))
"""


@pytest.mark.parametrize("partitions", [None, 4], ids=["plain", "partitioned"])
def test_four_producers_every_observation_once_in_tick_order_per_key(partitions):
    done = run_python(_PRODUCERS_AND_READER, HANG_GUARD_SECONDS, args=(PRODUCERS, TOTAL, partitions or 0))
    assert done.returncode == 0, done.stderr[-2000:]
    seen = json.loads(done.stdout)
    assert seen["values_match"]
    assert seen["count"] == TOTAL
    assert seen["in_order"]
    assert seen["drained"]

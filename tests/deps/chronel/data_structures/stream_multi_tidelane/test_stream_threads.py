"""Producer threads fill a Python queue while the main thread iterates the keyed stream over
it: nothing is lost or repeated, ticks stay in order per key, and nothing deadlocks (a
watchdog ends the process if it hangs)."""
import faulthandler
import queue
import threading

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue

PRODUCERS = 4
TOTAL = 100_000
HANG_GUARD_SECONDS = 300


@pytest.mark.parametrize("partitions", [None, 4], ids=["plain", "partitioned"])
def test_four_producers_every_observation_once_in_tick_order_per_key(partitions):
    tsc = get_or_create()
    q = queue.Queue()
    stream = keyed_queue(q)
    if partitions:
        stream = stream.partition(partitions, 1)
    per_producer = TOTAL // PRODUCERS

    def produce(key):
        for tick in range(per_producer):
            q.put_nowait((key, Observation(tsc, tick, tick * 0.5)))

    producers = [threading.Thread(target=produce, args=(f"p{i}",)) for i in range(PRODUCERS)]
    seen = {f"p{i}": [] for i in range(PRODUCERS)}
    count = 0
    faulthandler.dump_traceback_later(HANG_GUARD_SECONDS, exit=True)
    try:
        for p in producers:
            p.start()
        for batch in stream:
            for key in batch.keys():
                ticks, values = batch[key].to_numpy()
                seen[key].extend(ticks.tolist())
                assert (values == ticks * 0.5).all()
                count += len(ticks)
            if count >= TOTAL:
                break
        for p in producers:
            p.join()
    finally:
        faulthandler.cancel_dump_traceback_later()
    assert count == TOTAL
    assert all(ticks == list(range(per_producer)) for ticks in seen.values())
    assert stream.peek() is None and q.qsize() == 0

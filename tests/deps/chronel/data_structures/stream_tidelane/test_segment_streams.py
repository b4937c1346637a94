"""Sinks see their batches under the stream's time reference, on plain and segment streams, of
one series and keyed, against pandas window sums."""

import datetime
import queue

import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_stream_on_queue
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane import queue as stream_on_queue

TICKS = [0, 1, 2, 5, 6, 7, 8, 13, 14, 20]
VALUES = [3.0, 1.0, 4.0, 1.0, 5.0, 9.0, 2.0, 6.0, 5.0, 3.0]
# Back-to-back windows of 4 ticks resolve once a later tick arrives: the last one never does.
WINDOW_SUMS = [(int(b * 4), v) for b, v in pd.Series(VALUES, index=TICKS).groupby(lambda t: t // 4).sum().items()][:-1]


class Sink:
    def __init__(self):
        self.batches = []

    def dump(self, observations):
        self.batches.append(observations)


def _value(v):
    return v if isinstance(v, float) else sum(o.value for o in v)  # a segment stands for its sum


@pytest.mark.parametrize(
    "build, expected",
    [
        (lambda s, sink: s.add_sink(sink), list(zip(TICKS, VALUES))),
        (lambda s, sink: s.segment_by_time(4).add_sink(sink), WINDOW_SUMS),
    ],
    ids=["plain", "segments"],
)
def test_a_sink_sees_every_batch_under_the_streams_time_reference(build, expected):
    q = queue.Queue()
    for t, v in zip(TICKS, VALUES):
        q.put(Observation(get_or_create(), t, v))
    source = stream_on_queue(q, granularity=datetime.timedelta(seconds=1))
    sink = Sink()
    sunk = build(source, sink)
    assert sunk._trs is None
    got = []
    while len(got) < len(expected):
        got.extend((o.time_tick, _value(o.value)) for o in sunk.poll(1).collect())
    assert got == expected
    assert [(o.time_tick, _value(o.value)) for batch in sink.batches for o in batch] == got
    assert sink.batches and all(batch.trs == source._trs._j_trs for batch in sink.batches)


def test_a_keyed_sink_sees_every_key_under_the_streams_time_reference():
    q = queue.Queue()
    for t, v in zip(TICKS, VALUES):
        q.put(("a", Observation(get_or_create(), t, v)))
        q.put(("b", Observation(get_or_create(), t, -v)))
    source = keyed_stream_on_queue(q, granularity=datetime.timedelta(seconds=1))
    sink = Sink()
    sunk = source.segment_by_time(4).add_sink(sink)
    got = {}
    while sum(len(v) for v in got.values()) < 2 * len(WINDOW_SUMS):
        batch = sunk.poll(1)
        for key in batch.keys():
            got.setdefault(key, []).extend((o.time_tick, _value(o.value)) for o in batch[key].collect())
    assert got == {"a": WINDOW_SUMS, "b": [(t, -v) for t, v in WINDOW_SUMS]}
    assert all(c.trs == source._trs._j_trs for batch in sink.batches for c in batch.values())

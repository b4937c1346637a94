"""Keyed streams: the factory's sources (reader, push reader, text file, queue), per-key
stages and joins, the per-tick view and partitions."""

import datetime
import os
import queue
import re
import threading
import time

import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.Dromvanix import Dromvanix
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane import queue as keyed_queue
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError

TRIPLES = [
    ("a", 0, 1.0),
    ("b", 0, 10.0),
    ("a", 1, 2.0),
    ("a", 2, 3.0),
    ("b", 3, 40.0),
    ("a", 4, 5.0),
    ("b", 4, 50.0),
    ("c", 5, 7.0),
    ("a", 6, 7.0),
    ("b", 7, 80.0),
]


def _obs(t, v):
    return Observation(get_or_create(), t, v)


def _per_key(triples):
    out = {}
    for k, t, v in triples:
        out.setdefault(k, []).append((t, v))
    return out


def test_per_key_stages_act_on_each_series_alone(keyed_stream_of, drained_keyed, per_poll):
    stream = keyed_stream_of(TRIPLES, per_poll)
    got = drained_keyed(stream.map_with_key(lambda k, v: f"{k}{v:g}").filter(lambda v: not v.endswith("0")))
    expected = {
        k: [(t, f"{k}{v:g}") for t, v in obs if not f"{k}{v:g}".endswith("0")] for k, obs in _per_key(TRIPLES).items()
    }
    assert got == {k: v for k, v in expected.items() if v}
    windows = drained_keyed(keyed_stream_of(TRIPLES, per_poll).segment_by_time(3))
    for key, obs in _per_key(TRIPLES).items():
        s = pd.Series(dict(obs))
        first = obs[0][0]
        expected = [
            (b, list(s[(s.index >= b) & (s.index < b + 3)].items()))
            for b in range(first, obs[-1][0] + 1, 3)
            if ((s.index >= b) & (s.index < b + 3)).any()
        ]
        view = get_or_create()._python_view
        assert [(t, [(o.time_tick, o.value) for o in view(w)]) for t, w in windows[key]] == expected


def test_keyed_joins_pair_series_of_the_same_key(keyed_stream_of, drained_keyed, per_poll):
    left = keyed_stream_of([("a", 1, 1.0), ("b", 1, 2.0), ("a", 2, 3.0), ("c", 3, 9.0)], per_poll)
    right = keyed_stream_of([("a", 2, -3.0), ("b", 1, -2.0), ("d", 4, -9.0)], per_poll)
    got = drained_keyed(left.full_join(right, lambda a, b: (a, b)))
    assert {k: [(t, tuple(v)) for t, v in obs] for k, obs in got.items()} == {
        "a": [(1, (1.0, None)), (2, (3.0, -3.0))],
        "b": [(1, (2.0, -2.0))],
        "c": [(3, (9.0, None))],
        "d": [(4, (None, -9.0))],
    }


def test_the_per_tick_view_merges_the_keys_tick_by_tick(keyed_stream_of):
    ticks = keyed_stream_of(TRIPLES, 3).to_multi_observation_stream()
    got = [(o.time_tick, o.value) for o in ticks]
    frame = pd.DataFrame(TRIPLES, columns=["k", "t", "v"]).pivot(index="t", columns="k", values="v")
    expected = [(t, {k: v for k, v in row.items() if v == v}) for t, row in frame.iterrows()]
    assert got == expected
    assert ticks.peek() is None


def test_the_factory_opens_queues_readers_and_text_files_with_or_without_a_time_reference(tmp_path):
    tsc = get_or_create()
    factory = Factory(tsc)
    q = queue.Queue()
    plain = factory.queue(q)
    assert plain._trs is None
    timed = factory.queue(q, granularity=datetime.timedelta(seconds=2))
    assert timed._trs.start_time == datetime.datetime(1970, 1, 1)
    q.put(("a", _obs(1, 1.0)))
    q.put(["b", _obs(2, 2.0)])
    batch = plain.poll(1)
    assert batch.keys() == ["a", "b"]
    retimed = timed.with_trs(datetime.timedelta(seconds=4))
    assert type(retimed).__name__ == "Fluvenna" and retimed._trs.granularity == datetime.timedelta(seconds=4)
    q.put(("a", _obs(5, 5.0)))
    assert [o.time_tick for o in retimed.poll(1)["a"].collect()] == [2]

    path = tmp_path / "lines.txt"
    path.write_bytes(b"a,1,1.5\r\n# comment\nb,2,2.5\na,3,3.5")

    def parse(line):
        if line.startswith("#"):
            return None
        k, t, v = line.split(",")
        return k, Observation(tsc, int(t), float(v))

    lines = factory.text_file(str(path), parse)
    got = {}
    for batch in lines:
        for key in batch.keys():
            got.setdefault(key, []).extend((o.time_tick, o.value) for o in batch[key].collect())
    assert got == {"a": [(1, 1.5), (3, 3.5)], "b": [(2, 2.5)]}
    with pytest.raises(EngineError, match="IO"):
        factory.text_file(str(tmp_path / "missing.txt"), parse).poll(1)
    bad = factory.text_file(str(path), lambda line: ("a", _obs(1, 1.0), "extra"))
    with pytest.raises(EngineError, match="3 items"):
        bad.poll(1)


def test_a_push_reader_emits_from_its_own_thread_until_it_ends():
    class Pusher:
        def start(self, emitter):
            def produce():
                for t in range(100):
                    emitter.emit(("k", _obs(t, t)))
                emitter.end()

            threading.Thread(target=produce).start()

    stream = Factory(get_or_create()).reader(Pusher())
    got = [o.time_tick for batch in stream for o in batch["k"].collect()]
    assert got == list(range(100))
    with pytest.raises(TypeError, match="start"):
        Factory(get_or_create()).reader(object())


def _unless_blocked(call):
    """``call()``'s answer, or its error; fails the test instead of hanging when it blocks."""
    out = []

    def run():
        try:
            out.append((call(), None))
        except BaseException as error:  # handed to the test's thread
            out.append((None, error))

    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    thread.join(20)
    assert out, "blocked for 20 s"
    answer, error = out[0]
    if error is not None:
        raise error
    return answer


def test_a_push_reader_whose_start_fails_ends_the_stream_after_the_error():
    class Failing:
        def start(self, emitter):
            emitter.emit(("k", _obs(1, 1.0)))
            raise RuntimeError("cannot connect")

    stream = Factory(get_or_create()).reader(Failing())
    with pytest.raises(RuntimeError, match="cannot connect"):
        _unless_blocked(lambda: stream.poll(1))
    assert [o.time_tick for o in _unless_blocked(lambda: stream.poll(1))["k"].collect()] == [1]
    with pytest.raises(EndOfStream):
        _unless_blocked(lambda: stream.poll(1))


@pytest.mark.parametrize("bad", [("b", 2.0, "extra"), ("b", "not an observation"), 7])
def test_a_malformed_keyed_queue_item_is_reported_once_and_dropped(bad):
    q = queue.Queue()
    stream = keyed_queue(q)
    for item in (("a", _obs(1, 1.0)), bad, ("a", _obs(3, 3.0)), ("b", _obs(4, 4.0))):
        q.put(item)

    def ticks(batch):
        return {k: [o.time_tick for o in batch[k].collect()] for k in batch.keys()}

    assert ticks(stream.poll(1)) == {"a": [1]}
    with pytest.raises(ValueError, match="Dromvanix.poll: dropped the queue item " + re.escape(repr(bad))):
        stream.poll(1)
    assert ticks(stream.poll(1)) == {"a": [3], "b": [4]}
    assert Dromvanix(q).parse(bad) is bad


def _partition_threads():
    names = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except FileNotFoundError:  # a thread that has just ended
            pass
    return names.count("tse-partition")


def _settled_partition_threads(expected):
    """The number of partition threads once it is `expected`, or after 10 s: a joined thread
    leaves the process's task list a moment after its join returns."""
    deadline = time.monotonic() + 10
    while (count := _partition_threads()) != expected and time.monotonic() < deadline:
        time.sleep(0.001)
    return count


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="counts threads through /proc")
def test_partitions_keep_the_order_per_key_and_their_threads_stop(keyed_stream_of, drained_keyed):
    triples = [(f"k{i % 7}", i // 7, i) for i in range(700)]
    partitioned = keyed_stream_of(triples, 50).partition(3, 1)
    assert drained_keyed(partitioned) == _per_key(triples)
    del partitioned
    assert _settled_partition_threads(0) == 0
    endless = keyed_queue(queue.Queue()).partition(2, 1)
    assert endless.peek() is None
    assert _settled_partition_threads(3) == 3
    del endless
    assert _settled_partition_threads(0) == 0
    with pytest.raises(EngineError, match="at least 1"):
        keyed_queue(queue.Queue()).partition(0, 10)
    every_processor = keyed_queue(queue.Queue()).partition()
    assert every_processor.peek() is None
    assert _settled_partition_threads(1 + os.cpu_count()) == 1 + os.cpu_count()
    del every_processor


def _keyed_backlog(n, keys):
    q = queue.Queue()
    for i in range(n):
        q.put((f"k{i % keys}", _obs(i // keys, float(i))))
    return q


def test_partitions_run_the_per_key_stages_before_them_side_by_side():
    # The first call on each partition's thread waits for the other partition's first call: a
    # map that never ran on two threads at once would break the barrier.
    barrier = threading.Barrier(2, timeout=20)
    first_calls = set()

    def meet(v):
        if threading.get_ident() not in first_calls:
            first_calls.add(threading.get_ident())
            barrier.wait()
        return v + 0.5

    stream = keyed_queue(_keyed_backlog(64, 16)).map(meet).partition(2, 1)
    got = {}
    while sum(map(len, got.values())) < 64:
        batch = stream.poll(1)
        for key in batch.keys():
            got.setdefault(key, []).extend((o.time_tick, o.value) for o in batch[key].collect())
    assert got == {f"k{k}": [(t, 16.0 * t + k + 0.5) for t in range(4)] for k in range(16)}
    assert len(first_calls) == 2


def test_destroying_a_partitioned_stream_leaves_its_backlog_unprocessed():
    calls = []
    called = threading.Event()

    def slow(v):
        calls.append(v)
        called.set()
        time.sleep(0.005)
        return v

    stream = keyed_queue(_keyed_backlog(400, 4)).map(slow).partition(2, 1)
    stream.peek()  # starts the partitions
    assert called.wait(20)
    before = len(calls)
    del stream
    assert len(calls) - before < 40


def test_engine_expressions_filter_and_anchor_a_keyed_stream(keyed_stream_of, drained_keyed, per_poll):
    E = get_or_create()._jvm.com.qelmar.dovrane.time_series.transforms.utils.python.Expression
    big = E.gt(E.value(), 6)
    got = drained_keyed(keyed_stream_of(TRIPLES, per_poll).filter(big))
    assert got == {
        k: [(t, v) for t, v in obs if v > 6] for k, obs in _per_key(TRIPLES).items() if any(v > 6 for _, v in obs)
    }
    anchored = drained_keyed(keyed_stream_of(TRIPLES, per_poll).segment_by_anchor(big, 1, 0))
    assert {k: [t for t, _ in w] for k, w in anchored.items()} == {"a": [6], "b": [0, 3, 4, 7], "c": [5]}


def test_a_text_file_line_that_is_not_utf8_is_named_and_skipped(tmp_path):
    path = tmp_path / "lines.txt"
    path.write_bytes(b"a,1,1.5\nb,2,\xff\na,3,3.5\n")
    lines = Factory(get_or_create()).text_file(str(path), lambda line: (line[0], _obs(int(line[2]), 1.0)))
    got, errors = [], []
    for _ in range(4):
        try:
            batch = lines.poll(1)
        except StopIteration:
            break
        except EngineError as e:
            errors.append(str(e))
            continue
        got.extend((key, o.time_tick) for key in batch.keys() for o in batch[key].collect())
    assert got == [("a", 1), ("a", 3)]
    assert errors == [f"Format: textFile: the line is not UTF-8 text ({path} line 2)"]

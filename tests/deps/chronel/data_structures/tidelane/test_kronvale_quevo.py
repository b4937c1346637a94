"""Series read from the queues of an AMQP server (started by the tests) through the series
factory."""

import json
import time
import uuid

import pika
import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError
from tessan_ts_libs.deps.chronel.functions import reducers

# pika is the independent publisher here; its blocking adapter warns of its own future.
pytestmark = pytest.mark.filterwarnings("ignore:BlockingConnection is deprecated:DeprecationWarning")


def _pairs(series):
    return [(o.time_tick, o.value) for o in series.collect()]


class Queue:
    """A fresh queue of the test server, published to with an independent client."""

    def __init__(self, port):
        self.port, self.name = port, f"q-{uuid.uuid4().hex}"
        self._connection = pika.BlockingConnection(pika.ConnectionParameters("127.0.0.1", port))
        self._channel = self._connection.channel()
        self._channel.queue_declare(self.name)

    def publish(self, payloads, timestamps=None):
        for i, payload in enumerate(payloads):
            properties = pika.BasicProperties(timestamp=timestamps[i]) if timestamps else None
            self._channel.basic_publish("", self.name, payload, properties)
        self._channel.queue_declare(self.name, passive=True)  # a round trip: all are queued

    def waiting(self):
        return self._channel.queue_declare(self.name, passive=True).method.message_count

    def series(self, **kwargs):
        return Kronvale.Factory(get_or_create()).quevo(f"127.0.0.1:{self.port}", self.name, **kwargs)

    def close(self):
        self._connection.close()


@pytest.fixture
def queue(amqp_server):
    q = Queue(amqp_server)
    yield q
    q.close()


def test_a_queue_becomes_a_series_and_grows_between_reads(queue):
    queue.publish(["1.5", '{"a": [1, 2]}', "hello", b"caf\xc3\xa9"], [3000, 1000, 2000, 1000])
    series = queue.series()
    assert _pairs(series) == [(1000, {"a": [1, 2]}), (1000, "caf\u00e9"), (2000, "hello"), (3000, 1.5)]
    assert queue.waiting() == 0
    before = int(time.time() * 1000)
    queue.publish(["4.0", "5.0"])
    after = int(time.time() * 1000)
    grown = _pairs(series)
    assert len(grown) == 6 and [v for t, v in grown[-2:]] == [4.0, 5.0]
    assert all(before <= t <= int(time.time() * 1000) for t, _ in grown[-2:]) and after >= before


def test_a_timestamp_function_and_a_reducer_and_a_stream_over_the_series(queue):
    queue.publish([json.dumps({"at": t, "v": v}) for t, v in [(3, 3.0), (1, 1.0), (2, 2.0)]])
    series = queue.series(to_timestamp_op=lambda m: m["at"]).map(lambda m: m["v"])
    assert _pairs(series) == [(1, 1.0), (2, 2.0), (3, 3.0)]
    assert series.reduce(reducers.sum()) == 6.0
    stream, drained = Rivolet(get_or_create(), series._j_ts.toStream()), []
    while True:
        try:
            drained += _pairs(stream.poll())
        except EndOfStream:
            break
    assert drained == [(1, 1.0), (2, 2.0), (3, 3.0)]


def test_a_read_stopped_part_way_loses_nothing_and_a_bounded_cache_keeps_the_last(queue):
    queue.publish([str(i) for i in range(10)])
    calls = []

    def tick(value):
        calls.append(value)
        if len(calls) == 4:
            raise KeyboardInterrupt  # as Ctrl-C during the read
        return value

    series = queue.series(to_timestamp_op=tick)
    with pytest.raises(KeyboardInterrupt):
        len(series)
    assert _pairs(series) == [(i, i) for i in range(10)]
    bounded = queue.series(cache_size=3, to_timestamp_op=lambda v: v)
    queue.publish([str(i) for i in range(10, 20)])
    assert _pairs(bounded) == [(17, 17), (18, 18), (19, 19)]


def test_bad_payloads_unknown_queues_and_refused_logins_are_named(queue, monkeypatch):
    queue.publish([b"1", b"\xff", b"2"], [1, 2, 3])
    series = queue.series()
    with pytest.raises(EngineError, match="delivery tag 2 is not UTF-8"):
        series.collect()
    assert _pairs(series) == [(1, 1), (3, 2)]
    with pytest.raises(EngineError, match="unknown queue") as e:
        Kronvale.Factory(get_or_create()).quevo(f"127.0.0.1:{queue.port}", "nowhere")
    assert e.value.kind == "IO"
    monkeypatch.setenv("TESSAN_AMQP_PASSWORD", "wrong-secret")
    with pytest.raises(EngineError, match="login") as e:
        queue.series()
    assert "wrong-secret" not in str(e.value)

"""Series read from Kafka topics (a cluster inside the process) through the series factory."""

import json
import time

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError
from tessan_ts_libs.deps.chronel.functions import reducers
from tests._ports import free_ports


def _pairs(series):
    return [(o.time_tick, o.value) for o in series.collect()]


def _broker(cluster):
    host, port = cluster.bootstrap.rsplit(":", 1)
    return host, int(port)


def _kafka(cluster, topic, **kwargs):
    host, port = _broker(cluster)
    return Kronvale.Factory(get_or_create()).kafka(topic, host, port, **kwargs)


def _drained(series):
    tsc = get_or_create()
    stream, out = Rivolet(tsc, series._j_ts.toStream()), []
    while True:
        try:
            out += _pairs(stream.poll())
        except EndOfStream:
            return out


def test_a_topic_becomes_a_series_in_tick_order(kafka_cluster):
    kafka_cluster.create_topic("t", 2)
    kafka_cluster.produce("t", ["1.5", '{"a": [1, 2]}', "hello"], [3000, 1000, 2000], partition=0)
    kafka_cluster.produce("t", [b"42", "caf\u00e9"], [1500, 4000], partition=1)
    assert _pairs(_kafka(kafka_cluster, "t")) == [
        (1000, {"a": [1, 2]}),
        (1500, 42),
        (2000, "hello"),
        (3000, 1.5),
        (4000, "caf\u00e9"),
    ]


def test_without_a_message_timestamp_the_producer_clock_gives_the_tick(kafka_cluster):
    kafka_cluster.create_topic("t")
    before = int(time.time() * 1000)
    kafka_cluster.produce("t", ["1"])
    after = int(time.time() * 1000)
    [(tick, value)] = _pairs(_kafka(kafka_cluster, "t"))
    assert before <= tick <= after and value == 1


def test_a_timestamp_function_gives_the_ticks(kafka_cluster):
    kafka_cluster.create_topic("t")
    kafka_cluster.produce("t", [json.dumps({"at": t, "v": v}) for t, v in [(30, "c"), (10, "a"), (20, "b")]])
    series = _kafka(kafka_cluster, "t", to_timestamp_op=lambda m: m["at"])
    assert [(t, v["v"]) for t, v in _pairs(series)] == [(10, "a"), (20, "b"), (30, "c")]
    assert series.trs is None
    with pytest.raises(EngineError, match="not an integer"):
        _kafka(kafka_cluster, "t", to_timestamp_op=lambda m: m["at"] / 7).collect()


def test_the_series_grows_as_messages_arrive_and_feeds_reducers_and_streams(kafka_cluster):
    kafka_cluster.create_topic("t")
    kafka_cluster.produce("t", ["1.0", "2.0", "3.0"], [1, 2, 3])
    series, bounded = _kafka(kafka_cluster, "t"), _kafka(kafka_cluster, "t", cache_size=2)
    assert len(series) == 3 and series.reduce(reducers.sum()) == 6.0
    kafka_cluster.produce("t", ["4.0", "5.0"], [5, 4])
    assert len(series) == 5
    assert series.reduce(reducers.sum()) == 15.0
    assert _drained(series) == [(1, 1.0), (2, 2.0), (3, 3.0), (4, 5.0), (5, 4.0)]
    assert _pairs(bounded) == [(4, 5.0), (5, 4.0)]


def test_a_failed_read_loses_nothing(kafka_cluster):
    kafka_cluster.create_topic("t")
    kafka_cluster.produce("t", [str(i) for i in range(10)])
    calls = []

    def tick(value):
        calls.append(value)
        if len(calls) == 4:
            raise KeyboardInterrupt
        return value

    series = _kafka(kafka_cluster, "t", to_timestamp_op=tick)
    with pytest.raises(KeyboardInterrupt):
        len(series)
    assert _pairs(series) == [(i, i) for i in range(10)]


def test_a_payload_that_is_not_utf8_is_named_and_left_out(kafka_cluster):
    kafka_cluster.create_topic("t")
    kafka_cluster.produce("t", [b"1", b"\xff\xfe", b"2"], [1, 2, 3])
    series = _kafka(kafka_cluster, "t")
    with pytest.raises(EngineError, match="offset 1 of partition 0 is not UTF-8"):
        series.collect()
    assert _pairs(series) == [(1, 1), (3, 2)]


def test_unknown_topics_and_absent_brokers_are_io_errors(kafka_cluster):
    kafka_cluster.make_unknown("nowhere")
    with pytest.raises(EngineError, match="unknown topic") as e:
        _kafka(kafka_cluster, "nowhere")
    assert e.value.kind == "IO" and "nowhere" in str(e.value)
    (port,) = free_ports(1)
    with pytest.raises(EngineError, match=f"127.0.0.1:{port}") as e:
        Kronvale.Factory(get_or_create()).kafka("t", "127.0.0.1", port)
    assert e.value.kind == "IO"

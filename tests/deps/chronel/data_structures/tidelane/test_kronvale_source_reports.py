"""What a series fed from a message source (a Kafka topic, an AMQP queue) reports of the
messages its timestamp function cannot place: each is left out and named once, at the end of
the read that met it or, when Ctrl-C ended that read, of the next one; the reads after go on."""

import re

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError
from tests.deps.chronel.data_structures.tidelane.test_kronvale_quevo import Queue

pytestmark = pytest.mark.filterwarnings("ignore:BlockingConnection is deprecated:DeprecationWarning")


class _Topic:
    """A topic of one partition on a Kafka cluster inside the process."""

    def __init__(self, cluster):
        self._cluster = cluster
        cluster.create_topic("t")

    def publish(self, payloads):
        self._cluster.produce("t", payloads)

    def series(self, **kwargs):
        host, port = self._cluster.bootstrap.rsplit(":", 1)
        return Kronvale.Factory(get_or_create()).kafka("t", host, int(port), **kwargs)

    @staticmethod
    def named(i):
        """How a report names the i-th message published (from 0)."""
        return f"at offset {i} of partition 0"

    def close(self):
        pass


class _Queue(Queue):
    @staticmethod
    def named(i):
        return f"with delivery tag {i + 1}"


@pytest.fixture(params=["kafka", "quevo"])
def source(request):
    if request.param == "kafka":
        s = _Topic(request.getfixturevalue("kafka_cluster"))
    else:
        s = _Queue(request.getfixturevalue("amqp_server"))
    yield s
    s.close()


def _ticks(series):
    return [o.time_tick for o in series.collect()]


class _NoTick(Exception):
    pass


class _Unprintable(int):
    def __str__(self):
        raise RuntimeError("no text")

    __repr__ = __str__


def _raises(error):
    def answer():
        raise error

    return answer


# How the timestamp function fails for one message → what the report says of that message.
_BAD_ANSWERS = {
    "ValueError": (_raises(ValueError("no tick in 3")), "failed for the message {} (ValueError: no tick in 3)"),
    "own exception": (_raises(_NoTick()), "failed for the message {} (_NoTick)"),
    "20 MB ValueError": (
        _raises(ValueError("é" * 10_000_000)),
        "failed for the message {} (ValueError: " + "é" * 40 + "...)",
    ),
    "text not UTF-8": (
        _raises(ValueError("x\ud800")),
        r"failed for the message {} (ValueError: ValueError('x\ud800'))",
    ),
    "2**63": (lambda: 2**63, "gave 9223372036854775808 for the message {}, not a 64-bit integer"),
    "-2**63-1": (lambda: -(2**63) - 1, "gave -9223372036854775809 for the message {}, not a 64-bit integer"),
    "10**30": (lambda: 10**30, f"gave {10**30} for the message {{}}, not a 64-bit integer"),
    "2**4000": (lambda: 2**4000, "gave an int of 4001 bits for the message {}, not a 64-bit integer"),
    "int without text": (
        lambda: _Unprintable(2**70),
        "gave a _Unprintable that has no text for the message {}, not a 64-bit integer",
    ),
}


@pytest.mark.parametrize("bad", sorted(_BAD_ANSWERS))
def test_a_message_the_timestamp_function_fails_on_is_named_once_and_the_reads_go_on(source, bad):
    answer, says = _BAD_ANSWERS[bad]
    source.publish([str(i) for i in range(10)])
    series = source.series(to_timestamp_op=lambda v: answer() if v == 3 else v)
    with pytest.raises(EngineError) as e:
        len(series)
    assert e.value.kind == "IllegalArgument"
    assert says.format(source.named(3)) + "; it is left out" in str(e.value)
    assert not re.search(r"as are \d+ other", str(e.value))
    source.publish(["10", "11"])
    assert _ticks(series) == [0, 1, 2] + list(range(4, 12))


def test_a_message_left_out_in_a_read_ctrl_c_ends_is_named_by_the_next_read(source):
    source.publish([str(i) for i in range(10)])
    interrupted = []

    def tick(value):
        if value == 2:
            return None  # a bad answer: message 2 is left out
        if value == 6 and not interrupted:
            interrupted.append(value)
            raise KeyboardInterrupt  # as Ctrl-C during the read
        return value

    series = source.series(to_timestamp_op=tick)
    with pytest.raises(KeyboardInterrupt):
        len(series)
    with pytest.raises(EngineError) as e:
        len(series)
    assert f"gave null for the message {source.named(2)}, not an integer; it is left out" in str(e.value)
    assert not re.search(r"as are \d+ other", str(e.value))
    assert _ticks(series) == [0, 1] + list(range(3, 10))


@pytest.mark.parametrize("stop", [KeyboardInterrupt, SystemExit, MemoryError])
def test_an_error_that_stops_the_read_leaves_its_message_to_the_next_read(source, stop):
    source.publish([str(i) for i in range(10)])
    raised = []

    def tick(value):
        if value == 3 and not raised:
            raised.append(value)
            raise stop
        return value

    series = source.series(to_timestamp_op=tick)
    with pytest.raises(stop):
        len(series)
    assert _ticks(series) == list(range(10))

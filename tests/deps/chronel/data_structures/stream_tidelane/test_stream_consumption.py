"""Consuming a stream of one series: poll, peek, iteration to the end, sinks and run, the
per-observation view, errors of callbacks and sources, the queue reader and re-timing."""

import datetime
import queue

import pytest

from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.Brindora import Brindora
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane import queue as stream_on_queue
from tessan_ts_libs.deps.chronel.exceptions import EndOfStream, EngineError


def _obs(t, v):
    return Observation(get_or_create(), t, v)


def _pairs(series):
    return [(o.time_tick, o.value) for o in series.collect()]


def test_iteration_ends_cleanly_at_the_end_of_the_source(stream_of):
    stream = stream_of([(t, t * 1.5) for t in range(5)], per_poll=2)
    batches = [_pairs(b) for b in stream]
    assert [p for b in batches for p in b] == [(t, t * 1.5) for t in range(5)]
    with pytest.raises(EndOfStream):
        stream.poll(1)
    with pytest.raises(StopIteration):
        next(stream)


def test_peek_leaves_what_it_shows_and_poll_takes_it():
    q = queue.Queue()
    stream = stream_on_queue(q)
    assert stream.peek() is None
    q.put(_obs(1, "a"))
    q.put(_obs(2, "b"))
    assert _pairs(stream.peek()) == [(1, "a"), (2, "b")]
    assert _pairs(stream.peek()) == [(1, "a"), (2, "b")]
    assert _pairs(stream.poll(1)) == [(1, "a"), (2, "b")]
    assert stream.peek() is None


def test_poll_hands_on_the_time_reference_and_peek_does_not():
    q = queue.Queue()
    stream = stream_on_queue(q, granularity=datetime.timedelta(seconds=1))
    q.put(_obs(1, 1.0))
    assert stream.peek().trs is None
    assert stream.poll(1).trs is stream._trs


def test_a_sink_sees_every_batch_and_run_drives_it(stream_of):
    seen = []

    class Sink:
        def dump(self, observations):
            seen.append([(o.time_tick, o.value) for o in observations])

    stream = stream_of([(t, t) for t in range(7)], per_poll=3).map(lambda v: v + 1).add_sink(Sink())
    assert stream._trs is None
    assert stream.run() is None
    assert seen == [[(0, 1), (1, 2), (2, 3)], [(3, 4), (4, 5), (5, 6)], [(6, 7)]]


def test_the_observation_stream_gives_one_observation_at_a_time(stream_of):
    observations = stream_of([(0, "x"), (4, "y"), (9, "z")], per_poll=3).to_observation_stream()
    assert observations.peek() == _obs(0, "x")
    assert observations.poll(1) == _obs(0, "x")
    assert [(o.time_tick, o.value) for o in observations] == [(4, "y"), (9, "z")]


class Boom(Exception):
    pass


def _boom_at_two(f):
    def checked(v):
        if v == 2:
            raise Boom("two")
        return f(v)

    return checked


# Integers go one by one; a block of floats goes to the callable in one call.
@pytest.mark.parametrize("number", [int, float])
@pytest.mark.parametrize(
    "stage, expected",
    [
        (lambda s: s.map(_boom_at_two(lambda v: v * 10)), [(0, 0), (1, 10), (3, 30), (4, 40)]),
        (lambda s: s.filter(_boom_at_two(lambda v: v != 3)), [(0, 0), (1, 1), (4, 4)]),
    ],
    ids=["map", "filter"],
)
def test_a_callback_error_reaches_the_caller_and_drops_only_its_observation(stream_of, number, stage, expected):
    stream = stage(stream_of([(t, number(t)) for t in range(5)], per_poll=5))
    with pytest.raises(Boom, match="two"):
        stream.poll(1)
    got = [p for b in stream for p in _pairs(b)]
    assert got == expected
    assert {type(v) for _, v in got} == {number}


def test_a_map_over_floats_may_answer_other_values_part_way(stream_of):
    stream = stream_of([(t, float(t)) for t in range(6)], per_poll=6)
    stream = stream.map(lambda v: {2.0: "two", 4.0: 4}.get(v, v * 10)).filter(lambda v: v != 50.0)
    got = [p for b in stream for p in _pairs(b)]
    assert got == [(0, 0.0), (1, 10.0), (2, "two"), (3, 30.0), (4, 4)]
    assert [type(v) for _, v in got] == [float, float, str, float, int]


def test_an_out_of_order_observation_is_dropped_and_reported_and_the_stream_goes_on():
    q = queue.Queue()
    stream = stream_on_queue(q)
    for t in (1, 5, 3, 6):
        q.put(_obs(t, float(t)))
    with pytest.raises(EngineError, match="tick 3 came after tick 5"):
        stream.poll(1)
    assert _pairs(stream.poll(1)) == [(1, 1.0), (5, 5.0), (6, 6.0)]


def test_a_malformed_queue_item_is_reported_once_and_dropped_and_the_others_are_delivered():
    q = queue.Queue()
    stream = stream_on_queue(q)
    for item in (_obs(1, 1.0), "not an observation", _obs(2, 2.0), _obs(3, 3.0)):
        q.put(item)
    assert _pairs(stream.poll(1)) == [(1, 1.0)]
    with pytest.raises(ValueError, match="'not an observation'"):
        stream.poll(1)
    q.put(_obs(4, 4.0))
    assert _pairs(stream.poll(1)) == [(2, 2.0), (3, 3.0), (4, 4.0)]
    assert q.qsize() == 0
    message = object()
    assert Brindora(q).parse(message) is message


_DAYS_FROM_999 = (datetime.datetime(1970, 1, 1) - datetime.datetime(999, 1, 1)).days


@pytest.mark.parametrize(
    "granularity, start, ticks_in, ticks_out",
    [
        (
            datetime.timedelta(seconds=1),
            datetime.datetime(1970, 1, 1, 0, 0, 10),
            [0, 1999, 2000, 25000],
            [-10, -9, -8, 15],
        ),
        (datetime.timedelta(microseconds=1500), datetime.datetime(1970, 1, 1), [0, 7], [0, 7]),
        (
            datetime.timedelta(minutes=1),
            datetime.datetime(1970, 1, 1, 5, 30, tzinfo=datetime.timezone(datetime.timedelta(hours=5, minutes=30))),
            [60000, 119999],
            [1, 1],
        ),
        (
            datetime.timedelta(days=1),
            datetime.datetime(999, 1, 1),
            [0, 86_400_000],
            [_DAYS_FROM_999, _DAYS_FROM_999 + 1],
        ),
    ],
)
def test_with_trs_maps_each_tick_through_both_time_references(granularity, start, ticks_in, ticks_out):
    q = queue.Queue()
    source = stream_on_queue(q, granularity=datetime.timedelta(milliseconds=1))
    retimed = source.with_trs(granularity, start)
    assert retimed._trs.granularity is granularity and source._trs is not retimed._trs
    for t in ticks_in:
        q.put(_obs(t, t))
    assert [t for t, _ in _pairs(retimed.poll(1))] == ticks_out


def test_with_trs_refuses_a_granularity_below_a_millisecond_and_a_stream_without_one():
    q = queue.Queue()
    with pytest.raises(EngineError, match="IllegalArgument"):
        stream_on_queue(q, granularity=datetime.timedelta(seconds=1)).with_trs(datetime.timedelta(microseconds=999))
    with pytest.raises(EngineError, match="IllegalState"):
        stream_on_queue(q).with_trs()

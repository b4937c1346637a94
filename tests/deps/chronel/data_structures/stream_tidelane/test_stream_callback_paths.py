"""The gateway calls plain-valued callbacks past their adapters, and the queue readers drain a
standard queue in one go: each must give what the adapter's own call and `get` one item at a
time give, errors included."""

import queue

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.io.Brindora import Brindora
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fluvenna import Fluvenna
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.Rivolet import Rivolet


def _through_adapter(adapter_class):
    """The adapter class with the gateway's direct path turned off."""
    return type(adapter_class.__name__, (adapter_class,), {"__engine_direct__": False})


def _outcome(run):
    try:
        return "ok", run()
    except Exception as e:  # the error itself is what is compared
        return type(e).__name__, str(e)


_MADE = []


def _made(v):
    _MADE.append(Observation(get_or_create(), 7, v))
    return _MADE[-1]


def _values(stream, drained):
    # An observation answer must reach the engine in its engine form, not as the object itself.
    return [
        (t, (v.time_tick, any(v is m for m in _MADE)) if isinstance(v, Observation) else v) for t, v in drained(stream)
    ]


@pytest.mark.parametrize(
    "f",
    [
        lambda v: v * 2.0,
        lambda v: None,
        lambda v: "x",
        lambda v: v > 3,
        lambda v: np.float32(v),
        _made,
        lambda v: 1 / (v - 4),
    ],
    ids=["float", "none", "text", "bool", "numpy", "observation", "raises"],
)
def test_a_map_answers_as_its_adapter_does(f, stream_of, drained):
    pairs = [(t, float(t)) for t in range(8)]
    tsc = get_or_create()

    def mapped(adapter_class):
        s = stream_of(pairs, 3)
        return Rivolet(tsc, s._j_stream_time_series.map(adapter_class(tsc, f)))

    direct = _outcome(lambda: _values(mapped(utils.UnaryMapFunction), drained))
    assert direct == _outcome(lambda: _values(mapped(_through_adapter(utils.UnaryMapFunction)), drained))


@pytest.mark.parametrize("f", [lambda v: v % 2, lambda v: [], lambda v: 1 / (v - 4)], ids=["number", "list", "raises"])
def test_a_filter_keeps_what_its_adapter_keeps(f, stream_of, drained):
    pairs = [(t, float(t)) for t in range(8)]
    tsc = get_or_create()

    def filtered(adapter_class):
        s = stream_of(pairs, 3)
        return Rivolet(tsc, s._j_stream_time_series.filter(adapter_class(tsc, f)))

    direct = _outcome(lambda: drained(filtered(utils.FilterFunction)))
    assert direct == _outcome(lambda: drained(filtered(_through_adapter(utils.FilterFunction))))


def test_callables_that_keep_their_arguments_keep_each_value(stream_of, drained):
    # Some arguments are kept, some dropped: a kept one must never change afterwards.
    pairs = [(t, float(t)) for t in range(10)]
    tsc = get_or_create()
    seen_by_map, seen_by_filter = [], []

    def mapped(v):
        if v % 3:
            seen_by_map.append(v)
        return v

    def kept(v):
        if v % 2:
            seen_by_filter.append(v)
        return True

    s = stream_of(pairs, 4)
    stream = Rivolet(
        tsc, s._j_stream_time_series.map(utils.UnaryMapFunction(tsc, mapped)).filter(utils.FilterFunction(tsc, kept))
    )
    assert drained(stream) == pairs
    assert seen_by_map == [v for _, v in pairs if v % 3]
    assert seen_by_filter == [v for _, v in pairs if v % 2]


@pytest.mark.parametrize(
    "parse",
    [
        lambda k, t, v, tsc: (k, Observation(tsc, int(t), float(v))),
        lambda k, t, v, tsc: [k, Observation(tsc, int(t), float(v))],
        lambda k, t, v, tsc: None if t == "2" else (int(t) % 2, Observation(tsc, int(t), v)),
        lambda k, t, v, tsc: (k, Observation(tsc, int(t), [v])),
        lambda k, t, v, tsc: (k, Observation(tsc, np.int64(t), float(v))),
        lambda k, t, v, tsc: (True, Observation(tsc, int(t), float(v))),
        lambda k, t, v, tsc: (1.0 if t == "3" else 1, Observation(tsc, int(t), float(v))),
        lambda k, t, v, tsc: int(t),
        lambda k, t, v, tsc: (k, (int(t), float(v))),
    ],
    ids=[
        "tuple",
        "list",
        "int-keys-and-skips",
        "list-value",
        "numpy-tick",
        "bool-key",
        "int-then-float-key",
        "not-a-pair",
        "not-an-observation",
    ],
)
def test_a_line_parser_answers_as_its_adapter_does(parse, tmp_path):
    path = tmp_path / "lines.txt"
    path.write_text("a,1,1.5\nb,2,2.5\na,3,3.5\n")
    tsc = get_or_create()

    def read(adapter_class):
        engine = tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna
        stream = Fluvenna(
            tsc, engine.textFile(str(path), adapter_class(tsc, lambda line: parse(*line.split(","), tsc)))
        )
        got = {}
        for batch in stream:
            for key in batch.keys():
                got.setdefault(key, []).extend((o.time_tick, o.value) for o in batch[key].collect())
        return got

    direct = _outcome(lambda: read(utils.UnaryMapFunctionTupleResultingInOptional))
    assert direct == _outcome(lambda: read(_through_adapter(utils.UnaryMapFunctionTupleResultingInOptional)))


def test_runs_of_one_key_object_read_as_the_adapter_reads_them(tmp_path):
    # One-character texts are shared objects in Python, so each run repeats one key object.
    path = tmp_path / "lines.txt"
    path.write_bytes(
        "a,1,1\na,2,skip\na,3,list\r\na,4,4\nb,5,5\na,6,6\n\u00e9,7,7\n"
        "\u00e9,8,\u00bd\n\u00e9,9,int\n\u00e9,10,10".encode()
    )
    tsc = get_or_create()

    def parse(line):
        k, t, v = line.split(",")
        if v == "skip":
            return None
        value = {"list": [float(t)], "\u00bd": 0.5, "int": int(t)}.get(v) or float(v)
        return k, Observation(tsc, int(t), value)

    def read(adapter_class):
        engine = tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna
        got = {}
        for batch in Fluvenna(tsc, engine.textFile(str(path), adapter_class(tsc, parse))):
            for key in batch.keys():
                got.setdefault(key, []).extend((o.time_tick, o.value) for o in batch[key].collect())
        return got

    direct = read(utils.UnaryMapFunctionTupleResultingInOptional)
    assert direct == read(_through_adapter(utils.UnaryMapFunctionTupleResultingInOptional))
    assert direct == {
        "a": [(1, 1.0), (3, [3.0]), (4, 4.0), (6, 6.0)],
        "b": [(5, 5.0)],
        "\u00e9": [(7, 7.0), (8, 0.5), (9, 9), (10, 10.0)],
    }
    assert [type(v) for _, v in direct["\u00e9"]] == [float, float, int, float]


def test_a_text_file_stream_reads_the_parsed_observations(tmp_path):
    path = tmp_path / "lines.txt"
    path.write_text("".join(f"k,{t},{t / 2}\n" for t in range(10)))
    tsc = get_or_create()
    stream = Factory(tsc).text_file(
        str(path),
        lambda line: (line.split(",")[0], Observation(tsc, int(line.split(",")[1]), float(line.split(",")[2]))),
    )
    got = [(o.time_tick, o.value) for batch in stream for o in batch["k"].collect()]
    assert got == [(t, t / 2) for t in range(10)]


class _CountingGet(queue.Queue):
    def get(self, block=True, timeout=None):
        self.gets = getattr(self, "gets", 0) + 1
        return super().get(block, timeout)


@pytest.mark.parametrize("make", [queue.Queue, queue.LifoQueue, _CountingGet], ids=["fifo", "lifo", "own-get"])
def test_the_queue_reader_takes_items_in_the_queue_s_own_order(make):
    tsc = get_or_create()
    q, reference = make(), make()
    for t in [5, 1, 4, 2, 3]:
        q.put_nowait(Observation(tsc, t, float(t)))
        reference.put_nowait(Observation(tsc, t, float(t)))
    expected = [reference.get(block=False).time_tick for _ in range(5)]
    got = [o.getTimeTick() for o in Brindora(q).poll()]
    assert got == expected and q.qsize() == 0
    if make is _CountingGet:
        assert q.gets == 5


def test_a_queue_that_runs_short_keeps_what_was_taken_for_the_next_poll():
    tsc = get_or_create()

    class Short(queue.Queue):
        def qsize(self):
            return super().qsize() + 2

    q = Short()
    for t in range(3):
        q.put_nowait(Observation(tsc, t, float(t)))
    reader = Brindora(q)
    with pytest.raises(queue.Empty):
        reader.poll()
    q.put_nowait(Observation(tsc, 3, 3.0))
    with pytest.raises(queue.Empty):
        reader.poll()
    assert [o.time_tick for o in reader._taken] == [0, 1, 2, 3]


def test_queue_items_keep_their_engine_form():
    tsc = get_or_create()
    items = [Observation(tsc, 1, 1.0), Observation(tsc, 2, [1, 2]), Observation(tsc, 3, "x")]
    made = items[0]._j_observation
    q = queue.Queue()
    for item in items:
        q.put_nowait(item)
    got = Brindora(q).poll()
    assert got[0] is made
    assert [o.getTimeTick() for o in got] == [1, 2, 3]
    assert [o is item._j_observation for o, item in zip(got, items)] == [True] * 3

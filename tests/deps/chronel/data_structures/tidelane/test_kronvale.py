"""The series factory through the real engine: collections, readers, lists, data frames and
the message sources' arguments (their reading: test_kronvale_kafka, test_kronvale_quevo)."""

import datetime
import sys

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel import others
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations import Tollabrin
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError


@pytest.fixture
def factory():
    return Kronvale.Factory(get_or_create())


def _pairs(series):
    return [(o.time_tick, o.value) for o in series.collect()]


def test_from_observations_copies_the_collection_and_attaches_the_trs(factory):
    c = Tollabrin.Factory(get_or_create()).of(others.observation(5, "a"), others.observation(2, "b"))
    assert _pairs(factory.from_observations(c)) == [(2, "b"), (5, "a")]
    assert factory.from_observations(c).trs is None
    series = factory.from_observations(c, granularity=datetime.timedelta(0, 5))
    assert series.trs.start_time == datetime.datetime(1970, 1, 1)
    assert _pairs(series) == [(2, "b"), (5, "a")]  # the TRS does not move the ticks
    assert len(factory.from_observations(Tollabrin.Factory(get_or_create()).empty())) == 0
    with pytest.raises(AttributeError):
        factory.from_observations(None)


def test_a_reader_is_read_once_at_first_use():
    calls = []

    class Reader:
        def read(self):
            calls.append(1)
            return [others.observation(3, 1.0), others.observation(1, 2.0), others.observation(3, 0.5)]

    series = Kronvale.Factory(get_or_create()).reader(Reader())
    assert calls == []
    assert _pairs(series) == [(1, 2.0), (3, 1.0), (3, 0.5)]
    assert len(series) == 3 and calls == [1]


def test_a_reader_that_fails_or_gives_no_observations_fails_the_use(factory):
    class Broken:
        def read(self):
            raise KeyError("boom")

    with pytest.raises(KeyError, match="boom"):
        factory.reader(Broken()).cache()

    class NotObservations:
        def read(self):
            return [1, 2]

    with pytest.raises(EngineError, match="element 0"):
        factory.reader(NotObservations()).cache()


@pytest.mark.parametrize("answer, shown", [(None, "None"), (5, "5"), (2.5, "2.5")])
def test_a_reader_answering_no_iterable_is_named_with_its_answer(factory, answer, shown):
    class Stingy:
        def read(self):
            return answer

        def __repr__(self):
            return "the stingy reader"

    with pytest.raises(EngineError) as raised:
        factory.reader(Stingy()).cache()
    assert str(raised.value) == (
        "IllegalArgument: TimeSeries.reader: read() of JavaTimeSeriesReader(the stingy reader) "
        f"returned {shown}, not an iterable of observations"
    )


@pytest.mark.parametrize(
    "values", [[3.0, 1.0, 2.0], (3.0, 1.0, 2.0), (v for v in [3.0, 1.0, 2.0]), np.array([3.0, 1.0, 2.0])]
)
def test_list_ticks_are_positions(factory, values):
    assert _pairs(factory.list(values)) == [(0, 3.0), (1, 1.0), (2, 2.0)]


def test_list_with_a_tick_function_and_a_trs(factory):
    series = factory.list([30, 10, 20, 10], ts_func=lambda v: v // 10, start_time=datetime.datetime(2020, 1, 1))
    assert _pairs(series) == [(1, 10), (1, 10), (2, 20), (3, 30)]
    assert series.trs.granularity == datetime.timedelta(milliseconds=1)
    with pytest.raises(EngineError, match="not an integer"):
        factory.list([1.0], ts_func=lambda v: v / 2)
    assert len(factory.list([])) == 0


@pytest.mark.parametrize(
    "call, says",
    [
        (lambda f: f.kafka("topic", port=70000), "port 70000"),
        (lambda f: f.kafka("", "127.0.0.1"), "topic is empty"),
        (lambda f: f.quevo("host", "queue", cache_size=0), "cache size 0"),
        (lambda f: f.quevo("host:x", "queue", to_timestamp_op=lambda m: 1), "port 'x'"),
    ],
)
def test_connectors_check_their_arguments_first(factory, call, says):
    with pytest.raises(EngineError, match=says) as e:
        call(factory)
    assert e.value.kind == "IllegalArgument"
    assert Kronvale.Factory.kafka.__defaults__[1:] == (9092, sys.maxsize, None)


@pytest.fixture
def frame():
    return pd.DataFrame(
        {
            "when": pd.to_datetime(["2021-03-01 00:00:00", "2021-03-01 00:00:07.250", "2021-03-01 00:00:03"]),
            "i": np.array([5, -2, 7], dtype="int32"),
            "x": [0.1 + 0.2, np.nan, 1e-300],
            "flag": [True, False, True],
            "s": ["a", None, "c"],
            7: [1.5, 2.5, 3.5],
        }
    )


def test_a_whole_frame_round_trips_against_pandas(factory, frame):
    series = factory.df(frame)
    rows = frame.to_dict(orient="records")
    for (tick, record), (position, row) in zip(_pairs(series), enumerate(rows)):
        assert tick == position
        got = dict(record.items())
        assert got["i"] == row["i"] and got["flag"] == row["flag"] and got["s"] == row["s"]
        assert got["7"] == row[7]
        assert got["when"] == row["when"].value // 10**6
        assert got["x"] == row["x"] if not np.isnan(row["x"]) else np.isnan(got["x"])  # bit for bit
    assert series.trs is None


def test_single_columns_keep_full_precision_and_order_by_the_time_column(factory, frame):
    series = factory.df(frame, ts_column="when", value_column="x")
    expected = frame.sort_values("when", kind="stable")
    ticks, values = series.to_numpy()
    np.testing.assert_array_equal(ticks, expected["when"].astype("int64") // 10**6)
    np.testing.assert_array_equal(values, expected["x"].to_numpy())  # bit for bit


def test_a_datetime_column_under_a_trs_gives_ticks_of_its_granularity(factory, frame):
    start = datetime.datetime(2021, 3, 1)
    series = factory.df(
        frame, "when", ["i", "when", "nope"], granularity=datetime.timedelta(seconds=2), start_time=start
    )
    expected = (frame["when"] - pd.Timestamp(start)) // pd.Timedelta(seconds=2)
    assert [t for t, _ in _pairs(series)] == sorted(expected.tolist())
    assert [list(r.keys()) for _, r in _pairs(series)] == [["i"]] * 3
    aware = factory.df(
        frame,
        "when",
        "i",
        granularity=datetime.timedelta(seconds=1),
        start_time=datetime.datetime(2021, 3, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1))),
    )
    assert [t for t, _ in _pairs(aware)] == [0, 3, 7]


def test_frame_columns_that_do_not_fit(factory, frame):
    with pytest.raises(KeyError):
        factory.df(frame, ts_column="missing")
    with pytest.raises(KeyError):
        factory.df(frame, value_column=("i", "x"))
    with pytest.raises(EngineError, match="time column 's'"):
        factory.df(frame, ts_column="s", value_column="i")
    with pytest.raises(EngineError, match="unsupported dtype 'category'"):
        factory.df(frame.astype({"s": "category"}), value_column="s")
    with pytest.raises(EngineError, match="row 1, column 'x'.*not integral"):
        factory.df(pd.DataFrame({"x": [1.0, 1.5]}), ts_column="x", value_column="x")
    assert len(dict(factory.df(frame, value_column=[]).collect().first().value.items())) == 0
    for column in (frame["i"], frame["x"]):
        with pytest.raises(TypeError, match="df must be a data frame .*got a Series"):
            factory.df(column)


class _Recorder:
    """Stands for the JVM view: any attribute chain, and each call recorded by its name."""

    def __init__(self, calls, name=""):
        self._calls, self._name = calls, name

    def __getattr__(self, name):
        return _Recorder(self._calls, f"{self._name}.{name}" if self._name else name)

    def __call__(self, *args):
        self._calls.append((self._name.rsplit(".", 1)[-1], args))
        return "j_ts"


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda f: f.kafka("t"), ("kafka", ("localhost", 9092, "t", sys.maxsize))),
        (lambda f: f.kafka(cache_size=0, port=1, host="h", topic="t"), ("kafka", ("h", 1, "t", 0))),
        (lambda f: f.quevo("h", "q"), ("quevo", ("h", "q", sys.maxsize))),
    ],
)
def test_message_sources_map_their_arguments_in_engine_order(call, expected):
    calls = []

    class Context:
        _jvm = _Recorder(calls)

    series = call(Kronvale.Factory(Context()))
    assert calls == [expected] and series._j_ts == "j_ts" and series.trs is None


def test_a_timestamp_function_becomes_the_last_engine_argument():
    calls = []

    class Context:
        _jvm = _Recorder(calls)

    Kronvale.Factory(Context()).quevo("h", "q", 5, to_timestamp_op="not callable")
    name, args = calls[0]
    assert args[:3] == ("h", "q", 5) and type(args[3]).__engine_role__ == "unary_map"

"""Call shapes of the series entries of the gateway: each bad argument gets an EngineError
that names the entry and what it received."""

import datetime

import numpy as np
import pytest

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS
from tessan_ts_libs.deps.chronel.exceptions import EngineError

R = _engine.registry()
ROOT = "com.qelmar.dovrane.time_series."
TimeSeries = R[ROOT + "core.timeseries.TimeSeries"]
Connector = R[ROOT + "core.utils.PythonConnector"]
Pair = R[ROOT + "core.utils.Pair"]
Builder = R[ROOT + "core.utils.ObservationCollectionBuilder"]
MultiTimeSeries = R[ROOT + "core.timeseries.MultiTimeSeries"]
Duration = R["java.time.Duration"]


def _epoch():
    pattern = R["java.time.format.DateTimeFormatter"].ofPattern("yyyy-MM-dd")
    return R["java.time.ZonedDateTime"].parse("1970-01-01", pattern)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: TimeSeries.list(), "no overload of TimeSeries.list accepts ()"),
        (lambda: TimeSeries.list([1.0]), "TimeSeries.list values must be a JavaList, got list"),
        (lambda: TimeSeries.list(_engine.java_list([1]), len), "role ts_function"),
        (lambda: TimeSeries.fromObservations(5), "TimeSeries.fromObservations must be an observation"),
        (lambda: TimeSeries.fromObservations(None, 5), "TimeSeries.fromObservations trs must be a TRS"),
        (lambda: TimeSeries.reader(object()), "TimeSeries.reader must be an adapter of role series_reader"),
        (lambda: TimeSeries.list(_engine.java_list([1.0])).fillna(len, None), "TimeSeries.fillna interpolator"),
        (lambda: Connector.readDataFrameJsonString("[]", None, ("a", "float64"), None), "must be a Pair"),
        (lambda: Connector.readDataFrameJsonString(b"[]", None, Pair("a", "float64"), None), "must be a text"),
        (
            lambda: Connector.readDataFrameJsonString("[]", Pair("a", 1), Pair("a", "float64"), None),
            "dtype must be a text",
        ),
        (lambda: Connector.readDataFrameColumns(None, None, Pair("a", "float64"), None, []), "columns must be a dict"),
        (
            lambda: Connector.readDataFrameColumns(None, None, Pair("a", "float64"), None, {"a": np.zeros((2, 2))}),
            "column 'a' must be a one-dimensional float64 or int64 array",
        ),
        (
            lambda: Connector.readDataFrameColumns(None, None, Pair("a", "float64"), None, {}),
            "no text holds column 'a'",
        ),
        (
            lambda: Connector.readDataFrameColumns("[{}]", None, Pair("a", "float64"), None, {"a": np.zeros(2)}),
            "column 'a' has 2 cells for 1 rows",
        ),
        (lambda: Builder().add(1), "expected an Observation, got int"),
        (lambda: Builder().add(2**70, 1.0), "outside the 64-bit integer range"),
        (lambda: MultiTimeSeries.fromMap(_engine.java_map({"k": 1})), "value of key k is a long"),
        (lambda: R[ROOT + "core.utils.TRS"].of(Duration.ofMillis(-1), _epoch()), "granularity -1 ms"),
        (lambda: R[ROOT + "core.utils.TRS"].of(Duration.ofMillis(1), None), "no overload of TRS.of"),
        (lambda: R["java.time.format.DateTimeFormatter"].ofPattern("hh"), "unknown letter 'h' at 0"),
    ],
)
def test_bad_arguments_are_refused_clearly(call, message):
    with pytest.raises(EngineError) as raised:
        call()
    assert message in str(raised.value)


def test_null_in_and_out():
    empty = TimeSeries.fromObservations(None)
    assert empty.size() == 0 and empty.getTRS() is None
    collection = empty.collect()
    assert collection.first() is None and collection.getTRS() is None
    assert R[ROOT + "core.timeseries.MultiTimeSeries"].fromMap(_engine.java_map({})).get("x") is None
    with pytest.raises(EngineError, match="NoSuchElement"):
        collection.iterator().next()


def _formatter(pattern):
    return R["java.time.format.DateTimeFormatter"].ofPattern(pattern)


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: R["java.time.ZonedDateTime"].parse(
                "2021-03-01T00:00:00.000000+19:00", _formatter("yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]")
            ),
            "the offset +19:00 is beyond +-18:00",
        ),
        (lambda: R["java.time.ZonedDateTime"].parse("2021年03x", _formatter("yyyy年MM月")), "expected '月'"),
        (lambda: _formatter("[" * 100_000 + "]" * 100_000), "optional sections nest deeper than the limit of 1000"),
    ],
)
def test_date_times_that_do_not_fit_are_refused_clearly(call, message):
    with pytest.raises(EngineError) as raised:
        call()
    assert message in str(raised.value)


def test_a_literal_outside_ascii_matches_itself():
    parse = R["java.time.ZonedDateTime"].parse
    quoted, bare = _formatter("yyyy'年'MM'月'dd"), _formatter("yyyy年MM月dd")
    expected = datetime.datetime(2021, 3, 1, tzinfo=datetime.timezone.utc).timestamp() * 10**6
    assert parse("2021年03月01", bare).getEpochMicros() == parse("2021年03月01", quoted).getEpochMicros() == expected


@pytest.mark.parametrize(
    "start",
    [
        datetime.datetime(999, 3, 1, 12, 30),
        datetime.datetime(1, 1, 1),
        datetime.datetime(45, 7, 4, tzinfo=datetime.timezone(datetime.timedelta(hours=-5))),
    ],
)
def test_a_time_reference_may_start_before_the_year_1000(start):
    trs = TRS(get_or_create(), datetime.timedelta(seconds=1), start)
    aware = start if start.tzinfo else start.replace(tzinfo=datetime.timezone.utc)
    epoch = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
    assert trs._j_trs.getStartMicros() == (aware - epoch) // datetime.timedelta(microseconds=1)


def test_lists_nest_up_to_the_limit_only():
    nested = _engine.java_list([])
    for _ in range(998):
        nested = _engine.java_list([nested])
    deepest = _engine.java_list([1, nested])  # 1000 levels
    assert _engine.java_map({"k": nested})["k"] == nested
    with pytest.raises(EngineError, match="java_list: lists and records nest deeper than the limit of 1000"):
        _engine.java_list([deepest])
    with pytest.raises(EngineError, match="java_map: lists and records nest deeper than the limit of 1000"):
        _engine.java_map({"k": deepest})


def test_pairs_nest_up_to_the_limit_only():
    nested = Pair(0, 1)
    for _ in range(999):
        nested = Pair(nested, 1)  # 1000 levels
    assert repr(nested).startswith("(" * 1000) and str(nested.toString()).startswith("(" * 1000)
    assert nested == nested and hash(nested) == hash(nested)
    for deeper in (lambda: Pair(nested, 1), lambda: Pair(1, nested), lambda: Pair(_engine.java_list([nested]), 1)):
        with pytest.raises(EngineError, match="nest deeper than the limit of 1000 levels"):
            deeper()

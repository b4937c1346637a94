"""Lists and arrays read in one pass give the very series of the element-by-element route; data
frames reach the engine exactly, numeric and bool columns bit for bit."""

import datetime
import json
import math
import re
import struct

import numpy as np
import pandas as pd
import pytest

from tessan_ts_libs.deps.chronel._engine import java_list
from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
from tessan_ts_libs.deps.chronel.data_structures.tidelane import Kronvale
from tessan_ts_libs.deps.chronel.exceptions import EngineError

TSC = get_or_create()
ENGINE = TSC._jvm.com.qelmar.dovrane.tidelane.core.timeseries.TimeSeries
CONNECTOR = TSC._jvm.com.qelmar.dovrane.tidelane.core.utils.PythonConnector
PAIR = TSC._jvm.com.qelmar.dovrane.tidelane.core.utils.Pair


@pytest.fixture
def factory():
    return Kronvale.Factory(TSC)


def _exact(value):
    """A value with its type and, for floats, its bits: NaN payloads and -0.0 count."""
    if isinstance(value, float):
        return float, struct.pack("<d", value)
    return type(value), value


def _observed(j_ts):
    return [(o.time_tick, _exact(o.value)) for o in Kronvale.TimeSeries(TSC, j_ts).collect()]


def _element_by_element(values):
    return ENGINE.list(java_list([utils.cast_to_j_if_necessary(v, TSC) for v in values]))


def _floats():
    payload_nan = np.array([0x7FF8000000000123], dtype=np.uint64).view(np.float64)
    return np.concatenate([[1.5, np.nan, -0.0, np.inf, -np.inf, 5e-324, 0.1 + 0.2, -7.0], payload_nan])


def _read_only():
    values = np.arange(6.0)
    values.setflags(write=False)
    return values


@pytest.mark.parametrize(
    "values",
    [
        _floats(),
        np.array([2**62, -3, 0], dtype=np.int64),
        np.array([1, -2], dtype=np.int32),
        np.array([7, 255], dtype=np.uint8),
        np.array([0.1, 1e38], dtype=np.float32),
        np.arange(10.0)[::3],  # not contiguous
        np.arange(10)[::-2],
        _read_only(),
        np.array([1.25, -2.5], dtype=">f8"),  # not native order
        np.array([], dtype=np.float64),
        [1.5, float("nan"), -0.0, 2.0],
        [1.5, 2, None, True, "x"],  # plain values of every kind
        (3.0, 1.0),
        [1.0, np.float64(2.0), np.int64(3)],  # numpy scalars: the cast helper's route
        np.array([True, False]),  # bools: element by element
        np.array([[1.0, 2.0], [3.0, 4.0]]),  # rows become lists
    ],
)
def test_one_pass_and_element_by_element_give_the_same_series(factory, values):
    assert _observed(factory.list(values)._j_ts) == _observed(_element_by_element(values))


def test_the_time_reference_is_kept(factory):
    series = factory.list(np.arange(3.0), granularity=datetime.timedelta(seconds=1))
    assert series.trs.granularity == datetime.timedelta(seconds=1)
    assert series._j_ts.getTRS() is not None


@pytest.mark.parametrize("values", [np.array([2**63], dtype=np.uint64), [2**63]])
def test_values_out_of_range_fail_as_before(factory, values):
    with pytest.raises(EngineError) as fast:
        factory.list(values)
    with pytest.raises(EngineError) as general:
        _element_by_element(values)
    assert str(fast.value) == str(general.value)


@pytest.mark.parametrize("values", [np.zeros((2, 2)), np.zeros(2, dtype=np.float32), "text"])
def test_the_engine_refuses_other_buffers(values):
    with pytest.raises(EngineError, match="fromNumbers"):
        ENGINE.fromNumbers(values, None)


DBL_MAX = np.finfo(np.float64).max
INT64 = np.iinfo(np.int64)


def _edge_doubles():
    payload_nan = np.array([0x7FF8000000000123], dtype=np.uint64).view(np.float64)[0]
    return np.array(
        [
            0.1 + 0.2,
            2.5e-15,
            1.2345678901234567e-08,
            5e-324,
            2.2250738585072014e-308 / 3,
            -0.0,
            0.0,
            np.inf,
            -np.inf,
            np.nan,
            payload_nan,
            DBL_MAX,
            -DBL_MAX,
            2.0**53 + 2,
        ]
    )


def _edge_frame():
    doubles = _edge_doubles()
    n = len(doubles)
    return pd.DataFrame(
        {
            "t": np.arange(n)[::-1] * 3,
            "x": doubles,
            "i": np.resize(np.array([2**53 + 1, INT64.min, INT64.max, -1]), n),
            "f": np.resize(np.array([0.1, 1e38, -0.0], dtype=np.float32), n),
            "b": np.resize([True, False], n),
            "s": np.resize(np.array(["a", None, "é"], dtype=object), n),
            7: np.resize(np.array([3, 255], dtype=np.uint8), n),
            "w": pd.array(([0.1 + 0.2, None, 1.5] * n)[:n], dtype="Float64"),
        }
    )


def _cells(frame, label):
    """The engine values a column stands for, each with its type and bits."""
    column = frame[label]
    if str(column.dtype) == "Float64":
        column = column.astype(np.float64)
    if column.dtype.kind in "iu":
        return [(int, int(v)) for v in column]
    if column.dtype.kind == "f":
        return [_exact(float(v)) for v in column]
    if column.dtype.kind == "b":
        return [(bool, bool(v)) for v in column]
    return [_exact(v) for v in column]


@pytest.mark.parametrize("ts_column", [None, "t"])
@pytest.mark.parametrize("value_column", ["x", "i", "f", "b", "s", 7, "w"])
def test_a_single_column_reaches_the_engine_exactly(factory, ts_column, value_column):
    frame = _edge_frame()
    observed = _observed(factory.df(frame, ts_column, value_column)._j_ts)
    ticks = frame["t"].tolist() if ts_column else list(range(len(frame)))
    assert observed == sorted(zip(ticks, _cells(frame, value_column)), key=lambda o: o[0])


@pytest.mark.parametrize("ts_column, value_column", [(None, None), ("t", None), ("t", ["x", "s", 7, "t", "nope"])])
def test_records_reach_the_engine_exactly(factory, ts_column, value_column):
    frame = _edge_frame()
    labels = [
        label for label in frame.columns if label != ts_column and (value_column is None or label in value_column)
    ]
    series = Kronvale.TimeSeries(TSC, factory.df(frame, ts_column, value_column)._j_ts)
    records = {o.time_tick: dict(o.value.items()) for o in series.collect()}
    ticks = frame["t"].tolist() if ts_column else list(range(len(frame)))
    for label in labels:
        got = [_exact(records[tick][str(label)]) for tick in ticks]
        assert got == _cells(frame, label), label
    assert all(list(record) == [str(label) for label in labels] for record in records.values())


def test_float_ticks_and_wide_unsigned_values_are_checked_as_before(factory):
    series = factory.df(pd.DataFrame({"t": [2.0, -1.0], "v": np.array([2**63 - 1, 5], dtype=np.uint64)}), "t", "v")
    assert [(o.time_tick, o.value) for o in series.collect()] == [(-1, 5), (2, 2**63 - 1)]
    with pytest.raises(EngineError, match="row 1, column 't'.*not integral"):
        factory.df(pd.DataFrame({"t": [1.0, 1.5], "v": [1, 2]}), "t", "v")
    with pytest.raises(EngineError, match="row 0, column 'v'.*exceeds the 64-bit range"):
        factory.df(pd.DataFrame({"v": np.array([2**63], dtype=np.uint64)}), value_column="v")


@pytest.mark.parametrize("value_column", ["v", None], ids=["value-column", "records"])
@pytest.mark.parametrize(
    "cell, wide",
    [
        pytest.param(2**64 + 1, 2**64 + 1, id="beyond-unsigned"),
        pytest.param(10**30, 10**30, id="far-beyond"),
        pytest.param(-(2**63) - 1, -(2**63) - 1, id="below-signed"),
        pytest.param([7, 2**64 + 1], 2**64 + 1, id="inside-a-list"),
    ],
)
def test_object_columns_refuse_ints_beyond_64_bits_as_unsigned_columns_do(factory, value_column, cell, wide):
    # Such an int was read as the nearest double, silently.
    frame = pd.DataFrame({"v": [1, cell]}, dtype=object)
    with pytest.raises(EngineError, match=f"row 1, column 'v': the integer {wide} exceeds the 64-bit range"):
        factory.df(frame, value_column=value_column)


@pytest.mark.parametrize("precision", [15, 10, 0])
def test_the_json_reader_accepts_every_finite_double_pandas_writes(precision):
    frame = pd.DataFrame({"x": np.concatenate([_edge_doubles(), np.nextafter(DBL_MAX, 0) * np.array([1, -1])])})
    text = frame.to_json(orient="records", double_precision=precision)

    def written(number):  # what the text says, the largest double where it rounds past it
        value = float(number)
        return value if math.isfinite(value) else math.copysign(DBL_MAX, value)

    expected = [
        written(row["x"]) if row["x"] is not None else math.nan
        for row in json.loads(text, parse_float=lambda t: t, parse_int=lambda t: t)
    ]
    got = [
        o.value
        for o in Kronvale.TimeSeries(
            TSC, CONNECTOR.readDataFrameJsonString(text, None, PAIR("x", "float64"), None)
        ).collect()
    ]
    assert [_exact(v) for v in got] == [_exact(v) for v in expected]


@pytest.mark.parametrize("number", ["1e400", "-1.9e308", "1.7976931348623159e+308"])
def test_the_json_reader_refuses_numbers_beyond_the_doubles(number):
    with pytest.raises(EngineError, match=f"row 1, column 'x': the number {re.escape(number)} is beyond"):
        CONNECTOR.readDataFrameJsonString(f'[{{"x":1}},{{"x":{number}}}]', None, PAIR("x", "float64"), None)


@pytest.mark.parametrize(
    "number", ["-9223372036854775809", "1" + "0" * 5000], ids=["below-signed", "beyond-long-doubles"]
)
def test_the_json_reader_refuses_integers_beyond_64_bits(number):
    with pytest.raises(EngineError, match=f"row 1, column 'x': the integer {number} exceeds the 64-bit range"):
        CONNECTOR.readDataFrameJsonString(f'[{{"x":1}},{{"x":{number}}}]', None, PAIR("x", "object"), None)


def test_a_frame_under_a_trs_keeps_its_ticks(factory):
    frame = pd.DataFrame({"t": [5, 3], "v": [0.5, 1.5]})
    series = factory.df(frame, "t", "v", granularity=datetime.timedelta(seconds=2))
    assert series.trs.granularity == datetime.timedelta(seconds=2)
    assert [(o.time_tick, o.value) for o in series.collect()] == [(3, 1.5), (5, 0.5)]

"""Lists, arrays and numeric frames read in one pass give the very series of the element-by-
element route and of the JSON records route."""
import datetime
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


@pytest.mark.parametrize("values", [
    _floats(),
    np.array([2**62, -3, 0], dtype=np.int64),
    np.array([1, -2], dtype=np.int32),
    np.array([7, 255], dtype=np.uint8),
    np.array([0.1, 1e38], dtype=np.float32),
    np.arange(10.0)[::3],                          # not contiguous
    np.arange(10)[::-2],
    _read_only(),
    np.array([1.25, -2.5], dtype=">f8"),           # not native order
    np.array([], dtype=np.float64),
    [1.5, float("nan"), -0.0, 2.0],
    [1.5, 2, None, True, "x"],                     # plain values of every kind
    (3.0, 1.0),
    [1.0, np.float64(2.0), np.int64(3)],           # numpy scalars: the cast helper's route
    np.array([True, False]),                       # bools: element by element
    np.array([[1.0, 2.0], [3.0, 4.0]]),           # rows become lists
])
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


def _through_json(frame, ts_column, value_column):
    dtypes = {label: str(frame[label].dtype) for label in frame.columns}
    ticks = None if ts_column is None else PAIR(ts_column, dtypes[ts_column])
    return CONNECTOR.readDataFrameJsonString(frame.to_json(orient="records", double_precision=15), ticks,
                                             PAIR(value_column, dtypes[value_column]), None)


def _doubles(n=20_000, seed=3):
    """Doubles of every magnitude the fixed and exponent forms of the JSON writer cover."""
    rng = np.random.default_rng(seed)
    scaled = rng.normal(size=n) * 10.0 ** rng.integers(-25, 25, n)
    rounded = np.concatenate([np.round(rng.uniform(-5000, 5000, n // 17), k) for k in range(17)])
    bits = rng.integers(0, 2**63, n, dtype=np.uint64).view(np.float64)
    bits = bits[np.isfinite(bits) & (np.abs(bits) < 1e300) & (np.abs(bits) > 1e-300)]
    near = np.array([1e16, 1e16 - 2, 1e-15, 9.999999999999999e-16, 0.9999999999999999, 2.9999999999999996,
                     4503599627370497.0, 2.0**53 + 2, 9007.199254740993, 1e15 + 0.3, np.nan, np.inf, -0.0])
    return np.concatenate([scaled, rounded, bits, near, -near])


@pytest.mark.parametrize("frame, ts_column, value_column", [
    (pd.DataFrame({"t": np.arange(len(_doubles()))[::-1] // 3, "v": _doubles()}), "t", "v"),
    (pd.DataFrame({"v": _doubles(), 7: 1}), None, "v"),
    (pd.DataFrame({"t": np.array([3, 1, 3, 2], dtype=np.uint16), 7: np.array([5, -1, 2**40, 0])}), "t", 7),
    (pd.DataFrame({"t": [2, 1], "v": np.array([1.5, 0.1 + 0.2])}), "t", "t"),
])
def test_a_numeric_frame_reads_as_its_json_records(factory, frame, ts_column, value_column):
    columns = Kronvale._frame_columns(frame, ts_column, value_column)
    assert columns is not None
    direct = CONNECTOR.readDataFrameColumns(*columns, None)
    assert direct is not None  # no value needed the text
    assert _observed(direct) == _observed(_through_json(frame, ts_column, value_column))
    assert _observed(factory.df(frame, ts_column, value_column)._j_ts) == _observed(direct)


def test_a_double_whose_text_overflows_goes_as_text_and_fails_as_before(factory):
    frame = pd.DataFrame({"v": [1.0, np.finfo(np.float64).max]})
    assert CONNECTOR.readDataFrameColumns(None, frame["v"].to_numpy(), None) is None
    with pytest.raises(EngineError, match="overflow|number"):
        factory.df(frame, value_column="v")


@pytest.mark.parametrize("frame, ts_column, value_column", [
    (pd.DataFrame({"t": [1.0, 2.0], "v": [1.0, 2.0]}), "t", "v"),            # float ticks
    (pd.DataFrame({"v": [1.0, 2.0]}, dtype="Float64"), None, "v"),           # extension dtype
    (pd.DataFrame({"v": np.array([1.0, 2.0], dtype=np.float32)}), None, "v"),
    (pd.DataFrame({"v": np.array([1, 2], dtype=np.uint64)}), None, "v"),
    (pd.DataFrame({"v": [1.0], "w": [2.0]}), None, ["v"]),                    # records
    (pd.DataFrame({1: [1.0], "1": [2.0]}), None, 1),                          # one JSON key for two
    (pd.DataFrame({("a", "b"): [1.0]}), None, ("a", "b")),
])
def test_other_frames_go_as_json_records(frame, ts_column, value_column):
    assert Kronvale._frame_columns(frame, ts_column, value_column) is None


def test_a_frame_under_a_trs_keeps_its_ticks(factory):
    frame = pd.DataFrame({"t": [5, 3], "v": [0.5, 1.5]})
    series = factory.df(frame, "t", "v", granularity=datetime.timedelta(seconds=2))
    assert series.trs.granularity == datetime.timedelta(seconds=2)
    assert [(o.time_tick, o.value) for o in series.collect()] == [(3, 1.5), (5, 0.5)]

"""The series factory: engine time series from collections, readers, lists, data frames and
message sources."""

import datetime
import sys

import numpy as np

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS
from tessan_ts_libs.deps.chronel.data_structures.time_series.TimeSeries import TimeSeries
from tessan_ts_libs.deps.chronel.java_collections import ListConverter, MapConverter


def _trs(tsc, granularity, start_time):
    """The time reference system asked for, or None when neither value is given."""
    if granularity is None and start_time is None:
        return None
    if granularity is None:
        granularity = datetime.timedelta(milliseconds=1)
    if start_time is None:
        start_time = datetime.datetime(1970, 1, 1, 0, 0, 0, 0)
    return TRS(tsc, granularity, start_time)


def _positional_series(tsc, values, trs):
    """The engine series of ``values`` at ticks 0..n-1 read in one pass, for numeric arrays and
    for lists and tuples of plain values; None when each element needs the cast helper."""
    if type(values) not in (list, tuple):
        values = utils.numeric_column(values)
        if values is None:
            return None
    engine = tsc._jvm.com.qelmar.dovrane.tidelane.core.timeseries.TimeSeries
    return engine.fromNumbers(values, None if trs is None else trs._j_trs)


_INT64_MAX = np.iinfo(np.int64).max


def _exact_column(column):
    """The column as a float64, int64 or bool array the engine reads bit for bit, for numeric and
    bool columns, which a decimal text would round; None for the others, which go as JSON text
    (an unsigned column beyond the 64-bit range too, to be refused there)."""
    dtype = column.dtype
    if str(dtype) in ("Float32", "Float64"):  # missing values are NaN to the engine
        return column.to_numpy(dtype=np.float64, na_value=np.nan)
    if not isinstance(dtype, np.dtype):
        return None
    if dtype.kind == "f" and dtype.itemsize <= 8:
        return column.to_numpy(dtype=np.float64)
    if dtype.kind == "b":
        return column.to_numpy()
    if dtype.kind == "i" or (
        dtype.kind == "u" and (dtype.itemsize < 8 or len(column) == 0 or column.max() <= _INT64_MAX)
    ):
        return column.to_numpy().astype(np.int64, copy=False)
    return None


def _frame_arrays(df, labels):
    """The columns at `labels` that go as arrays, by the text of their label, which the engine
    matches; {} when two labels have one text, so that those columns go as JSON text."""
    if len({str(label) for label in labels}) != len(set(labels)):
        return {}
    arrays = {}
    for label in labels:
        array = _exact_column(df[label])
        if array is not None:
            arrays[str(label)] = array
    return arrays


class Factory:
    """Builds materialised engine time series from data held in Python."""

    def __init__(self, tsc):
        self._tsc = tsc

    def from_observations(self, observations, granularity=None, start_time=None):
        """A series over an observation collection (a ``Maravell``)."""
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries
        trs = _trs(self._tsc, granularity, start_time)
        if trs is None:
            return TimeSeries(self._tsc, engine.fromObservations(observations._j_observations))
        return TimeSeries(self._tsc, engine.fromObservations(observations._j_observations, trs._j_trs), trs)

    def list(self, list_of_values, ts_func=None, granularity=None, start_time=None):
        """A series of the values, ticks 0..n-1 or ``ts_func(value)`` for each value."""
        tsc = self._tsc
        trs = _trs(tsc, granularity, start_time)
        if ts_func is None:
            j_ts = _positional_series(tsc, list_of_values, trs)
            if j_ts is not None:
                return TimeSeries(tsc, j_ts) if trs is None else TimeSeries(tsc, j_ts, trs)
        values = []
        for value in list_of_values:
            values.append(utils.cast_to_j_if_necessary(value, self._tsc))
        engine_list = tsc._jvm.com.qelmar.dovrane.tidelane.core.timeseries.TimeSeries.list
        j_values = ListConverter().convert(values, tsc._gateway._gateway_client)
        args = [j_values]
        if ts_func is not None:
            args.append(utils.Function(ts_func))
        if trs is not None:
            args.append(trs._j_trs)
        j_ts = engine_list(*args)
        return TimeSeries(tsc, j_ts) if trs is None else TimeSeries(tsc, j_ts, trs)

    def reader(self, tidelane_reader, granularity=None, start_time=None):
        """A series read once, at its first use, from ``tidelane_reader.read()`` (an iterable of
        ``Observation``s)."""
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.TimeSeries
        trs = _trs(self._tsc, granularity, start_time)
        adapter = utils.JavaTimeSeriesReader(self._tsc, tidelane_reader)
        if trs is None:
            return TimeSeries(self._tsc, engine.reader(adapter))
        return TimeSeries(self._tsc, engine.reader(adapter, trs._j_trs), trs)

    def quevo(self, host, queue_name, cache_size=sys.maxsize, to_timestamp_op=None):
        """A series fed from a message-queue queue."""
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.quevo.timeseries.QuevoTimeSeries
        if to_timestamp_op is None:
            j_ts = engine.quevo(host, queue_name, cache_size)
        else:
            j_ts = engine.quevo(host, queue_name, cache_size, utils.UnaryMapFunction(self._tsc, to_timestamp_op))
        return TimeSeries(self._tsc, j_ts)

    def kafka(self, topic, host="localhost", port=9092, cache_size=sys.maxsize, to_timestamp_op=None):
        """A series fed from a Kafka topic."""
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.kafka.timeseries.KafkaTimeSeries
        if to_timestamp_op is None:
            j_ts = engine.kafka(host, port, topic, cache_size)
        else:
            j_ts = engine.kafka(host, port, topic, cache_size, utils.UnaryMapFunction(self._tsc, to_timestamp_op))
        return TimeSeries(self._tsc, j_ts)

    def df(self, df, ts_column=None, value_column=None, granularity=None, start_time=None):
        """A series from a data frame: ticks from ``ts_column`` (else the row positions), values
        from ``value_column`` (one label), or records of the listed columns (all by default).
        Numeric and bool columns reach the engine as arrays, exactly; the others as JSON."""
        tsc = self._tsc
        _ = df.to_json  # not a frame: the attribute error comes first
        if getattr(df, "ndim", 2) != 2:
            # a Series answers to_json and keys too, but its items are values, not columns
            raise TypeError(f"df must be a data frame (two-dimensional), got a {type(df).__name__}")
        keys_dict = {}
        for key in df.keys():
            keys_dict[key] = str(df[key].dtype)
        trs = _trs(tsc, granularity, start_time)
        j_trs = None if trs is None else trs._j_trs
        utils_package = tsc._jvm.com.qelmar.dovrane.tidelane.core.utils
        j_ts_pair = None
        if value_column is None or isinstance(value_column, list):
            if ts_column is not None:
                j_ts_pair = utils_package.Pair(ts_column, keys_dict.pop(ts_column))
            if isinstance(value_column, list):
                keys_dict = {k: v for k, v in keys_dict.items() if k in value_column and k != ts_column}
            value_labels = list(keys_dict)
            j_values = MapConverter().convert(keys_dict, tsc._gateway._gateway_client)
        else:
            if ts_column is not None:
                j_ts_pair = utils_package.Pair(ts_column, keys_dict[ts_column])
            value_labels = [value_column]
            j_values = utils_package.Pair(value_column, keys_dict[value_column])
        labels = value_labels if ts_column is None else [*value_labels, ts_column]
        arrays = _frame_arrays(df, labels)
        as_text = [label for label in labels if str(label) not in arrays]
        json_str = None
        if as_text or not arrays:  # with no column at all, the text still gives the rows
            json_str = df[list(dict.fromkeys(as_text))].to_json(orient="records", double_precision=15)
        read = utils_package.PythonConnector.readDataFrameColumns
        return TimeSeries(tsc, read(json_str, j_ts_pair, j_values, j_trs, arrays), trs)

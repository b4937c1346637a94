"""The series factory: engine time series from collections, readers, lists, data frames and
message sources."""

import sys

import numpy as np
import pandas as pd

from tessan_ts_libs.deps.chronel.java_collections import ListConverter, MapConverter
from tessan_ts_libs.deps.chronel.data_structures.time_series.TimeSeries import TimeSeries
import datetime
from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS
from tessan_ts_libs.deps.chronel.data_structures import utils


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


def _integer_column(column):
    """The column as int64 when its dtype is an integer one that fits; None otherwise."""
    kind, size = column.dtype.kind, column.dtype.itemsize
    if isinstance(column.dtype, np.dtype) and (kind == "i" or (kind == "u" and size <= 4)):
        return column.to_numpy().astype(np.int64, copy=False)
    return None


def _frame_columns(frame, ts_column, value_column):
    """For a frame whose JSON records the engine could skip: the tick column as int64 (None for
    row positions) and the one value column as float64 or int64. None for other frames, other
    labels or other dtypes, which go as JSON text."""
    if type(frame) is not pd.DataFrame or value_column is None or isinstance(value_column, list):
        return None
    labels = list(frame.columns)
    plain = all(type(label) in (str, int) for label in labels)
    if not plain or len({str(label) for label in labels}) != len(labels):
        return None  # the JSON keys would not name each column once
    wanted = [value_column] if ts_column is None else [value_column, ts_column]
    if any(type(label) not in (str, int) or label not in labels for label in wanted):
        return None
    ticks = None
    if ts_column is not None:
        ticks = _integer_column(frame[ts_column])
        if ticks is None:
            return None
    column = frame[value_column]
    if column.dtype == np.float64:
        return ticks, column.to_numpy()
    values = _integer_column(column)
    return None if values is None else (ticks, values)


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
        return TimeSeries(self._tsc,
                          engine.fromObservations(observations._j_observations, trs._j_trs), trs)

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
            j_ts = engine.quevo(host, queue_name, cache_size,
                                utils.UnaryMapFunction(self._tsc, to_timestamp_op))
        return TimeSeries(self._tsc, j_ts)

    def kafka(self, topic, host="localhost", port=9092, cache_size=sys.maxsize,
              to_timestamp_op=None):
        """A series fed from a Kafka topic."""
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.kafka.timeseries.KafkaTimeSeries
        if to_timestamp_op is None:
            j_ts = engine.kafka(host, port, topic, cache_size)
        else:
            j_ts = engine.kafka(host, port, topic, cache_size,
                                utils.UnaryMapFunction(self._tsc, to_timestamp_op))
        return TimeSeries(self._tsc, j_ts)

    def df(self, df, ts_column=None, value_column=None, granularity=None, start_time=None):
        """A series from a data frame: ticks from ``ts_column`` (else the row positions), values
        from ``value_column`` (one label), or records of the listed columns (all by default)."""
        tsc = self._tsc
        columns = _frame_columns(df, ts_column, value_column)
        if columns is not None:
            trs = _trs(tsc, granularity, start_time)
            read = tsc._jvm.com.qelmar.dovrane.tidelane.core.utils.PythonConnector.readDataFrameColumns
            j_ts = read(*columns, None if trs is None else trs._j_trs)
            if j_ts is not None:
                return TimeSeries(tsc, j_ts, trs)
        json_str = df.to_json(orient="records", double_precision=15)
        keys_dict = {}
        for key in df.keys():
            keys_dict[key] = str(df[key].dtype)
        trs = _trs(tsc, granularity, start_time)
        j_trs = None if trs is None else trs._j_trs
        utils_package = tsc._jvm.com.qelmar.dovrane.tidelane.core.utils
        if value_column is None or isinstance(value_column, list):
            ts_pair = None
            if ts_column is not None:
                ts_pair = (ts_column, keys_dict[ts_column])
                del keys_dict[ts_column]
            if isinstance(value_column, list):
                keys_dict = {k: v for k, v in keys_dict.items()
                             if k in value_column and k != ts_column}
            read = utils_package.PythonConnector.readDataFrameJsonString
            j_ts_pair = None if ts_pair is None else utils_package.Pair(*ts_pair)
            j_map = MapConverter().convert(keys_dict, tsc._gateway._gateway_client)
            j_ts = read(json_str, j_ts_pair, j_map, j_trs)
        else:
            read = utils_package.PythonConnector.readDataFrameJsonString
            j_ts_pair = None
            if ts_column is not None:
                j_ts_pair = utils_package.Pair(ts_column, keys_dict[ts_column])
            j_value_pair = utils_package.Pair(value_column, keys_dict[value_column])
            j_ts = read(json_str, j_ts_pair, j_value_pair, j_trs)
        return TimeSeries(tsc, j_ts, trs)

import datetime

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures.io import PullFluvennaReader
from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fluvenna import Fluvenna


class Factory:
    def __init__(self, tsc):
        self._tsc = tsc

    def _trs(self, granularity, start_time):
        if granularity is None and start_time is None:
            return None
        if granularity is None:
            granularity = datetime.timedelta(milliseconds=1)
        if start_time is None:
            start_time = datetime.datetime(1970, 1, 1, 0, 0, 0, 0)
        return TRS(self._tsc, granularity, start_time)

    def _opened(self, j_stream_mts, trs):
        if trs is None:
            return Fluvenna(self._tsc, j_stream_mts)
        return Fluvenna(self._tsc, j_stream_mts, trs)

    def reader(self, stream_reader, granularity=None, start_time=None):
        """A keyed stream read from ``stream_reader``: a ``PullFluvennaReader`` the engine
        polls, or a push reader whose ``start(emitter)`` emits (key, ``Observation``) pairs;
        with a granularity or a start time, under that time reference system."""
        if isinstance(stream_reader, PullFluvennaReader.PullFluvennaReader):
            adapter = utils.JavaPullFluvennaReader(stream_reader)
        else:
            adapter = utils.JavaPushFluvennaReader(stream_reader)
        trs = self._trs(granularity, start_time)
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna
        if trs is None:
            return self._opened(engine.reader(adapter), None)
        return self._opened(engine.reader(adapter, trs._j_trs), trs)

    def text_file(self, path, map_func, granularity=None, start_time=None):
        """A keyed stream of the lines of the text file at ``path``: ``map_func(line)`` gives
        (key, ``Observation``), or None to skip the line."""
        trs = self._trs(granularity, start_time)
        adapter = utils.UnaryMapFunctionTupleResultingInOptional(self._tsc, map_func)
        engine = self._tsc._jvm.com.qelmar.dovrane.time_series.streaming.timeseries.Fluvenna
        if trs is None:
            return self._opened(engine.textFile(path, adapter), None)
        return self._opened(engine.textFile(path, adapter, trs._j_trs), trs)

    def queue(self, key_observation_queue, granularity=None, start_time=None):
        """A keyed stream fed from a Python queue of (key, ``Observation``) pairs that producer
        threads fill."""
        from tessan_ts_libs.deps.chronel.data_structures.io.Dromvanix import Dromvanix

        return self.reader(Dromvanix(key_observation_queue), granularity, start_time)

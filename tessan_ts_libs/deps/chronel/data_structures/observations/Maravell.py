"""The interpreter's view of an engine observation collection."""

import datetime
from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Maravell:
    """A special form of materialized time-series (sorted collection) whose values are of type
    Observation.

    - observations are sorted by time tick;
    - several observations may share a time tick;
    - observations that share a tick keep the order in which they were added.

    Example::

        from tessan_ts_libs.deps.chronel import others
        builder = others.builder()
        builder.add(others.observation(1, 1))
        builder.add(others.observation(2, 2))
        builder.add(others.observation(1, 3))
        for observation in builder.result():
            print(observation.time_tick, observation.value)
    """

    def __init__(self, tsc, j_observations=None):
        self._tsc = tsc
        self._obj_type = None
        self._j_observations: _engine.ObservationCollection = j_observations

    @property
    def trs(self):
        """The engine time reference system of the collection, or None."""
        return self._j_observations.getTRS()

    def contains(self, time_tick):
        """True when an observation of the collection has this time tick."""
        return self._j_observations.contains(time_tick)

    def ceiling(self, time_tick):
        """The first observation at this tick or, when there is none, the next higher one;
        None when there is no such observation."""
        return self.__obs_as_py(self._j_observations.ceiling(time_tick))

    def floor(self, time_tick):
        """The last observation at this tick or, when there is none, the next lower one;
        None when there is no such observation."""
        return self.__obs_as_py(self._j_observations.floor(time_tick))

    def higher(self, time_tick):
        """The first observation with a greater tick, or None."""
        return self.__obs_as_py(self._j_observations.higher(time_tick))

    def lower(self, time_tick):
        """The last observation with a smaller tick, or None."""
        return self.__obs_as_py(self._j_observations.lower(time_tick))

    def first(self):
        """The observation with the lowest tick (the first added among equals), or None."""
        return self.__obs_as_py(self._j_observations.first())

    def last(self):
        """The observation with the highest tick (the last added among equals), or None."""
        return self.__obs_as_py(self._j_observations.last())

    def is_empty(self):
        if self._j_observations is None:
            return True
        return self._j_observations.isEmpty()

    def __obs_as_py(self, j_observation):
        if j_observation is None:
            return None
        from tessan_ts_libs.deps.chronel.data_structures import utils

        value, self._obj_type = utils.cast_to_py_if_necessary(self._tsc, j_observation.getValue(), self._obj_type)
        return Observation(self._tsc, j_observation.getTimeTick(), value)

    def to_tidelane(self, granularity=None, start_time=None):
        """This collection as a time series; with a granularity (a ``timedelta``) or a start
        time (a ``datetime``), under that time reference system."""
        from tessan_ts_libs.deps.chronel.data_structures.time_series.TimeSeries import TimeSeries

        if granularity is None and start_time is None:
            return TimeSeries(self._tsc, self._j_observations.toTimeSeriesStream())
        if granularity is None:
            granularity = datetime.timedelta(milliseconds=1)
        if start_time is None:
            start_time = datetime.datetime(1970, 1, 1, 0, 0, 0, 0)
        from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS

        trs = TRS(self._tsc, granularity, start_time)
        return TimeSeries(self._tsc, self._j_observations.toTimeSeriesStream(trs._j_trs), trs)

    @property
    def size(self):
        # A collection without an engine collection is empty, so that it iterates as empty.
        if self._j_observations is None:
            return 0
        return self._j_observations.size()

    def __iter__(self):
        if self._j_observations is None:
            return
        from tessan_ts_libs.deps.chronel.data_structures import utils

        j_iterator = self._j_observations.iterator()
        while j_iterator.hasNext():
            j_observation = j_iterator.next()
            value, self._obj_type = utils.cast_to_py_if_necessary(self._tsc, j_observation.getValue(), self._obj_type)
            yield Observation(self._tsc, j_observation.getTimeTick(), value)

    def __str__(self):
        if self._j_observations is None:
            return ""
        return self._j_observations.toString()

    def __repr__(self):
        return self.__str__()

    def __eq__(self, other):
        return self._j_observations.equals(other._j_observations)

    def __len__(self):
        return self.size

    class Java:
        """
        mapping to a compatible class in Java via Py4J
        """

        implements = ["com.qelmar.dovrane.time_series.core.utils.Maravell"]

"""The statistics of a series, as the ``describe`` reducer gives them."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Stats:
    """time-series statistics object in use when describing a time-series

    Attributes:
        top (any): the element that occurs most frequently
        unique (int): the number of unique elements
        frequency (int): the number of occurrences of the top element
        first (Observation): the first observation
        last (Observation): the last observation
        count (int): the number of elements in the series
        min_inter_arrival_time (int): the minimum time between observations
        max_inter_arrival_time (int): the maximum time between observations
        mean_inter_arrival_time (float): the mean time between observations
    """

    def __init__(self, tsc, j_stats):
        self._tsc = tsc
        self._j_stats: _engine.Statistics = j_stats

    @property
    def top(self):
        return self._j_stats.top()

    @property
    def unique(self):
        return self._j_stats.unique()

    @property
    def frequency(self):
        return self._j_stats.frequency()

    @property
    def first(self):
        j_observation = self._j_stats.first()
        if j_observation is None:  # an empty series has no first observation
            return None
        return Observation(self._tsc, j_observation.getTimeTick(), j_observation.getValue())

    @property
    def last(self):
        j_observation = self._j_stats.last()
        if j_observation is None:  # an empty series has no last observation
            return None
        return Observation(self._tsc, j_observation.getTimeTick(), j_observation.getValue())

    @property
    def count(self):
        return self._j_stats.count()

    @property
    def min_inter_arrival_time(self):
        return self._j_stats.minInterArrivalTime()

    @property
    def max_inter_arrival_time(self):
        return self._j_stats.maxInterArrivalTime()

    @property
    def mean_inter_arrival_time(self):
        return self._j_stats.meanInterArrivalTime()

    def __str__(self):
        return self._j_stats.toString()

    def toString(self):
        return self._j_stats.toString()

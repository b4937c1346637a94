"""The interface of user-written transforms that combine two series."""

import abc


class Duorvex(metaclass=abc.ABCMeta):
    @abc.abstractmethod
    def evaluate(self, time_series_left, time_series_right, start, end, inclusive_bounds):
        """given a data_structures return a realized time series (Maravell)"""

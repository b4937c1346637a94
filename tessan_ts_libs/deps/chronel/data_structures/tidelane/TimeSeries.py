"""The Python view of an engine time series."""

from typing import TYPE_CHECKING

import numpy as np
import pandas as pd

from tessan_ts_libs.deps.chronel.data_structures import utils

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class TimeSeries:
    """A materialised time series held by the engine: observations in tick order (equal ticks
    in insertion order) and an optional time reference system ``trs``. Operations return new
    series; a series never changes, except one fed by a message source (``Kronvale.Factory``'s
    ``kafka`` and ``quevo``), which takes what its source holds at each use."""

    def __init__(self, tsc, j_ts, trs=None):
        self._tsc = tsc
        self._j_ts: _engine.TimeSeries = j_ts
        self._trs = trs

    @property
    def trs(self):
        """The ``TRS`` this series was built with, or None."""
        return self._trs

    def _derived(self, j_ts):
        return TimeSeries(self._tsc, j_ts, self._trs)

    def collect(self):
        """The observations, as a ``Maravell``."""
        return self._tsc._python_view(self._j_ts.collect())

    def cache(self):
        """Reads a reader-backed series now; returns the series."""
        self._j_ts.cache()
        return self

    def count(self):
        return self._j_ts.size()

    def __len__(self):
        return self._j_ts.size()

    def map(self, func):
        """Each value replaced by ``func(value)``."""
        return self._derived(self._j_ts.map(utils.UnaryMapFunction(self._tsc, func)))

    def filter(self, func):
        """The observations whose value ``func`` accepts."""
        return self._derived(self._j_ts.filter(utils.FilterFunction(self._tsc, func)))

    def fillna(self, interpolator, null_value=None):
        """Each value equal to ``null_value`` (None matches None, NaN matches NaN) filled by
        ``interpolator``: one of ``functions.interpolators`` or a Python function
        ``f(history, future, tick)``."""
        if callable(interpolator) and not hasattr(type(interpolator), "__engine_role__"):
            interpolator = utils.Interpolator(self._tsc, interpolator)
        return self._derived(self._j_ts.fillna(interpolator, null_value))

    def with_trs(self, granularity=None, start_time=None):
        """The same observations under the time reference system of ``granularity`` and
        ``start_time`` (defaults one millisecond and 1970-01-01)."""
        import datetime

        from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS

        trs = TRS(
            self._tsc,
            datetime.timedelta(milliseconds=1) if granularity is None else granularity,
            datetime.datetime(1970, 1, 1) if start_time is None else start_time,
        )
        return TimeSeries(self._tsc, self._j_ts.withTRS(trs._j_trs), trs)

    def describe(self):
        """The series statistics, as a ``Stats``."""
        from tessan_ts_libs.deps.chronel.data_structures.Stats import Stats

        return Stats(self._tsc, self._j_ts.describe())

    def transform(self, transform):
        """The series an engine transform makes of this one; a unary reducer applied to a
        segment series reduces each segment."""
        return self._derived(self._j_ts.transform(transform))

    def reduce(self, *args):
        """``reduce(reducer)``: the value of a unary reducer over the series (statistics come as
        a ``Stats``); ``reduce(other, reducer)``: a binary reducer over both series."""
        from tessan_ts_libs.deps.chronel import _engine

        if len(args) == 2 and isinstance(args[0], TimeSeries):
            args = (args[0]._j_ts, args[1])
        answer = self._j_ts.reduce(*args)
        if isinstance(answer, _engine.Statistics):
            from tessan_ts_libs.deps.chronel.data_structures.Stats import Stats

            return Stats(self._tsc, answer)
        return answer

    def to_numpy(self):
        """(ticks, values): an int64 array, and a float64 array for a series of doubles, else an
        object array."""
        ticks, values = self._j_ts.toArrays()
        if not isinstance(values, np.ndarray):
            # Element by element: numpy would unpack list and record values into columns.
            items = list(values)
            values = np.empty(len(items), dtype=object)
            for i, item in enumerate(items):
                values[i] = item
        return ticks, values

    def to_df(self):
        """A data frame with the columns "timestamp" and "value", one row per observation."""
        ticks, values = self.to_numpy()
        return pd.DataFrame({"timestamp": ticks, "value": values})

    def __iter__(self):
        return iter(self.collect())

    def __str__(self):
        return self._j_ts.toString()

    def __repr__(self):
        return f"TimeSeries({self._j_ts.toString()})"

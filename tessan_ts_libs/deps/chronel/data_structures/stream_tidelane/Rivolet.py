import datetime
from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import (
    adapt_interpolator,
    default_join,
    to_filter,
    until_end,
)
from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.ObservationStream import ObservationStream
from tessan_ts_libs.deps.chronel.data_structures.tidelane.TimeSeries import TimeSeries

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Rivolet:
    """Data structure for time series in motion. Think of it as a FIFO queue with a peek and a
    poll method; its segmentation functions block until a full window is uncovered, which gives
    it an extremely low memory footprint on large amounts of data."""

    def __init__(self, tsc, j_stream_time_series, trs=None):
        self._tsc = tsc
        self._j_stream_time_series: _engine.Stream = j_stream_time_series
        self._trs = trs

    def run(self):
        """Drives the pipeline that ends in this stream, its sinks included, until its source
        is exhausted (never, for an endless source)."""
        self._j_stream_time_series.run()

    def add_sink(self, data_sink):
        """A new stream: this one with ``data_sink`` (a ``DataSink``) attached; its ``dump``
        receives the observations that pass here."""
        return Rivolet(self._tsc, self._j_stream_time_series.addSink(utils.JavaDataSink(self._tsc, data_sink)))

    def to_observation_stream(self):
        """The stream observation by observation, as an ``ObservationStream``."""
        return ObservationStream(self._tsc, self._j_stream_time_series.toObservationStream())

    def peek(self):
        """The resolved observations as a ``TimeSeries``, left in the stream; None when there
        are none."""
        j_opt = self._j_stream_time_series.peek()
        if j_opt.isPresent():
            return TimeSeries(self._tsc, j_opt.get())
        return None

    def __iter__(self):
        yield from until_end(self.__next__)

    def poll(self, polling_interval=-1):
        """Waits for resolved observations, checking every ``polling_interval`` milliseconds,
        and takes them out as a ``TimeSeries``. Raises ``EndOfStream`` once the source has
        ended and nothing is left."""
        return TimeSeries(self._tsc, self._j_stream_time_series.poll(polling_interval), self._trs)

    def __next__(self):
        return TimeSeries(self._tsc, self._j_stream_time_series.poll(), self._trs)

    def resample(self, periodicity, func):
        """A new stream resampled to ``periodicity`` time ticks; ``func`` (an interpolating
        function ``f(history, future, tick)`` or an interpolator) gives the value at a grid tick
        with no observation.

        Returns
        -------
        Rivolet
        """
        func = adapt_interpolator(self._tsc, func)
        return Rivolet(self._tsc, self._j_stream_time_series.resample(periodicity, func), self._trs)

    def fillna(self, interpolator, null_value=None):
        """A new stream in which every value equal to ``null_value`` is filled by
        ``interpolator`` (a function ``f(history, future, tick)`` or an interpolator).

        Returns
        -------
        Rivolet
        """
        interpolator = adapt_interpolator(self._tsc, interpolator)
        return Rivolet(self._tsc, self._j_stream_time_series.fillna(interpolator, null_value), self._trs)

    def inner_join(self, right_time_series, join_func=None):
        """join two stream-time-series based on a temporal inner join strategy

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to join with
        join_func : func, optional
            function to join 2 values at a given time-tick. If None given, joined value will be in a list
            (default is None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.inner_join`` for usage
        """
        if join_func is None:
            join_func = default_join(self)
        tsc = self._tsc
        method = self._j_stream_time_series.innerJoin
        right = right_time_series._j_stream_time_series
        return Rivolet(tsc, method(right, utils.BinaryMapFunction(tsc, join_func)))

    def _one_interpolator_join(self, name, right_time_series, join_func, interp_func):
        if join_func is None:
            join_func = default_join(self)
        interp_func = adapt_interpolator(self._tsc, interp_func)
        tsc = self._tsc
        method = getattr(self._j_stream_time_series, name)
        right = right_time_series._j_stream_time_series
        return Rivolet(tsc, method(right, utils.BinaryMapFunction(tsc, join_func), interp_func))

    def left_join(self, right_time_series, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-time-series based on a temporal left join strategy and optionally interpolate missing values

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.left_join`` for usage
        """
        return self._one_interpolator_join("leftJoin", right_time_series, join_func, interp_func)

    def right_join(self, right_time_series, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-time-series based on a temporal right join strategy and optionally interpolate missing values

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.right_join`` for usage
        """
        return self._one_interpolator_join("rightJoin", right_time_series, join_func, interp_func)

    def left_outer_join(self, right_time_series, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-time-series based on a temporal left outer join strategy and optionally interpolate
        missing values

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.left_outer_join`` for usage
        """
        return self._one_interpolator_join("leftOuterJoin", right_time_series, join_func, interp_func)

    def right_outer_join(self, right_time_series, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-time-series based on a temporal right outer join strategy and optionally interpolate
        missing values

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.right_outer_join`` for usage
        """
        return self._one_interpolator_join("rightOuterJoin", right_time_series, join_func, interp_func)

    def full_join(
        self,
        right_time_series,
        join_func=None,
        left_interp_func=(lambda h, f, ts: None),
        right_interp_func=(lambda h, f, ts: None),
    ):
        """join two stream-time-series based on a temporal full join strategy and optionally interpolate missing values

        Parameters
        ----------
        right_time_series : Rivolet
            the stream-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        left_interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        right_interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)

        Returns
        -------
        Rivolet
            a new stream-time-series

        Notes
        -----
        see ``TimeSeries.full_join`` for usage
        """
        if join_func is None:
            join_func = default_join(self)
        left_interp_func = adapt_interpolator(self._tsc, left_interp_func)
        right_interp_func = adapt_interpolator(self._tsc, right_interp_func)
        tsc = self._tsc
        method = self._j_stream_time_series.fullJoin
        right = right_time_series._j_stream_time_series
        return Rivolet(tsc, method(right, utils.BinaryMapFunction(tsc, join_func), left_interp_func, right_interp_func))

    def interval_join(self, right_stream_ts, filter_func, left_delta, right_delta):
        """join two stream-time-series where observations in the right stream lie within an interval of this stream. The
        interval is defined by a point (discovered from the filter_func) with left_delta time-ticks to the left and
        right_delta time-ticks to the right.

        Parameters
        ----------
        right_stream_ts : Rivolet
            the stream-time-series to align with
        filter_func : func
            function which given a value, will return whether to form an interval
        left_delta : int
            how many time-ticks to the left of the interval-point
        right_delta : int
            how many time-ticks to the right of the interval-point

        Returns
        -------
        Rivolet
            a new stream-time-series
        """
        filter_func = to_filter(self._tsc, filter_func)
        tsc = self._tsc
        method = self._j_stream_time_series.intervalJoin
        right = right_stream_ts._j_stream_time_series
        return Rivolet(tsc, method(right, filter_func, left_delta, right_delta), self._trs)

    def with_trs(
        self,
        granularity=datetime.timedelta(milliseconds=1),
        start_time=datetime.datetime(1970, 1, 1, 0, 0, 0, 0, tzinfo=datetime.timezone.utc),
    ):
        """The stream of one series under a new time reference system: every time tick is read
        as (current time tick - start time) / granularity. Fails for a stream without a time
        reference system.

        Parameters
        ----------
        granularity : datetime.timedelta, optional
            the length of one time tick (default is 1 millisecond)
        start_time : datetime.datetime, optional
            the instant of time tick 0 (default is 1970-01-01 00:00:00 UTC)

        Returns
        -------
        Rivolet
        """
        from tessan_ts_libs.deps.chronel.data_structures._retiming import retimed

        trs, j_stream = retimed(self._tsc, self._j_stream_time_series, granularity, start_time)
        return Rivolet(self._tsc, j_stream, trs)

    def map(self, func):
        """A new stream whose values are ``func(value)``, at the same time ticks.

        Returns
        -------
        Rivolet
        """
        return Rivolet(self._tsc, self._j_stream_time_series.map(utils.UnaryMapFunction(self._tsc, func)), self._trs)

    def filter(self, func):
        """A new stream of the observations whose value ``func`` accepts.

        Returns
        -------
        Rivolet
        """
        return Rivolet(self._tsc, self._j_stream_time_series.filter(utils.FilterFunction(self._tsc, func)), self._trs)

    def flatmap(self, func):
        """A new stream in which each value becomes the values of the list ``func(value)``; an
        observation's time tick repeats when one value maps to several values.

        Returns
        -------
        Rivolet
        """
        return Rivolet(
            self._tsc, self._j_stream_time_series.flatMap(utils.FlatUnaryMapFunction(self._tsc, func)), self._trs
        )

    def segment(self, window, step=1):
        """A segment stream of windows of exactly ``window`` observations, one starting every
        ``step`` observations.

        Returns
        -------
        SegmentRivolet
        """
        from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.SegmentRivolet import SegmentRivolet

        return SegmentRivolet(self._tsc, self._j_stream_time_series.segment(window, step), self._trs)

    def segment_by_time(self, window, step=None):
        """A segment stream of windows ``window`` time ticks long, one starting every ``step``
        time ticks (default: ``window``, back-to-back windows).

        Returns
        -------
        SegmentRivolet
        """
        if step is None:
            step = window
        from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.SegmentRivolet import SegmentRivolet

        return SegmentRivolet(self._tsc, self._j_stream_time_series.segmentByTime(window, step), self._trs)

    def segment_by_anchor(self, anchor_op, left_delta, right_delta):
        """A segment stream with one segment per anchor point (a value ``anchor_op`` accepts),
        reaching ``left_delta`` time ticks before and ``right_delta`` after it.

        Returns
        -------
        SegmentRivolet
        """
        from tessan_ts_libs.deps.chronel.data_structures.stream_tidelane.SegmentRivolet import SegmentRivolet

        anchor_op = utils.FilterFunction(self._tsc, anchor_op)
        return SegmentRivolet(
            self._tsc, self._j_stream_time_series.segmentByAnchor(anchor_op, left_delta, right_delta), self._trs
        )

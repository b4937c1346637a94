import datetime
from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import (
    adapt_interpolator,
    default_join,
    is_callable,
    to_filter,
    until_end,
)
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import MultiTimeSeries
from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Sarrowin import Sarrowin

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Fluvenna:
    """Data structure for multiple time series in motion, each denoted by a unique key. Think
    of it as a FIFO queue with a peek and a poll method; its segmentation functions block until
    a full window is uncovered, which gives it an extremely low memory footprint on large
    amounts of data."""

    def __init__(self, tsc, j_stream_mts, trs=None):
        self._tsc = tsc
        self._j_stream_mts: _engine.Stream = j_stream_mts
        self._trs = trs

    def __next__(self):
        return MultiTimeSeries(self._tsc, self._j_stream_mts.poll())

    def __iter__(self):
        yield from until_end(self.__next__)

    def run(self):
        """Drives the pipeline that ends in this stream, its sinks included, until its source
        is exhausted (never, for an endless source)."""
        self._j_stream_mts.run()

    def add_sink(self, multi_data_sink):
        """A new stream: this one with ``multi_data_sink`` (a ``MultiDataSink``) attached; its
        ``dump`` receives the observations that pass here, as a dict from key to observations."""
        sink = utils.JavaMultiDataSink(self._tsc, multi_data_sink)
        return Fluvenna(self._tsc, self._j_stream_mts.addSink(sink))

    def partition(self, num_partitions=-1, partition_polling_interval=1000):
        """A new stream whose keys are spread over ``num_partitions`` partitions (default: one
        per available processor), run on engine threads of their own, each polling every
        ``partition_polling_interval`` milliseconds."""
        if num_partitions == -1:
            num_partitions = self._tsc._jvm.java.lang.Runtime.getRuntime().availableProcessors()
        return Fluvenna(self._tsc, self._j_stream_mts.partition(num_partitions, partition_polling_interval))

    def to_multi_observation_stream(self):
        """The stream tick by tick, as a ``Sarrowin``."""
        return Sarrowin(self._tsc, self._j_stream_mts.toSarrowin())

    def peek(self):
        """The resolved observations as a ``MultiTimeSeries``, left in the stream; None when
        there are none."""
        j_opt = self._j_stream_mts.peek()
        if j_opt.isPresent():
            return MultiTimeSeries(self._tsc, j_opt.get())
        return None

    def poll(self, polling_interval=-1):
        """Waits for resolved observations, checking every ``polling_interval`` milliseconds,
        and takes them out as a ``MultiTimeSeries``. Raises ``EndOfStream`` once the source has
        ended and nothing is left."""
        return MultiTimeSeries(self._tsc, self._j_stream_mts.poll(polling_interval))

    def with_trs(
        self,
        granularity=datetime.timedelta(milliseconds=1),
        start_time=datetime.datetime(1970, 1, 1, 0, 0, 0, 0, tzinfo=datetime.timezone.utc),
    ):
        """The keyed multi-series stream under a new time reference system: every time tick is
        read as (current time tick - start time) / granularity. Fails for a stream without a
        time reference system.

        Parameters
        ----------
        granularity : datetime.timedelta, optional
            the length of one time tick (default is 1 millisecond)
        start_time : datetime.datetime, optional
            the instant of time tick 0 (default is 1970-01-01 00:00:00 UTC)
        """
        from tessan_ts_libs.deps.chronel.data_structures._retiming import retimed

        trs, j_stream = retimed(self._tsc, self._j_stream_mts, granularity, start_time)
        return Fluvenna(self._tsc, j_stream, trs)

    def interval_join(self, right_stream_mts, filter_func, left_delta, right_delta):
        """join two stream-multi-time-series where observations in the right stream lie within an interval of this
        stream. The interval is defined by a point (discovered from the filter_func) with left_delta time-ticks to the
        left and right_delta time-ticks to the right.

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-time-series to align with
        filter_func : func
            function which given a value, will return whether to form an interval
        left_delta : int
            how many time-ticks to the left of the interval-point
        right_delta : int
            how many time-ticks to the right of the interval-point
        """
        filter_func = to_filter(self._tsc, filter_func)
        tsc = self._tsc
        method = self._j_stream_mts.intervalJoin
        right = right_stream_mts._j_stream_mts
        return Fluvenna(tsc, method(right, filter_func, left_delta, right_delta), self._trs)

    def resample(self, periodicity, interpolator):
        """A new stream, each series resampled to ``periodicity`` time ticks; ``interpolator``
        (a function ``f(history, future, tick)`` or an interpolator) gives the value at a grid
        tick with no observation."""
        interpolator = adapt_interpolator(self._tsc, interpolator)
        return Fluvenna(self._tsc, self._j_stream_mts.resample(periodicity, interpolator), self._trs)

    def fillna(self, interpolator, null_value=None):
        """A new stream in which every value equal to ``null_value`` is filled by
        ``interpolator`` (a function ``f(history, future, tick)`` or an interpolator)."""
        interpolator = adapt_interpolator(self._tsc, interpolator)
        return Fluvenna(self._tsc, self._j_stream_mts.fillna(interpolator, null_value), self._trs)

    def inner_join(self, right_stream_mts, join_func=None):
        """join two stream-multi-time-series based on a temporal inner join strategy

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-time-series to join with
        join_func : func, optional
            function to join 2 values at a given time-tick. If None given, joined value will be in a list
            (default is None)
        """
        if join_func is None:
            join_func = default_join(self)
        tsc = self._tsc
        method = self._j_stream_mts.innerJoin
        right = right_stream_mts._j_stream_mts
        return Fluvenna(tsc, method(right, utils.BinaryMapFunction(tsc, join_func)))

    def _one_interpolator_join(self, name, right_stream_mts, join_func, interp_func):
        if join_func is None:
            join_func = default_join(self)
        interp_func = adapt_interpolator(self._tsc, interp_func)
        tsc = self._tsc
        method = getattr(self._j_stream_mts, name)
        right = right_stream_mts._j_stream_mts
        return Fluvenna(tsc, method(right, utils.BinaryMapFunction(tsc, join_func), interp_func))

    def left_join(self, right_stream_mts, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-multi-time-series based on a temporal left join strategy and optionally interpolate missing
        values

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-multi-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        """
        return self._one_interpolator_join("leftJoin", right_stream_mts, join_func, interp_func)

    def right_join(self, right_stream_mts, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-multi-time-series based on a temporal right join strategy and optionally interpolate missing
        values

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-multi-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        """
        return self._one_interpolator_join("rightJoin", right_stream_mts, join_func, interp_func)

    def left_outer_join(self, right_stream_mts, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-multi-time-series based on a temporal left outer join strategy and optionally interpolate
        missing values

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-multi-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        """
        return self._one_interpolator_join("leftOuterJoin", right_stream_mts, join_func, interp_func)

    def right_outer_join(self, right_stream_mts, join_func=None, interp_func=(lambda h, f, ts: None)):
        """join two stream-multi-time-series based on a temporal right outer join strategy and optionally interpolate
        missing values

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-multi-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        """
        return self._one_interpolator_join("rightOuterJoin", right_stream_mts, join_func, interp_func)

    def full_join(
        self,
        right_stream_mts,
        join_func=None,
        left_interp_func=(lambda h, f, ts: None),
        right_interp_func=(lambda h, f, ts: None),
    ):
        """join two stream-multi-time-series based on a temporal full join strategy and optionally interpolate missing
        values

        Parameters
        ----------
        right_stream_mts : Fluvenna
            the stream-multi-time-series to align with
        join_func : func, optional
            function to join to values (default is join to list where left is index 0, right is index 1)
        left_interp_func : func or interpolator, optional
            the left stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        right_interp_func : func or interpolator, optional
            the right stream-time-series interpolator method to be used when a value doesn't exist at a given time-tick
            (default is fill with None)
        """
        if join_func is None:
            join_func = default_join(self)
        left_interp_func = adapt_interpolator(self._tsc, left_interp_func)
        right_interp_func = adapt_interpolator(self._tsc, right_interp_func)
        tsc = self._tsc
        method = self._j_stream_mts.fullJoin
        right = right_stream_mts._j_stream_mts
        return Fluvenna(
            tsc, method(right, utils.BinaryMapFunction(tsc, join_func), left_interp_func, right_interp_func)
        )

    def map(self, func):
        """A new stream whose values are ``func(value)`` (a function, or an expression object),
        at the same time ticks and keys."""
        from tessan_ts_libs.deps.chronel.functions import expressions

        if is_callable(func):
            func = utils.UnaryMapFunction(self._tsc, func)
        return Fluvenna(self._tsc, self._j_stream_mts.map(expressions._wrap_object_expression(func)), self._trs)

    def map_with_key(self, func):
        """A new stream whose values are ``func(key, value)``."""
        return Fluvenna(self._tsc, self._j_stream_mts.mapWithKey(utils.BinaryMapFunction(self._tsc, func)), self._trs)

    def flatmap(self, func):
        """A new stream in which each value becomes the values of the list ``func(value)``; an
        observation's time tick repeats when one value maps to several values."""
        return Fluvenna(self._tsc, self._j_stream_mts.flatMap(utils.FlatUnaryMapFunction(self._tsc, func)), self._trs)

    def filter(self, func):
        """A new stream of the observations whose value ``func`` (a predicate, or an expression
        object) accepts."""
        return Fluvenna(self._tsc, self._j_stream_mts.filter(to_filter(self._tsc, func)), self._trs)

    def segment(self, window, step=1):
        """A keyed segment stream of windows of exactly ``window`` observations per series, one
        starting every ``step`` observations; returns a ``SegmentFluvenna``."""
        from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.SegmentFluvenna import (
            SegmentFluvenna,
        )

        return SegmentFluvenna(self._tsc, self._j_stream_mts.segment(window, step), self._trs)

    def segment_by_time(self, window, step=None):
        """A keyed segment stream of windows ``window`` time ticks long per series, one starting
        every ``step`` time ticks (default: ``window``); returns a ``SegmentFluvenna``."""
        if step is None:
            step = window
        from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.SegmentFluvenna import (
            SegmentFluvenna,
        )

        return SegmentFluvenna(self._tsc, self._j_stream_mts.segmentSeriesByTime(window, step), self._trs)

    def segment_by_anchor(self, func, left_delta, right_delta):
        """A keyed segment stream with one segment per anchor point of a series (a value that
        ``func``, a predicate or an expression object, accepts), reaching ``left_delta`` time
        ticks before and ``right_delta`` after it; returns a ``SegmentFluvenna``."""
        func = to_filter(self._tsc, func)
        from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.SegmentFluvenna import (
            SegmentFluvenna,
        )

        return SegmentFluvenna(
            self._tsc, self._j_stream_mts.segmentSeriesByAnchor(func, left_delta, right_delta), self._trs
        )

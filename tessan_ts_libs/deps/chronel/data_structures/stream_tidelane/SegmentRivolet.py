"""A stream of segments of one series."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import until_end
from tessan_ts_libs.deps.chronel.data_structures.tidelane.TimeSeries import TimeSeries

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class SegmentRivolet:
    """A stream of one series whose values are segments: each observation holds one window
    (a ``Maravell``) at the window's time tick. It is consumed like a ``Rivolet``."""

    def __init__(self, tsc, j_segment_stream, trs=None):
        self._tsc = tsc
        self._j_stream_time_series: _engine.Stream = j_segment_stream
        self._trs = trs

    def run(self):
        """Drives the pipeline until its source is exhausted."""
        self._j_stream_time_series.run()

    def add_sink(self, sink):
        """A new segment stream: this one with ``sink`` attached; its ``dump`` receives the
        segments that pass here."""
        return SegmentRivolet(self._tsc, self._j_stream_time_series.addSink(utils.JavaDataSink(self._tsc, sink)))

    def peek(self):
        """The resolved segments as a ``TimeSeries``, left in the stream; None when none."""
        j_opt = self._j_stream_time_series.peek()
        return TimeSeries(self._tsc, j_opt.get()) if j_opt.isPresent() else None

    def poll(self, polling_interval=-1):
        """Waits for resolved segments and takes them out as a ``TimeSeries``."""
        return TimeSeries(self._tsc, self._j_stream_time_series.poll(polling_interval), self._trs)

    def __next__(self):
        return TimeSeries(self._tsc, self._j_stream_time_series.poll(), self._trs)

    def __iter__(self):
        yield from until_end(self.__next__)

"""A keyed stream of segments."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import until_end
from tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries import MultiTimeSeries

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class SegmentFluvenna:
    """A keyed stream whose values are segments: each observation holds one window (a
    ``Maravell``) of its key's series at the window's time tick. It is consumed like a
    ``Fluvenna``."""

    def __init__(self, tsc, j_segment_stream, trs=None):
        self._tsc = tsc
        self._j_stream_mts: _engine.Stream = j_segment_stream
        self._trs = trs

    def run(self):
        """Drives the pipeline until its source is exhausted."""
        self._j_stream_mts.run()

    def add_sink(self, sink):
        """A new segment stream: this one with ``sink`` attached; its ``dump`` receives the
        segments that pass here."""
        return SegmentFluvenna(self._tsc, self._j_stream_mts.addSink(utils.JavaMultiDataSink(self._tsc, sink)))

    def peek(self):
        """The resolved segments as a ``MultiTimeSeries``, left in the stream; None when none."""
        j_opt = self._j_stream_mts.peek()
        return MultiTimeSeries(self._tsc, j_opt.get()) if j_opt.isPresent() else None

    def poll(self, polling_interval=-1):
        """Waits for resolved segments and takes them out as a ``MultiTimeSeries``."""
        return MultiTimeSeries(self._tsc, self._j_stream_mts.poll(polling_interval))

    def __next__(self):
        return MultiTimeSeries(self._tsc, self._j_stream_mts.poll())

    def __iter__(self):
        yield from until_end(self.__next__)

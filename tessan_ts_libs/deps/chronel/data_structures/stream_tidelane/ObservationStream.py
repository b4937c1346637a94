"""A stream of one series read observation by observation."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import until_end

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class ObservationStream:
    """A queue of observations taken one at a time: ``poll`` and ``__next__`` wait for the
    next one and remove it, ``peek`` shows it without waiting, iteration ends with the source."""

    def __init__(self, tsc, j_observation_stream):
        self._tsc = tsc
        self._j_observation_stream: _engine.Stream = j_observation_stream

    def _observation(self, j_observation):
        return self._tsc._python_view(j_observation)

    def poll(self, polling_interval=-1):
        """The next observation, waiting for it and checking every ``polling_interval``
        milliseconds."""
        return self._observation(self._j_observation_stream.poll(polling_interval))

    def __next__(self):
        return self._observation(self._j_observation_stream.poll())

    def peek(self):
        """The next observation, left in the stream; None when none is ready."""
        j_opt = self._j_observation_stream.peek()
        return self._observation(j_opt.get()) if j_opt.isPresent() else None

    def __iter__(self):
        j_iterator = self._j_observation_stream.iterator()
        for j_observation in until_end(j_iterator.next):
            yield self._observation(j_observation)

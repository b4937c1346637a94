from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils
from tessan_ts_libs.deps.chronel.data_structures._stream_helpers import until_end
from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Sarrowin:
    """A queue of observations that can be accessed in a streaming manner. An observation will
    have all values from all series associated with a time tick, as long as a value exists from
    that series."""

    def __init__(self, tsc, j_multi_observation_stream):
        self._tsc = tsc
        self._j_multi_observation_stream: _engine.Stream = j_multi_observation_stream
        self._obj_type = None

    def _observation(self, j_observation):
        j_values = j_observation.getValue()
        values = {}
        for key, value in j_values.items():
            values[key], self._obj_type = utils.cast_to_py_if_necessary(self._tsc, value, self._obj_type)
        return Observation(self._tsc, j_observation.getTimeTick(), values)

    def __iter__(self):
        j_iterator = self._j_multi_observation_stream.iterator()
        for j_observation in until_end(j_iterator.next):
            yield self._observation(j_observation)

    def __next__(self):
        return self._observation(self._j_multi_observation_stream.poll())

    def poll(self, polling_interval=1000):
        """Poll with blocking for the most recent observation and remove that observation from the queue.

        While no observation exists, the poll is repeated every ``polling_interval`` milliseconds.

        Parameters
        ----------
        polling_interval : int, optional
            how often to check for a new Observation til one is returned (default is 1000)

        Returns
        -------
        Observation
            the next observation
        """
        return self._observation(self._j_multi_observation_stream.poll(polling_interval))

    def peek(self):
        """Peek with non-blocking for the most recent observation.

        If no observation exists, return None.
        """
        j_opt = self._j_multi_observation_stream.peek()
        if j_opt.isPresent():
            return self._observation(j_opt.get())
        return None

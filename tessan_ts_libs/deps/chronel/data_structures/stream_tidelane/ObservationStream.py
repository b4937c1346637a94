"""A stream of one series read observation by observation."""


class ObservationStream:
    """A queue of observations taken one at a time: ``poll`` and ``__next__`` wait for the
    next one and remove it, ``peek`` shows it without waiting, iteration ends with the source."""

    def __init__(self, tsc, j_observation_stream):
        self._tsc = tsc
        self._j_observation_stream = j_observation_stream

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
        while True:
            try:
                j_observation = j_iterator.next()
            except StopIteration:
                return
            yield self._observation(j_observation)

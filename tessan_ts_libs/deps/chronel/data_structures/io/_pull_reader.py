"""The base of the pull readers, of one series and of a keyed stream."""

import abc


class PullReader(metaclass=abc.ABCMeta):
    """A source the engine polls: ``poll`` gives the elements that are ready (a list, possibly
    empty, or None once the source has ended) and ``parse`` turns one into what the stream
    carries. Both run on the thread that consumes the stream. The engine context is ``_tsc``."""

    def __init__(self):
        from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

        self._tsc = get_or_create()

    @abc.abstractmethod
    def poll(self):
        """The elements that are ready now; never waits."""

    @abc.abstractmethod
    def parse(self, message):
        """What the stream carries for one element that ``poll`` gave."""

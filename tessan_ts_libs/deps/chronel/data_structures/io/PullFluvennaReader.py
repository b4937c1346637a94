"""The base of the pull readers of a keyed stream."""

import abc


class PullFluvennaReader(metaclass=abc.ABCMeta):
    """A source the engine polls: ``poll`` gives the elements that are ready (a list, possibly
    empty, or None once the source has ended) and ``parse`` turns one into an engine ``Pair``
    of a key and an observation. The engine context is ``_tsc``."""

    def __init__(self):
        from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

        self._tsc = get_or_create()

    @abc.abstractmethod
    def poll(self):
        """The elements that are ready now; never waits."""

    @abc.abstractmethod
    def parse(self, message):
        """The engine pair of one element that ``poll`` gave."""

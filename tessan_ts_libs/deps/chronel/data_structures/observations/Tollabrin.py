"""The observation-collection factory."""

from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell


# The engine classes it calls are bound by bind_collection in engine/gateway/bind_collections.cc.
class Factory:
    """Makes observation collections bound to one engine context."""

    def __init__(self, tsc):
        self._tsc = tsc

    def empty(self):
        """A collection without an engine collection."""
        return Maravell(self._tsc)

    def builder(self):
        """A new series builder."""
        from tessan_ts_libs.deps.chronel.data_structures.observations.TSBuilder import TSBuilder

        return TSBuilder(self._tsc)

    def of(self, *observations):
        """The collection of the given observations, sorted by time tick (equal ticks in the
        order given)."""
        builder = self.builder()
        for observation in observations:
            builder.add(observation)
        return builder.result()

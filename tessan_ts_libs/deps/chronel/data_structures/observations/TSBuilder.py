"""Builds an observation collection one observation at a time."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class TSBuilder:
    """Collects observations; ``result()`` gives them as a ``Maravell`` sorted by time tick,
    equal ticks in the order added."""

    def __init__(self, tsc):
        self._tsc = tsc
        self._j_builder: _engine.ObservationCollectionBuilder = (
            tsc._jvm.com.qelmar.dovrane.time_series.core.utils.ObservationCollectionBuilder()
        )

    def add(self, observation):
        """Adds one ``Observation``; returns the builder."""
        self._j_builder.add(observation._j_observation)
        return self

    def result(self):
        from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell

        return Maravell(self._tsc, self._j_builder.result())

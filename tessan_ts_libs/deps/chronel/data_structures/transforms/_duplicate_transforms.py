"""The context's ``duplicate_transforms``: the engine's transforms of repeated values and
ticks."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_general in engine/gateway/bind_transforms.cc.
class DuplicateTransformFactory:
    def __init__(self, tsc):
        self._tsc = tsc

    def _duplicates(self) -> "type[_engine.DuplicateTransformers]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.core.core_transforms.duplicate.DuplicateTransformers

    def remove_consecutive_duplicate_values(self):
        return self._duplicates().removeConsecutiveDuplicateValues()

    def combine_duplicate_time_ticks(self, combine_strategy):
        """``combine_strategy`` receives the list of one tick's values and returns its value."""
        if not hasattr(type(combine_strategy), "__engine_role__"):
            combine_strategy = utils.UnaryMapFunction(self._tsc, combine_strategy)
        return self._duplicates().combineDuplicateTimeTicks(combine_strategy)

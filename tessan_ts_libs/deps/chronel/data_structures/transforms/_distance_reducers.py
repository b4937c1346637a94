"""The context's ``distance_reducers``: the engine's distances between two series."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures import utils

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# The engine classes it calls are bound by bind_distance_reducers in engine/gateway/bind_transforms.cc.
class DistanceReducerFactory:
    """Each method returns an engine binary reducer. A Python ``func`` of two values becomes a
    binary-map adapter; None takes the engine's own comparison (|a - b|, or equality)."""

    def __init__(self, tsc):
        self._tsc = tsc

    def _distance(self) -> "type[_engine.DistanceReducers]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.transforms.reducers.distance.DistanceReducers

    def _adapter(self, func):
        if func is None or hasattr(type(func), "__engine_role__"):
            return func
        return utils.BinaryMapFunction(self._tsc, func)

    def dl(self, func):
        return self._distance().dl(self._adapter(func))

    def jaro_winkler(self):
        return self._distance().jaroWinkler()

    def sbd(self):
        return self._distance().sbd()

    def dtw(self, func):
        return self._distance().dtw(self._adapter(func))

    def sakoe_chiba_dtw(self, func, constraint):
        return self._distance().sakoeChibaDtw(self._adapter(func), constraint)

    def itakura_parralelogram_dtw(self, func, constraint, center_offset_percentage):
        return self._distance().itakuraParallelogramDtw(self._adapter(func), constraint, center_offset_percentage)

    def manhattan(self, func):
        return self._distance().manhattan(self._adapter(func))

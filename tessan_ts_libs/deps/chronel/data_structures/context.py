"""The process's one engine context: the ``_jvm`` view, the gateway and the factories."""

import importlib
import threading

_TRANSFORMS = "tessan_ts_libs.deps.chronel.data_structures.transforms"

# The context's factories, by attribute: each is built from its module and class at its first
# use, with the context as its one argument (or, where a third entry says "jvm", the context's
# JVM view). The context therefore imports no factory, and a factory's wrappers may import this
# module without forming a cycle.
_FACTORIES = {
    "forecasters": ("tessan_ts_libs.deps.chronel.data_structures._forecasting_factory",
                    "ForecasterFactory"),
    "observations": ("tessan_ts_libs.deps.chronel.data_structures.observations.Tollabrin",
                     "Factory"),
    "multi_time_series": ("tessan_ts_libs.deps.chronel.data_structures.multi_tidelane.MultiTimeSeries",
                          "Factory"),
    "math_transforms": (f"{_TRANSFORMS}.Calcitrove", "Factory", "jvm"),
    "stat_transforms": (f"{_TRANSFORMS}.Numerelle", "Factory", "jvm"),
    "stat_reducers": (f"{_TRANSFORMS}.Aggrelon", "Factory", "jvm"),
    "general_reducers": (f"{_TRANSFORMS}.Condenvar", "Factory"),
    "math_reducers": (f"{_TRANSFORMS}._math_reducers", "MathReducerFactory"),
    "distance_reducers": (f"{_TRANSFORMS}._distance_reducers", "DistanceReducerFactory"),
    "duplicate_transforms": (f"{_TRANSFORMS}._duplicate_transforms", "DuplicateTransformFactory"),
}
# Other spellings of a factory attribute; each names the same factory object.
_FACTORY_ALIASES = {"multi_tidelane": "multi_time_series"}

_lock = threading.Lock()
_context = None

# How Python code sees each engine type that it sees wrapped, made at the first view so that a
# view imports nothing.
_views = None


def _load_views():
    global _views
    from tessan_ts_libs.deps.chronel import _engine
    from tessan_ts_libs.deps.chronel.data_structures.observations.Maravell import Maravell
    from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import Observation

    def observation(tsc, value):
        return Observation(tsc, value.getTimeTick(), tsc._python_view(value.getValue()))

    _views = {_engine.Observation: observation, _engine.ObservationCollection: Maravell}
    return _views


class TSContext:
    """Entry to the in-process engine. Never pickled: wrappers restore through
    ``get_or_create``."""

    def __init__(self):
        from tessan_ts_libs.deps.chronel import _engine
        from tessan_ts_libs.deps.chronel.data_structures._jvm_view import Gateway, jvm_view

        self._jvm = jvm_view(_engine)
        self._gateway = Gateway(_engine)
        self._factories = {}
        self._factories_lock = threading.Lock()

    def __getattr__(self, name):
        canonical = _FACTORY_ALIASES.get(name, name)
        if name.startswith("_") or canonical not in _FACTORIES:
            raise AttributeError(f"{type(self).__name__!r} object has no attribute {name!r}")
        with self._factories_lock:
            factory = self._factories.get(canonical)
            if factory is None:
                module, cls, *given = _FACTORIES[canonical]
                argument = self._jvm if given == ["jvm"] else self
                factory = getattr(importlib.import_module(module), cls)(argument)
                self._factories[canonical] = factory
        return factory

    def anomaly_detector(self, confidence):
        from tessan_ts_libs.deps.chronel.data_structures.forecasting.AnomalyDetector import (
            AnomalyDetector,
        )
        return AnomalyDetector(confidence)

    def observation(self, time_tick, value):
        """An ``Observation`` of ``value`` at ``time_tick``."""
        from tessan_ts_libs.deps.chronel.data_structures.observations.Observation import (
            Observation,
        )
        return Observation(self, time_tick, value)

    def _python_view(self, value):
        """An engine value as Python code sees it: engine observations and collections wrapped
        (``Observation``, ``Maravell``); anything else as it is."""
        view = (_views or _load_views()).get(type(value))
        return value if view is None else view(self, value)

    def record(self, **kwargs):
        """An engine record (a ``JavaMap``) of the keyword arguments, in order."""
        from tessan_ts_libs.deps.chronel.data_structures import utils
        return utils.cast_to_j_if_necessary(dict(kwargs), self)

    def __reduce__(self):
        raise TypeError("the engine context cannot be pickled; restore through get_or_create()")


def get_or_create():
    """The process's one context, created at the first call."""
    global _context
    if _context is None:
        with _lock:
            if _context is None:
                from tessan_ts_libs.deps.chronel import _engine

                _context = TSContext()
                _engine.set_process_context(_context)
    return _context

"""The process's one engine context: the ``_jvm`` view, the gateway and the factories."""

import importlib
import threading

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


def _module(name):
    """The module ``name`` below ``data_structures``, imported by its name. Only for the factories
    whose modules import this one back (a model restored from a pickle), where an import
    statement, even in a function, would close an import cycle."""
    return importlib.import_module(f"{__package__}.{name}")


class _Factory:
    """A context attribute: the factory ``make(tsc)`` returns, made at the first read and kept.
    Each ``make`` imports its factory's module inside its body: the factories' wrappers import
    this module, so importing them here would close an import cycle."""

    def __init__(self, make):
        self._make, self.__doc__ = make, make.__doc__

    def __set_name__(self, owner, name):
        self._name = name

    def __get__(self, tsc, owner=None):
        if tsc is None:
            return self
        with tsc._factories_lock:
            # Kept in the instance, which a non-data descriptor's later reads find first.
            factory = tsc.__dict__.get(self._name)
            if factory is None:
                factory = tsc.__dict__[self._name] = self._make(tsc)
        return factory


class TSContext:
    """Entry to the in-process engine. Never pickled: wrappers restore through
    ``get_or_create``."""

    def __init__(self):
        from tessan_ts_libs.deps.chronel import _engine
        from tessan_ts_libs.deps.chronel.data_structures._jvm_view import Gateway, jvm_view

        self._jvm: _engine.JvmView = jvm_view(_engine)
        self._gateway = Gateway(_engine)
        self._factories_lock = threading.Lock()

    # The factories, each made at its first read and the same object afterwards.
    @_Factory
    def forecasters(tsc):
        return _module("_forecasting_factory").ForecasterFactory(tsc)

    @_Factory
    def observations(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.observations.Tollabrin import Factory

        return Factory(tsc)

    @_Factory
    def multi_time_series(tsc):
        return _module("multi_tidelane.MultiTimeSeries").Factory(tsc)

    multi_tidelane = property(lambda tsc: tsc.multi_time_series, doc="The ``multi_time_series`` factory.")

    @_Factory
    def math_transforms(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms.Calcitrove import Factory

        return Factory(tsc._jvm)

    @_Factory
    def stat_transforms(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms.Numerelle import Factory

        return Factory(tsc._jvm)

    @_Factory
    def stat_reducers(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms.Aggrelon import Factory

        return Factory(tsc._jvm)

    @_Factory
    def general_reducers(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms.Condenvar import Factory

        return Factory(tsc)

    @_Factory
    def math_reducers(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms._math_reducers import MathReducerFactory

        return MathReducerFactory(tsc)

    @_Factory
    def distance_reducers(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms._distance_reducers import DistanceReducerFactory

        return DistanceReducerFactory(tsc)

    @_Factory
    def duplicate_transforms(tsc):
        from tessan_ts_libs.deps.chronel.data_structures.transforms._duplicate_transforms import (
            DuplicateTransformFactory,
        )

        return DuplicateTransformFactory(tsc)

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

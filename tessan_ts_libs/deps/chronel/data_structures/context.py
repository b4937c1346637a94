"""The process's one engine context: the ``_jvm`` view, the gateway and the factories."""

import threading

_lock = threading.Lock()
_context = None


class TSContext:
    """Entry to the in-process engine. Never pickled: wrappers restore through
    ``get_or_create``."""

    def __init__(self):
        from tessan_ts_libs.deps.chronel import _engine
        from tessan_ts_libs.deps.chronel.data_structures._forecasting_factory import ForecasterFactory
        from tessan_ts_libs.deps.chronel.data_structures._jvm_view import Gateway, jvm_view

        self._jvm = jvm_view(_engine.registry())
        self._gateway = Gateway(_engine)
        self.forecasters = ForecasterFactory(self)

    def anomaly_detector(self, confidence):
        from tessan_ts_libs.deps.chronel.data_structures.forecasting.AnomalyDetector import (
            AnomalyDetector,
        )
        return AnomalyDetector(confidence)

    def __reduce__(self):
        raise TypeError("the engine context cannot be pickled; restore through get_or_create()")


def get_or_create():
    """The process's one context, created at the first call."""
    global _context
    if _context is None:
        with _lock:
            if _context is None:
                _context = TSContext()
    return _context

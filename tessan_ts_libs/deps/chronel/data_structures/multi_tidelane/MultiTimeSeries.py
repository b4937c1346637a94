"""The Python view of an engine multi-series: time series by key."""

from typing import TYPE_CHECKING

from tessan_ts_libs.deps.chronel.data_structures.tidelane.TimeSeries import TimeSeries

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class MultiTimeSeries:
    """Time series by key (integers or texts), keys in key order."""

    def __init__(self, tsc, j_mts):
        self._tsc = tsc
        self._j_mts: _engine.MultiTimeSeries = j_mts

    def keys(self):
        return list(self._j_mts.keys())

    def get(self, key):
        """The series of ``key``, or None."""
        j_ts = self._j_mts.get(key)
        return None if j_ts is None else TimeSeries(self._tsc, j_ts)

    def __getitem__(self, key):
        found = self.get(key)
        if found is None:
            raise KeyError(key)
        return found

    def __len__(self):
        return len(self._j_mts.keys())

    def cache(self):
        """Reads every reader-backed series now; returns the multi-series."""
        self._j_mts.cache()
        return self

    def reduce(self, reducer):
        """A dict from key to the reducer's value over that key's series."""
        from tessan_ts_libs.deps.chronel import _engine
        from tessan_ts_libs.deps.chronel.data_structures.Stats import Stats

        return {
            key: Stats(self._tsc, value) if isinstance(value, _engine.Statistics) else value
            for key, value in self._j_mts.reduce(reducer).items()
        }

    def writer(self):
        """A writer (``Scribona``) of this multi-series."""
        from tessan_ts_libs.deps.chronel.data_structures.io.Scribona import Scribona

        return Scribona(self._tsc, self._j_mts.writer())


# The engine classes it calls are bound by bind_multiseries in engine/gateway/bind_multiseries.cc.
class Factory:
    """Builds multi-series: from a dict of series, or from an object file."""

    def __init__(self, tsc):
        self._tsc = tsc

    def _engine_class(self) -> "type[_engine.MultiTimeSeries]":
        return self._tsc._jvm.com.qelmar.dovrane.time_series.core.timeseries.MultiTimeSeries

    def dict(self, mapping):
        """A multi-series of ``mapping`` (key -> ``TimeSeries``)."""
        from tessan_ts_libs.deps.chronel.java_collections import MapConverter

        j_map = MapConverter().convert({k: ts._j_ts for k, ts in mapping.items()}, self._tsc._gateway._gateway_client)
        return MultiTimeSeries(self._tsc, self._engine_class().fromMap(j_map))

    def object_file(self, path):
        """The multi-series that ``Scribona.object_file`` wrote at ``path``."""
        return MultiTimeSeries(self._tsc, self._engine_class().readObjectFile(path))

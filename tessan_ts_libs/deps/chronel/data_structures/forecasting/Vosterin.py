"""The engine's online forecasting model, held through the gateway."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


class Vosterin:
    """One online forecasting model of the engine.

    It is updated with scalar observations as they arrive and forecasts from its most recent
    updates. Every operation forwards to the engine model (or to the engine's connector) and
    returns the engine's answer unchanged.
    """

    def __init__(self, jvm, algorithm, j_fm=None):
        self._jvm: _engine.JvmView = jvm
        if j_fm is None:
            j_fm = self._jvm.com.qelmar.dovrane.time_series.forecasting.models.Vosterin(algorithm)
        self._j_fm: _engine.Vosterin = j_fm
        self._time_units = self._jvm.com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits.Undefined

    def __getstate__(self):
        connector = self._jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector
        return {"j_fm": connector.serializeModel(self._j_fm)}

    def __setstate__(self, d):
        from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

        tsc = get_or_create()
        self._jvm = tsc._jvm
        connector = self._jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector
        self._j_fm = connector.deserializeModel(d["j_fm"])
        self._time_units = self._jvm.com.qelmar.dovrane.time_series.forecasting.timeseries.TimeUnits.Undefined

    def is_initialized(self):
        """True when the model has been initialised and can forecast."""
        return self._j_fm.isInitialized()

    def update_model(self, timestamp, value):
        """Trains the model: two lists (time ticks, values) in one bulk call, or one int time
        tick with an int or float value."""
        if isinstance(timestamp, list) and isinstance(value, list):
            connector = self._jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector
            connector.bulkTrain(self._j_fm, str(timestamp), str(value))
        elif isinstance(timestamp, int) and isinstance(value, (float, int)):
            self._j_fm.updateModel(self._time_units, timestamp, value)
        else:
            raise TypeError("you must provide either 2 lists or an int and float")

    def forecast_at(self, at):
        """The forecast for time tick ``at``."""
        return self._j_fm.forecastAt(at)

    def bounds_at(self, at, confidence):
        """The (lower, upper) pair around the forecast for ``at`` at probability ``confidence``."""
        return self._j_fm.boundsAt(at, confidence)

    def error_at(self, at):
        """The error estimate of the forecast for ``at``; NaN when there is none."""
        return self._j_fm.errorAt(at)

    def reset_model(self):
        """Returns the engine model to its uninitialised state."""
        self._j_fm.resetModel()

    def save(self, path):
        """Writes the model to the file at ``path`` in the engine's format."""
        connector = self._jvm.com.qelmar.dovrane.time_series.transforms.forecastors.PythonConnector
        connector.saveVosterin(self._j_fm, path)

    @property
    def average_interval(self):
        """The average interval between update ticks; -1 for at most one update."""
        return self._j_fm.getAverageInterval()

    @property
    def error_horizon_length(self):
        """The error horizon length; 0 when not set."""
        return self._j_fm.getErrorHorizonLength()

    @property
    def initial_time_updated(self):
        """The first time tick the model was updated with; negative while it is not
        initialised."""
        return self._j_fm.getInitialTimeUpdated()

    @property
    def last_time_updated(self):
        """The most recent time tick the model was updated with; negative before any update."""
        return self._j_fm.getLastTimeUpdated()

    def __str__(self):
        return self._j_fm.toString()

    def __repr__(self):
        return self._j_fm.toString()

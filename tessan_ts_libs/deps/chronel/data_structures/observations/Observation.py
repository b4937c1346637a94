"""One observation of a series: a time tick and a value."""

from tessan_ts_libs.deps.chronel.data_structures import utils


class Observation:
    """An observation (``time_tick``, ``value``). Its engine form is made at first use."""

    __slots__ = ("_tsc", "_time_tick", "_value", "_j_obs")

    def __init__(self, tsc, time_tick, value):
        self._tsc = tsc
        self._time_tick = time_tick
        self._value = value
        self._j_obs = None

    @property
    def time_tick(self):
        return self._time_tick

    @property
    def value(self):
        return self._value

    @property
    def _j_observation(self):
        if self._j_obs is None:
            engine_class = self._tsc._jvm.com.qelmar.dovrane.time_series.core.utils.Observation
            self._j_obs = engine_class(self._time_tick,
                                       utils.cast_to_j_if_necessary(self._value, self._tsc))
        return self._j_obs

    def __eq__(self, other):
        if not isinstance(other, Observation):
            return NotImplemented
        return self._time_tick == other._time_tick and _same(self._value, other._value)

    def __hash__(self):
        return hash(self._time_tick)

    def __repr__(self):
        return f"({self._time_tick},{self._value!r})"

    def __str__(self):
        return f"({self._time_tick},{self._value})"


def _same(a, b):
    # NaN equals NaN here, as in the engine's collections.
    return a == b or (a != a and b != b)

"""One observation of a series: a time tick and a value."""

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures import utils


class Observation(_engine.ObservationFields):
    """An observation (``time_tick``, ``value``), made as ``Observation(tsc, time_tick, value)``.
    Its fields ``_tsc``, ``_time_tick``, ``_value`` and ``_j_obs`` live in the engine's base
    class, which the gateway reads directly; its engine form is made at first use."""

    __slots__ = ()

    @property
    def time_tick(self):
        return self._time_tick

    @property
    def value(self):
        return self._value

    @property
    def _j_observation(self):
        made = self._j_obs
        if made is None:
            value = self._value
            if type(value) not in _PLAIN:
                value = utils.cast_to_j_if_necessary(value, self._tsc)
            made = self._j_obs = _engine.Observation(self._time_tick, value)
        return made

    def __eq__(self, other):
        if not isinstance(other, Observation):
            return NotImplemented
        return self._time_tick == other._time_tick and _equal_or_both_nan(self._value, other._value)

    def __hash__(self):
        return hash(self._time_tick)

    def __repr__(self):
        return f"({self._time_tick},{self._value!r})"

    def __str__(self):
        return f"({self._time_tick},{self._value})"


utils.UnaryMapFunctionTupleResultingInOptional._observation_type = Observation
# Parsers make one per line: the class call goes straight to the base's constructor.
_engine.construct_directly(Observation)


def engine_forms(items):
    """The ``_j_observation`` of each item, made in one engine call where they are missing."""
    return _engine.engine_observations(items, Observation)


# Values the engine takes as they are.
_PLAIN = frozenset((type(None), bool, int, float, str))


def _equal_or_both_nan(a, b):
    # NaN equals NaN here, as in the engine's collections.
    return a == b or (a != a and b != b)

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
        made = self._j_obs
        if made is None:
            value = self._value
            if type(value) not in _PLAIN:
                value = utils.cast_to_j_if_necessary(value, self._tsc)
            made = self._j_obs = _engine_observation()(self._time_tick, value)
        return made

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


utils.UnaryMapFunctionTupleResultingInOptional._observation_type = Observation


def engine_forms(items):
    """The ``_j_observation`` of each item, made in one engine call where they are missing."""
    from tessan_ts_libs.deps.chronel import _engine

    return _engine.engine_observations(items, Observation)


# Values the engine takes as they are.
_PLAIN = frozenset((type(None), bool, int, float, str))
_ENGINE_CLASS = []


def _engine_observation():
    """The engine's observation class (looked up once)."""
    if not _ENGINE_CLASS:
        from tessan_ts_libs.deps.chronel import _engine

        _ENGINE_CLASS.append(_engine.Observation)
    return _ENGINE_CLASS[0]


def _same(a, b):
    # NaN equals NaN here, as in the engine's collections.
    return a == b or (a != a and b != b)

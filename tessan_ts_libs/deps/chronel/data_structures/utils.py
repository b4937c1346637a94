"""Adapters that carry Python callables and user objects to the engine, and the cast helpers
between Python values and engine values.

Each adapter's class names its ``__engine_role__``; the gateway calls the adapter, and the
adapter turns engine observations and collections into ``Observation`` and ``Maravell``
wrappers before calling the user's code, and the user's answer back into engine values."""

import numpy as np


def _engine():
    from tessan_ts_libs.deps.chronel import _engine
    return _engine


def _to_py(tsc, value):
    """An engine value as the user's code sees it: the context wraps engine observations and
    collections; other values pass as they are."""
    return tsc._python_view(value)


# Wrappers expose their engine object under one of these names.
_ENGINE_FORMS = ("_j_observation", "_j_observations", "_j_ts", "_j_trs", "_j_mts")
_PLAIN = (type(None), bool, int, float, str)


def _to_engine(value):
    """A user answer in engine form: wrappers give their engine object."""
    if isinstance(value, _PLAIN):
        return value
    for name in _ENGINE_FORMS:
        form = getattr(value, name, _PLAIN)
        if form is not _PLAIN:
            return form
    return value


def cast_to_j_if_necessary(value, tsc):
    """One Python value in a form the gateway hands to the engine: lists and tuples become
    engine lists and dicts engine maps (elements cast the same way), numpy arrays lists of
    their numbers, wrappers their engine objects; anything else goes as it is."""
    if type(value) in _PLAIN:
        return value
    if isinstance(value, np.floating):
        return float(value)
    if isinstance(value, np.generic):
        return value.item()
    engine = _engine()
    if isinstance(value, np.ndarray):
        return engine.java_list(value.tolist())
    if isinstance(value, (list, tuple)):
        return engine.java_list([cast_to_j_if_necessary(v, tsc) for v in value])
    if isinstance(value, dict):
        return engine.java_map({k: cast_to_j_if_necessary(v, tsc) for k, v in value.items()})
    return _to_engine(value)


def cast_to_py_if_necessary(tsc, value, obj_type=None):
    """One engine value for Python, and its type as the marker to hand back next time.
    Engine lists stay ``JavaList`` (callers test for them); engine observations and
    collections become their wrappers. The marker is a hint only: every value is checked."""
    out = _to_py(tsc, value)
    return out, type(out)


class UnaryMapFunction:
    """A function of one value: its answer becomes the new value."""

    __engine_role__ = "unary_map"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, value):
        return _to_engine(self._func(_to_py(self._tsc, value)))


class BinaryMapFunction:
    """A function of two values (a join's left and right, or a key and its value): its answer
    becomes the new value."""

    __engine_role__ = "binary_map"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, left, right):
        return _to_engine(self._func(_to_py(self._tsc, left), _to_py(self._tsc, right)))


class FilterFunction:
    """A predicate of one value: the Python truth of its answer keeps the value."""

    __engine_role__ = "filter"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, value):
        return self._func(_to_py(self._tsc, value))


class Function:
    """A function of one value whose answer is that value's time tick."""

    __engine_role__ = "ts_function"

    def __init__(self, ts_func):
        self._ts_func = ts_func

    def __call__(self, value):
        return self._ts_func(value)


class Interpolator:
    """A user interpolator ``f(history, future, tick)``: the neighbours as ``Maravell``
    collections (history oldest first, future nearest first); None leaves the value null."""

    __engine_role__ = "interpolator"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, history, future, tick):
        return _to_engine(self._func(_to_py(self._tsc, history), _to_py(self._tsc, future), tick))


class JavaTimeSeriesReader:
    """A user reader: its ``read()`` is called once and gives an iterable of ``Observation``s."""

    __engine_role__ = "series_reader"

    def __init__(self, tsc, reader):
        self._tsc = tsc
        self._reader = reader

    def read(self):
        return [_to_engine(observation) for observation in self._reader.read()]


class JavaMultiScrivelle:
    """A user multi-series write format: ``write(observations, encode_key, encode_value,
    options)`` with a dict from key to ``Maravell``, the writer's two encoders and its options."""

    __engine_role__ = "multi_write_format"

    def __init__(self, tsc, fmt):
        self._tsc = tsc
        self._fmt = fmt

    def write(self, observations, encode_key, encode_value, options):
        wrapped = {key: _to_py(self._tsc, c) for key, c in observations.items()}
        return self._fmt.write(wrapped, encode_key, encode_value, options)

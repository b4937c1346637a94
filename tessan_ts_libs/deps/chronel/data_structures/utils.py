"""Adapters that carry Python callables and user objects to the engine, and the cast helpers
between Python values and engine values.

Each adapter's class names its ``__engine_role__``; the gateway calls the adapter, and the
adapter turns engine observations and collections into ``Observation`` and ``Maravell``
wrappers before calling the user's code, and the user's answer back into engine values.

An adapter whose class sets ``__engine_direct__`` lets the gateway skip its ``__call__`` when
every argument is None, a bool, an int, a float or a text (values it passes on as they are):
the gateway then calls ``_func`` itself and hands a result that is not of those types to
``_answer``, which the adapter defines when its answers need converting."""

import numpy as np


def _engine():
    from tessan_ts_libs.deps.chronel import _engine

    return _engine


_ENGINE_OBJECT = []


def _engine_object():
    """The base class of the engine's bound objects (looked up once)."""
    if not _ENGINE_OBJECT:
        _ENGINE_OBJECT.append(_engine().EngineObject)
    return _ENGINE_OBJECT[0]


def _to_py(tsc, value):
    """An engine value as the user's code sees it: the context wraps engine observations and
    collections; other values pass as they are."""
    if type(value) in _PLAIN:
        return value
    return tsc._python_view(value)


# Wrappers expose their engine object under one of these names.
_ENGINE_FORMS = ("_j_observation", "_j_observations", "_j_ts", "_j_trs", "_j_mts")
_PLAIN = (type(None), bool, int, float, str)


def _to_engine(value):
    """A user answer in engine form: wrappers give their engine object."""
    if isinstance(value, _PLAIN) or isinstance(value, _engine_object()):
        return value
    for name in _ENGINE_FORMS:
        form = getattr(value, name, _PLAIN)
        if form is not _PLAIN:
            return form
    return value


def _iterable(value):
    """Whether ``value`` can be iterated, as the engine's reader check sees it: its type has
    ``__iter__`` or is a sequence."""
    kind = type(value)
    return getattr(kind, "__iter__", None) is not None or hasattr(kind, "__getitem__")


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


def numeric_column(value):
    """A one-dimensional NumPy array of numbers as float64 or int64 in native order, the forms
    the engine copies in one pass; None for anything else. Narrower floats and integers widen
    exactly, as their elements do one by one; uint64 (which may not fit) is left out."""
    if type(value) is not np.ndarray or value.ndim != 1:
        return None
    kind, size = value.dtype.kind, value.dtype.itemsize
    if kind == "f" and size <= 8:
        return value.astype(np.float64, copy=False)
    if kind == "i" or (kind == "u" and size <= 4):
        return value.astype(np.int64, copy=False)
    return None


def cast_to_py_if_necessary(tsc, value, obj_type=None):
    """One engine value for Python, and its type as the marker to hand back next time.
    Engine lists stay ``JavaList`` (callers test for them); engine observations and
    collections become their wrappers. The marker is a hint only: every value is checked."""
    if type(value) in _PLAIN:  # nothing to wrap
        return value, type(value)
    out = _to_py(tsc, value)
    return out, type(out)


def _carry_expression(adapter, func, constants):
    """Lets the engine evaluate a non-callable ``func`` that is an engine expression (or, with
    ``constants``, any value, as its constant expression) instead of calling the adapter; a
    call of the adapter from Python evaluates it too."""
    try:
        _ = func.__call__
        return
    except Exception:
        pass
    from tessan_ts_libs.deps.chronel.functions.expressions import _wrap_object_expression

    expression = _wrap_object_expression(func) if constants else func
    if isinstance(expression, _engine().Expression):
        adapter.__engine_expression__ = expression
        adapter._func = lambda value: expression.evaluate(_to_engine(value))


class UnaryMapFunction:
    """A function of one value: its answer becomes the new value. In place of a function it
    takes an expression of ``functions.expressions``, or a constant, which the engine
    evaluates itself."""

    __engine_role__ = "unary_map"
    __engine_direct__ = True

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func
        _carry_expression(self, func, constants=True)

    def __call__(self, value):
        return _to_engine(self._func(_to_py(self._tsc, value)))

    _answer = staticmethod(_to_engine)


class BinaryMapFunction:
    """A function of two values (a join's left and right, or a key and its value): its answer
    becomes the new value."""

    __engine_role__ = "binary_map"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, left, right):
        return _to_engine(self._func(_to_py(self._tsc, left), _to_py(self._tsc, right)))


class FlatUnaryMapFunction:
    """A function of one value giving a list of values, each a new value at the same tick;
    None gives none."""

    __engine_role__ = "flat_map"

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, value):
        values = self._func(_to_py(self._tsc, value))
        return None if values is None else [_to_engine(v) for v in values]


class FilterFunction:
    """A predicate of one value: the Python truth of its answer keeps the value. In place of
    a predicate it takes an expression of ``functions.expressions``, which the engine
    evaluates itself."""

    __engine_role__ = "filter"
    __engine_direct__ = True

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func
        _carry_expression(self, func, constants=False)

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
        observations = self._reader.read()
        if not _iterable(observations):
            return observations  # the engine names the reader and what it gave
        return [_to_engine(observation) for observation in observations]

    def __repr__(self):
        return f"JavaTimeSeriesReader({self._reader!r})"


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


class JavaDataSink:
    """A user sink of a stream of one series: its ``dump`` gets each batch that passes, as a
    ``Maravell``."""

    __engine_role__ = "sink"

    def __init__(self, tsc, data_sink):
        self._tsc = tsc
        self._data_sink = data_sink

    def dump(self, observations):
        self._data_sink.dump(_to_py(self._tsc, observations))


class JavaMultiDataSink:
    """A user sink of a keyed stream: its ``dump`` gets each batch that passes, as a dict from
    key to ``Maravell``."""

    __engine_role__ = "multi_sink"

    def __init__(self, tsc, multi_data_sink):
        self._tsc = tsc
        self._multi_data_sink = multi_data_sink

    def dump(self, observations):
        self._multi_data_sink.dump({key: _to_py(self._tsc, c) for key, c in observations.items()})


class JavaPullRivoletReader:
    """A pull reader of a stream of one series: the reader's ``poll()`` gives a list (None at
    the end of the source) and its ``parse(element)`` an observation. The adapter parses the
    whole list in ``poll``, so the engine gets engine values in one call."""

    __engine_role__ = "pull_reader"
    __engine_parsed__ = True
    # The gateway may call the reader's own ``poll`` and ``parse`` and hand ``_answer`` each
    # parsed element that is not already an engine object, as ``poll`` here would.
    __engine_direct__ = True
    _answer = staticmethod(_to_engine)

    def __init__(self, reader):
        self._reader = reader

    def poll(self):
        batch = self._reader.poll()
        if batch is None:
            return None
        parse = self._reader.parse
        return [_to_engine(parse(element)) for element in batch]

    def parse(self, element):
        return element


class JavaPullFluvennaReader(JavaPullRivoletReader):
    """A pull reader of a keyed stream: ``parse(element)`` gives an engine ``Pair`` of a key
    and an observation."""

    __engine_role__ = "pull_keyed_reader"


class _PushEmitter:
    """What a push reader hands its (key, ``Observation``) pairs to; any thread may call it."""

    __slots__ = ("_emitter",)

    def __init__(self, emitter):
        self._emitter = emitter

    def emit(self, pair):
        if isinstance(pair, (tuple, list)):
            pair = _engine().java_list([_to_engine(item) for item in pair])
        self._emitter.emit(pair)

    def end(self):
        self._emitter.end()


class JavaPushFluvennaReader:
    """A push reader of a keyed stream: its ``start(emitter)`` is called once, and it then
    emits (key, ``Observation``) pairs from threads of its own and ends with ``end()``."""

    __engine_role__ = "push_keyed_reader"

    def __init__(self, reader):
        if not callable(getattr(reader, "start", None)):
            raise TypeError(f"a push reader needs a start(emitter) method, got {type(reader).__name__}")
        self._reader = reader

    def start(self, emitter):
        self._reader.start(_PushEmitter(emitter))


class UnaryMapFunctionTupleResultingInOptional:
    """A line parser of a text file: ``func(line)`` gives (key, ``Observation``), or None to
    skip the line."""

    __engine_role__ = "line_parser"
    __engine_direct__ = True
    # The gateway reads a (key, observation) answer of this class (set by the observation's
    # module) without its engine form.
    _observation_type = None

    def __init__(self, tsc, func):
        self._tsc = tsc
        self._func = func

    def __call__(self, line):
        return self._answer(self._func(line))

    @staticmethod
    def _answer(parsed):
        if parsed is None:
            return None
        if not isinstance(parsed, (tuple, list)):
            raise TypeError(f"a line parser must return (key, Observation) or None, got {type(parsed).__name__}")
        return _engine().java_list([_to_engine(item) for item in parsed])

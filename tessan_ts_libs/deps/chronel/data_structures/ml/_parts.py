"""What the Python views of mined patterns share.

Reading a model's answer back fetches every pattern's engine object and items in one engine call
(``_engine.mined_parts``) and makes all the views then. Their statistics views start without
their engine objects: wrapping those for Python, two a pattern, was most of the cost of reading
back, and many uses never read statistics. The first read of any pattern's statistics fetches
them for the whole answer in one more call (``_engine.mined_statistics``)."""

import gc

from tessan_ts_libs.deps.chronel import _engine
from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DurationStatistics import DurationStatistics
from tessan_ts_libs.deps.chronel.exceptions import EngineError


def held(cls, *parts):
    """A ``cls`` view given ``parts`` by its ``_hold``, without the engine calls of its constructor."""
    made = object.__new__(cls)
    made._hold(*parts)
    return made


def read_into_python(what, build):
    """``build()`` with the cyclic collector paused. Should memory run out, in the engine or in
    the interpreter, an ``EngineError`` (OutOfMemory) naming ``what`` is raised once what was
    built so far is released."""
    # The views make no reference cycles, yet each one made counts towards the collector's
    # next pass, and its full passes walk every object alive: over a large answer they took
    # about as long as the reading itself.
    collecting = gc.isenabled()
    gc.disable()
    try:
        return build()
    except MemoryError:
        pass
    except EngineError as e:
        if e.kind != "OutOfMemory":
            raise
    finally:
        if collecting:
            gc.enable()
    message = f"out of memory while reading {what} into Python"
    error = EngineError(f"OutOfMemory: {message}")
    error.kind, error.engine_message = "OutOfMemory", message
    raise error


class UnreadStatistics:
    """The statistics views of one answer read back, made without their engine objects, and
    the engine patterns that have them. The views hold no reference back, so an answer makes
    no reference cycle; what is held here is let go once the statistics are read."""

    __slots__ = ("_j_patterns", "_views", "_what")

    def __init__(self, j_patterns, what):
        self._j_patterns = j_patterns
        self._views = []
        self._what = f"the statistics of {what}"

    def view(self, cls):
        """A new ``cls`` view of the next pattern's statistics, holding a duration view."""
        made = object.__new__(cls)
        made._duration_statistics = object.__new__(DurationStatistics)
        self._views.append(made)
        return made

    def read(self):
        """Gives every view its engine objects, unless that is done."""
        views = self._views
        if views is None:
            return

        def fill():
            for view, (j_statistics, j_duration_statistics) in zip(views, _engine.mined_statistics(self._j_patterns)):
                view._j_statistics = j_statistics
                view._duration_statistics._j_duration_statistics = j_duration_statistics

        read_into_python(self._what, fill)
        # Only once every view is whole: a thread that reads meanwhile fills them again itself.
        self._views = self._j_patterns = None


def read_statistics(view):
    """The statistics of a pattern view (the same object at every read). Of a view read back,
    the first read gives the answer's statistics their engine objects."""
    unread = view._unread
    if unread is not None:
        unread.read()
        view._unread = None
    return view._statistics


class asked:
    """A view's engine object that its constructor sets or, for a view of a part of the mined
    pattern ``_j_pattern``, that the pattern answers by ``method`` on first use. It is then set in
    the view under the same name, where later reads find it as a plain attribute."""

    def __init__(self, method):
        self._method = method

    def __set_name__(self, owner, name):
        self._name = name

    def __get__(self, view, owner=None):
        if view is None:
            return self
        j = getattr(view._j_pattern, self._method)()
        setattr(view, self._name, j)
        return j

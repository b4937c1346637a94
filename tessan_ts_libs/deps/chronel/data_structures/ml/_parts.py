"""What the Python views of mined patterns share. Reading a model's answer back fetches every
pattern's parts in one engine call (``_engine.mined_parts``) and makes all the views then, while
the cyclic collector is paused, each given its parts by its ``_hold``, which its constructor also
ends with."""

from tessan_ts_libs.deps.chronel.data_structures.ml.itemset_mining.DurationStatistics import DurationStatistics


def held(cls, *parts):
    """A ``cls`` view given ``parts`` by its ``_hold``, without the engine calls of its constructor."""
    made = object.__new__(cls)
    made._hold(*parts)
    return made


def statistics_of(cls, j_statistics, j_duration_statistics):
    """Statistics of class ``cls`` holding their duration statistics."""
    return held(cls, j_statistics, DurationStatistics(j_duration_statistics))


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

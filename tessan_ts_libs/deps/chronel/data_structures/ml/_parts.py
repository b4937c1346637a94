"""What the Python views of mined patterns share. Reading a model's answer back fetches every
pattern's engine object and a copy of its items in one engine call (``_engine.mined_parts``)
and makes all the views then, while the cyclic collector is paused. The engine objects of a
pattern's statistics, their durations and a sub-sequence's sequence are asked of the pattern
only when first used: an answer then reads back with one engine wrapper a pattern, and asking
for one later makes no Python object the collector tracks."""


def held(cls, *parts):
    """A ``cls`` view given ``parts`` by its ``_hold``, without the engine calls of its constructor."""
    made = object.__new__(cls)
    made._hold(*parts)
    return made


class asked:
    """A view's engine object: set by its constructor or, for a view of a part of the mined
    pattern ``_j_pattern``, answered by the pattern along ``path`` on first use and then set in
    the view under the same name, where later reads find it as a plain attribute."""

    def __init__(self, *path):
        self._path = path

    def __set_name__(self, owner, name):
        self._name = name

    def __get__(self, view, owner=None):
        if view is None:
            return self
        j = view._j_pattern
        for step in self._path:
            j = getattr(j, step)()
        setattr(view, self._name, j)
        return j


def part_of(cls, j_pattern):
    """A ``cls`` view of a part of the mined pattern ``j_pattern``, whose engine object is asked for
    on first use."""
    made = object.__new__(cls)
    made._j_pattern = j_pattern
    return made

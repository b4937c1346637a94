"""What the Python views of mined patterns share. A view holds its engine pattern and a copy of
its items, no more: its statistics, their durations and a sub-sequence's engine sequence are
asked of the engine when first used. A model's answer then reads back with one engine wrapper a
pattern, all patterns' parts fetched in one engine call (``_engine.mined_parts``) and each view
given them by its ``_hold``, which its constructor also ends with."""


def held(cls, *parts):
    """A ``cls`` view given ``parts`` by its ``_hold``, without the engine calls of its constructor."""
    made = object.__new__(cls)
    made._hold(*parts)
    return made


class fetched:
    """A read-only attribute of a view, made by the decorated method on first use and then kept."""

    def __init__(self, make):
        self._make = make
        self._name = make.__name__
        self.__doc__ = make.__doc__

    def __get__(self, view, owner=None):
        if view is None:
            return self
        kept = view.__dict__
        made = kept.get(self._name)
        if made is None:
            # setdefault: threads that race here all answer the first one kept.
            made = kept.setdefault(self._name, self._make(view))
        return made

    def __set__(self, view, value):
        raise AttributeError(f"attribute '{self._name}' of '{type(view).__name__}' object has no setter")

"""The engine's built-in interpolators, for ``fillna`` of a series.

Each fills a missing value at a tick from up to two non-missing neighbours on either side."""

from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


def _builtin() -> "type[_engine.Interpolators]":
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create

    return get_or_create()._jvm.com.qelmar.dovrane.time_series.transforms.utils.interpolators.Interpolators


def linear():
    """Linear in ticks between the neighbours; after the last value, along the line of the last
    two; before the first, the first value."""
    return _builtin().linear()


def cubic(fill_value):
    """The cubic through two neighbours on each side; ``fill_value`` where either side has
    fewer than two."""
    return _builtin().cubic(fill_value)


def nearest():
    """The nearer neighbour in ticks (the earlier on a tie)."""
    return _builtin().nearest()


def next(default_value):  # noqa: A001 - the interpolator's own name
    """The next value, else ``default_value``."""
    return _builtin().next(default_value)


def prev(default_value):
    """The previous value, else ``default_value``."""
    return _builtin().prev(default_value)


def fill(value):
    """Always ``value``."""
    return _builtin().fill(value)

"""Client of the time-series engine. Importing it starts no engine work."""

from tessan_ts_libs.deps.chronel import forecasters
from tessan_ts_libs.deps.chronel.functions import interpolators  # noqa: F401

__all__ = ["forecasters", "tidelane"]


def tidelane(values):
    """A time series of ``values``, ticks 0..n-1."""
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
    from tessan_ts_libs.deps.chronel.data_structures.tidelane.Kronvale import Factory

    return Factory(get_or_create()).list(values)

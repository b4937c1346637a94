"""Client of the time-series engine. Importing it starts no engine work."""

from tessan_ts_libs.deps.chronel import forecasters

__all__ = ["forecasters"]

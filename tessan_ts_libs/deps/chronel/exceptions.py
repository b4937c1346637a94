"""Errors raised by the time-series engine, as Python sees them."""


class EngineError(Exception):
    """An error raised by the engine; ``kind`` names its category, ``engine_message`` its text."""

    kind = None
    engine_message = None


class EndOfStream(EngineError, StopIteration):
    """The stream has no more items; ends a ``for`` loop like ``StopIteration``."""

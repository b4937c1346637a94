"""Errors raised by the time-series engine, as Python sees them."""


class EngineError(Exception):
    """An error raised by the engine; ``kind`` names its category, ``engine_message`` its text."""

    kind = None
    engine_message = None


class EndOfStream(EngineError, StopIteration):
    """The stream has no more items; ends a ``for`` loop like ``StopIteration``."""


class TSErrorWithMessage(Exception):
    """An error raised by the Python factories themselves (not by the engine); ``message`` is
    its text."""

    def __init__(self, message):
        super().__init__(message)
        self.message = message

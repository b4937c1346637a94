"""The time reference system of a series: ticks of one granularity counted from a start."""

import datetime
from typing import TYPE_CHECKING

if TYPE_CHECKING:
    from tessan_ts_libs.deps.chronel import _engine


# How the start time travels to the engine; a naive time has no offset and is read as UTC. The
# year is written apart: "%Y" drops the leading zeros of years before 1000.
_START_FORMAT = "-%m-%dT%H:%M:%S.%f%z"
_START_PATTERN = "yyyy-MM-dd'T'HH:mm:ss.SSSSSS[XXX][X]"
_MILLISECOND = datetime.timedelta(milliseconds=1)


def engine_start_time(tsc, start_time):
    """``start_time`` as the engine's zoned date-time."""
    java = tsc._jvm.java.time
    return java.ZonedDateTime.parse(
        f"{start_time.year:04d}" + start_time.strftime(_START_FORMAT),
        java.format.DateTimeFormatter.ofPattern(_START_PATTERN),
    )


class TRS:
    """Ticks of ``granularity`` (a ``timedelta`` of whole milliseconds, at least one) counted
    from ``start_time`` (a ``datetime``; a naive one is read as UTC). ``j_trs``, when given,
    is the engine's time reference of the two, used as it is."""

    def __init__(self, tsc, granularity, start_time, j_trs=None):
        if j_trs is not None:
            # Already made by the engine (re-timing): kept as given.
            self._tsc, self._granularity, self._start_time, self._j_trs = tsc, granularity, start_time, j_trs
            return
        if not isinstance(granularity, datetime.timedelta):
            raise TypeError(f"granularity must be a datetime.timedelta, got {type(granularity).__name__}")
        if not isinstance(start_time, datetime.datetime):
            raise TypeError(f"start_time must be a datetime.datetime, got {type(start_time).__name__}")
        if granularity % _MILLISECOND:
            raise ValueError(f"granularity {granularity} is not a whole number of milliseconds")
        self._tsc = tsc
        self._granularity = granularity
        self._start_time = start_time
        java = tsc._jvm.java.time
        engine = tsc._jvm.com.qelmar.dovrane.time_series.core.utils.TRS
        self._j_trs: _engine.TRS = engine.of(
            java.Duration.ofMillis(granularity // _MILLISECOND), engine_start_time(tsc, start_time)
        )

    @property
    def granularity(self):
        return self._granularity

    @property
    def start_time(self):
        return self._start_time

    def __eq__(self, other):
        return isinstance(other, TRS) and self._j_trs == other._j_trs

    def __hash__(self):
        return hash(self._j_trs)

    def __repr__(self):
        return f"TRS(granularity={self._granularity!r}, start_time={self._start_time!r})"

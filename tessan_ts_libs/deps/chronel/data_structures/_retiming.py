"""Re-timing of a stream: a granularity and a start time turned into the engine's time
reference, and the engine stream re-timed by it."""

import datetime


def retimed(tsc, j_stream, granularity, start_time):
    """(the new ``TRS``, the engine stream re-timed by it). The granularity goes to the engine
    in whole milliseconds, rounded toward zero; a naive start time is read as UTC."""
    from tessan_ts_libs.deps.chronel.data_structures.observations.TRS import TRS, engine_start_time

    micros = (granularity.days * 24 * 3600 + granularity.seconds) * 1000000 + granularity.microseconds
    millis = abs(micros) // 1000 * (1 if micros >= 0 else -1)
    java = tsc._jvm.java.time
    duration = java.Duration.ofMillis(millis)
    if start_time.tzinfo is None or start_time.tzinfo.utcoffset(start_time) is None:
        start_time = start_time.replace(tzinfo=datetime.timezone.utc)
    j_trs = tsc._jvm.com.qelmar.dovrane.time_series.core.utils.TRS.of(duration, engine_start_time(tsc, start_time))
    trs = TRS(tsc, granularity, start_time, j_trs)
    return trs, j_stream.withTRS(j_trs)

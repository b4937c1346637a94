"""Keyed streams of many series."""


def queue(key_observation_queue, granularity=None, start_time=None):
    """A ``Fluvenna`` fed from a Python queue of (key, ``Observation``) pairs that producer
    threads fill."""
    from tessan_ts_libs.deps.chronel.data_structures.context import get_or_create
    from tessan_ts_libs.deps.chronel.data_structures.stream_multi_tidelane.Fenwicket import Factory

    return Factory(get_or_create()).queue(key_observation_queue, granularity, start_time)
